/*
 * Hands out the installed keyboard-height service or, while none is installed, a shared one over
 * the input method, built on first use.
 */
#include "platform/KeyboardHeight.h"

#include "platform/InputMethodKeyboardHeight.h"

namespace lumeno::platform {

namespace {
KeyboardHeight *g_installed = nullptr;
}

KeyboardHeight &KeyboardHeight::instance()
{
    static InputMethodKeyboardHeight inputMethod;
    return g_installed ? *g_installed : inputMethod;
}

void KeyboardHeight::install(KeyboardHeight *service)
{
    g_installed = service;
}

} // namespace lumeno::platform
