#pragma once
// Fills the shared state from the device and the stored preferences and loads the texts of the
// stored language (SharedData::SetAppData), as the splash page does when it opens and the
// settings page does on save. Tests put their own in place.

#include <functional>

namespace lumeno {

class AppData
{
public:
    static void Reload();
    // An empty function puts SharedData::SetAppData back.
    static void setLoader(std::function<void()> loader);
};

} // namespace lumeno
