/*
 * Feeds frame time into a four-step cycle of 0.8 seconds and signals only when the text differs,
 * so bindings are not re-evaluated on every frame.
 */
#include "shell/transitions/Loading.h"

#include "protocol/FrameClock.h"

namespace lumeno {

Loading::Loading(QObject *parent)
    : QObject(parent)
    , m_cycle({ { QStringLiteral("."), 0.1 }, { QStringLiteral(".."), 0.1 }, { QStringLiteral("..."), 0.1 },
          { QString(), 0.5 } })
{
    connect(&FrameClock::instance(), &FrameClock::frame, this, [this](double dt) {
        if (m_cycle.advance(dt))
            emit textChanged();
    });
}

} // namespace lumeno
