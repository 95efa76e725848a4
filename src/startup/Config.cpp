/*
 * Switches the market-dependent settings together from a fixed table and builds directory paths
 * from the application's data directory at the moment they are asked for.
 */
#include "startup/Config.h"

#include "startup/SharedData.h"

#include <stdexcept>

namespace lumeno {

namespace {
struct Market
{
    const char *config;
    const char *defaultLanguage;
    const char *intentPage; // nullptr: the application's page in the App Store
};

constexpr Market kMarkets[] = {
    {"GooglePlay", "EN", "market://details?id="},
    {"CafeBazaar", "FA", "bazaar://details?id="},
    {"Myket", "FA", "myket://details?id="},
    {"IranApps", "FA", "iranapps://app/"},
    {"AppStore", "EN", nullptr},
    {"Web", "EN", nullptr},
};
} // namespace

void Config::SetBuildConfiguration(const QString &config, int appVersion)
{
    for (const Market &m : kMarkets) {
        if (config != QLatin1StringView(m.config))
            continue;
        // Fields change only after a match, so an unknown market throws with the earlier settings
        // intact.
        APP_VERSION = appVersion;
        MARKET_NAME = QString::fromLatin1(m.config);
        DEFAULT_LANGUAGE_CODE = QString::fromLatin1(m.defaultLanguage);
        // The App Store page is copied now; changing APP_STORE_PAGE later does not reach this
        // field.
        MARKET_INTENT_URI_PAGE = m.intentPage ? QString::fromLatin1(m.intentPage) : APP_STORE_PAGE;
        return;
    }
    throw std::invalid_argument("Undefined build config");
}

void Config::Prepare()
{
}

QString Config::Directory::Path() const
{
    // Plain joining: "/data/app" gives "/data/app/Assets/", but an empty data path gives
    // "/Assets/" at the root, so callers check for that first.
    return SharedData::ApplicationPersistentDataPath + m_relative;
}

} // namespace lumeno
