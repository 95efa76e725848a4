#pragma once
// The keyboard height as the application's input method (QInputMethod) reports it. On a
// desktop without a virtual keyboard it stays 0.

#include "platform/KeyboardHeight.h"

#include <QMetaObject>

namespace lumeno::platform {

class InputMethodKeyboardHeight : public KeyboardHeight
{
public:
    InputMethodKeyboardHeight() = default;
    ~InputMethodKeyboardHeight() override;
    InputMethodKeyboardHeight(const InputMethodKeyboardHeight &) = delete;
    InputMethodKeyboardHeight &operator=(const InputMethodKeyboardHeight &) = delete;

    int height() const override;
    void setListener(Listener listener) override;

private:
    Listener m_listener;
    QMetaObject::Connection m_rectangle;
    QMetaObject::Connection m_visible;
};

} // namespace lumeno::platform
