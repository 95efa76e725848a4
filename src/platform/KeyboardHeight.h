#pragma once
// How much of the window the on-screen keyboard covers, for the text-entry pages that move their
// input row above it. Pages call instance(); tests install a recording fake.

#include <functional>

namespace lumeno::platform {

class KeyboardHeight
{
public:
    using Listener = std::function<void(int height)>;

    virtual ~KeyboardHeight() = default;
    // Height in device-independent pixels; 0 while no keyboard is shown.
    virtual int height() const = 0;
    // Called with the new height whenever it changes; one listener, a new one replaces the old.
    virtual void setListener(Listener listener) = 0;

    // The installed service, or the one over the application's input method.
    static KeyboardHeight &instance();
    // Installs a service (not owned); nullptr puts the input-method one back.
    static void install(KeyboardHeight *service);
};

} // namespace lumeno::platform
