#pragma once
// The interface layers over a page that a full-screen video hides: the top header and the
// bottom navigation bar, both of the shell's one bottom bar. Tests install a recording one.

namespace lumeno {

class InterfaceLayers
{
public:
    static constexpr const char *kServiceName = "InterfaceLayers";
    virtual ~InterfaceLayers() = default;
    virtual void setVisible(bool visible) = 0;

    // The shell's bottom bar, which the app's wiring installs.
    static InterfaceLayers &bottomBar();
};

} // namespace lumeno
