#pragma once
// Fills the shared state from the device and the stored preferences and loads the texts of the
// stored language, as the splash page does when it opens and the settings page does on save.
// The app installs SharedData::SetAppData (Service<AppData>); tests put their own in place.

namespace lumeno {

class AppData
{
public:
    static constexpr const char *kServiceName = "AppData";
    virtual ~AppData() = default;
    virtual void reload() = 0;

    // The installed loader's reload; a missing one is reported (Service).
    static void Reload();
    // SharedData::SetAppData, which the app's wiring installs.
    static AppData &sharedData();
};

} // namespace lumeno
