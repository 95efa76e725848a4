#pragma once
// A keyboard height service for tests: the test sets the height, and the listener hears it.

#include "platform/KeyboardHeight.h"

namespace lumeno::platform {

class RecordingKeyboardHeight : public KeyboardHeight
{
public:
    int height() const override
    {
        ++queries;
        return m_height;
    }
    void setListener(Listener listener) override { m_listener = std::move(listener); }

    // Shows (height > 0) or hides (0) the pretend keyboard.
    void setHeight(int height)
    {
        m_height = height;
        if (m_listener)
            m_listener(height);
    }

    mutable int queries = 0;

private:
    int m_height = 0;
    Listener m_listener;
};

} // namespace lumeno::platform
