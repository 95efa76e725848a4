/*
 * Fills the process-wide state at start and passes it on. SetAppData gathers device facts, paths
 * and the stored user values; after that SharedDataSources copies the current values into a fresh
 * record for each call, so a record does not follow later changes. Records taken before SetAppData
 * hold the initial values of the fields it fills. The match functions forward to MatchState, which
 * owns that data.
 */
#include "startup/SharedData.h"

#include "startup/SharedDataSources.h"

#include "platform/Analytics.h"
#include "platform/DeviceInfo.h"
#include "protocol/Clock.h"
#include "protocol/Events.h"
#include "protocol/Service.h"
#include "startup/AccountManager.h"
#include "startup/Config.h"
#include "startup/Crypto.h"

#include <QDir>
#include <QStandardPaths>

namespace lumeno {

namespace {
const QString kAppName = QStringLiteral("LumenoGame2");
} // namespace

// Carries two user ids: the one in the shared state and the one AccountManager reports at the time
// of the call. SetAppData sets the first from the second.
EnvelopeDefaults SharedDataSources::envelopeDefaults()
{
    EnvelopeDefaults d;
    d.userId = SharedData::UserData::UserId;
    d.storedUserId = AccountManager::GetUserId();
    d.language = SharedData::UserData::Language;
    d.appName = SharedData::AppName;
    d.market = Config::MARKET_NAME;
    d.country = SharedData::Country;
    d.appVersion = static_cast<float>(Config::APP_VERSION);
    return d;
}

DeviceDescription SharedDataSources::deviceDescription()
{
    DeviceDescription d;
    d.applicationId = SharedData::ApplicationId;
    d.appName = SharedData::AppName;
    d.model = SharedData::Model;
    d.operatingSystem = SharedData::OperatingSystem;
    d.market = Config::MARKET_NAME;
    d.language = SharedData::UserData::Language;
    d.uuid = SharedData::UserData::Uuid;
    d.appVersion = Config::APP_VERSION;
    d.sdk = SharedData::SdkVersion;
    return d;
}

void installSharedDataSources()
{
    // Static because the services are given its address and use it after this function returns;
    // one object serves both interfaces.
    static SharedDataSources sources;
    Service<EnvelopeDefaultsSource>::install(&sources);
    Service<DeviceDescriptionSource>::install(&sources);
    Service<CredentialSource>::install(&Crypto::credentialSource());
}

void SharedData::SetAppData()
{
    Config::Prepare();
    const platform::DeviceInfo device = platform::DeviceInfo::current();
    Model = device.model;
    OperatingSystem = device.operatingSystem;
    // Set before the account values are read, since SharedPreferences builds its file path from
    // it. An override is made absolute, so a later change of working directory does not move the
    // data.
    ApplicationPersistentDataPath = DataDirectoryOverride.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        : QDir(DataDirectoryOverride).absolutePath();
    TemporaryCachePath = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    ApplicationId = device.applicationId;
    AppName = kAppName;
    UserData::UserId = AccountManager::GetUserId();
    UserData::Coins = AccountManager::GetCoins();
    UserData::Tickets = AccountManager::GetTickets();
    UserData::Language = AccountManager::GetLanguage();
    UserData::LastAssetsCheckTime = AccountManager::GetLastAssetsCheckTime();
    LoadLocalizedTexts(UserData::Language);
    // A Debug flag switched on before start-up survives a release build.
    Debug = Debug || device.debugBuild;
    Events::setDebug(Debug);
    platform::JsonLinesAnalytics &analytics = platform::JsonLinesAnalytics::defaultService();
    analytics.setFile(QDir(ApplicationPersistentDataPath).filePath(QStringLiteral("Analytics.jsonl")));
    analytics.setClock([] { return Clock::instance().epochMs(); });
}

void SharedData::SetData(GameSettings gs)
{
    MatchState::instance().takeSettings(std::move(gs));
}

void SharedData::LoadLocalizedTexts(const QString &language)
{
    // With no LocalizedTexts installed the call does nothing, so the service has to be in place
    // before SetAppData for the first load to happen.
    if (LocalizedTexts *texts = Service<LocalizedTexts>::get())
        texts->load(language);
}

void SharedData::ResetData()
{
    MatchState::instance().reset();
}

void SharedData::SetResult(int winner, int givenScore, int givenCoins)
{
    MatchState::instance().setResult(winner, givenScore, givenCoins);
}

} // namespace lumeno

namespace lumeno {

int *SharedData::EntryFee::For(const QString &gameKey)
{
    const GameInfo *game = GameCatalogue::byKey(gameKey);
    // The distance from the first catalogue row is the slot index: a game in the third row gives 2
    // and so &Slots[2]. This needs byKey to return a pointer into the array behind all(), not to a
    // copy. Callers can write the fee through the result, after checking it for nullptr.
    return game ? &Slots[game - GameCatalogue::all().data()] : nullptr;
}

} // namespace lumeno
