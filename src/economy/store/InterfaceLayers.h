#pragma once
// The interface layers over a page that a full-screen video hides: the top header and the
// bottom navigation bar, both of the shell's one bottom bar. Tests install a recording one.

namespace lumeno {

class InterfaceLayers
{
public:
    virtual ~InterfaceLayers() = default;
    virtual void setVisible(bool visible) = 0;

    // The installed layers, or the shell's bottom bar.
    static InterfaceLayers &instance();
    // Installs layers (not owned); nullptr puts the bottom bar back.
    static void install(InterfaceLayers *layers);
};

} // namespace lumeno
