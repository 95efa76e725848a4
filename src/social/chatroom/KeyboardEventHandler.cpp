/*
 * Mirrors the platform keyboard's height in m_height and signals later changes; without a keyboard
 * service the height stays 0.
 */
#include "KeyboardEventHandler.h"

#include "platform/KeyboardHeight.h"
#include "protocol/Service.h"

#include <QPointer>

namespace lumeno {

KeyboardEventHandler::KeyboardEventHandler(QObject *parent)
    : QObject(parent)
{
    platform::KeyboardHeight *keyboard = Service<platform::KeyboardHeight>::get();
    if (!keyboard)
        return;
    m_height = keyboard->height();
    // The starting height was read first, so a report of that same height emits nothing. The
    // QPointer covers calls that come after destruction.
    keyboard->setListener([self = QPointer(this)](int height) {
        if (!self || self->m_height == height)
            return;
        self->m_height = height;
        emit self->heightChanged();
    });
}

KeyboardEventHandler::~KeyboardEventHandler()
{
    // Whatever keyboard is installed now stops calling this handler; none installed, none calls.
    if (platform::KeyboardHeight *keyboard = Service<platform::KeyboardHeight>::find())
        keyboard->setListener({});
}

} // namespace lumeno
