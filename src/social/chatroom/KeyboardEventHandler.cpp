/*
 * Mirrors the on-screen keyboard's height into a QObject: the constructor takes the current value
 * and registers a listener that signals only when the value differs, and the destructor clears the
 * listener.
 */
#include "KeyboardEventHandler.h"

#include "platform/KeyboardHeight.h"

#include <QPointer>

namespace lumeno {

KeyboardEventHandler::KeyboardEventHandler(QObject *parent)
    : QObject(parent)
    , m_height(platform::KeyboardHeight::instance().height())
{
    platform::KeyboardHeight::instance().setListener([self = QPointer(this)](int height) {
        if (!self || self->m_height == height)
            return;
        self->m_height = height;
        emit self->heightChanged();
    });
}

KeyboardEventHandler::~KeyboardEventHandler()
{
    platform::KeyboardHeight::instance().setListener({});
}

} // namespace lumeno
