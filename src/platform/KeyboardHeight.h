#pragma once
// How much of the window the on-screen keyboard covers, for the text-entry pages that move their
// input row above it. Pages reach it as Service<platform::KeyboardHeight> (the app installs the one over
// the input method); tests install a recording fake.

#include <functional>

namespace lumeno::platform {

class KeyboardHeight
{
public:
    static constexpr const char *kServiceName = "KeyboardHeight";
    using Listener = std::function<void(int height)>;

    virtual ~KeyboardHeight() = default;
    // Height in device-independent pixels; 0 while no keyboard is shown.
    virtual int height() const = 0;
    // Called with the new height whenever it changes; one listener, a new one replaces the old.
    virtual void setListener(Listener listener) = 0;
};

} // namespace lumeno::platform
