/*
 * Keeps the settings page's choices in bound members and hands them to the account service only on
 * save. Opening the page copies the current language and the sound switches in; from then on each
 * frame turns the chosen list index into the FA and EN flags, and saving reads those flags, not
 * the index. Saving and resetting both finish by reloading the app data and going back to the
 * splash page.
 */
#include "shell/settings/SettingEventManager.h"

#include "protocol/Dispatcher.h"
#include "protocol/FrameClock.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/menu/BottomNavEventManager.h"
#include "shell/router/SharedResources.h"
#include "shell/services/AccountAccess.h"
#include "shell/services/AppData.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

namespace lumeno {

using L = LocalizationManager;
using Audio = SharedResources::Audio;

namespace {
constexpr int kPersian = 0;
constexpr int kEnglish = 1;

QStringList options()
{
    return { L::GetLocalizedValue(L::Keys::FA), L::GetLocalizedValue(L::Keys::EN) };
}
} // namespace

SettingEventManager::SettingEventManager(QObject *parent)
    : QObject(parent)
{
    connect(&FrameClock::instance(), &FrameClock::frame, this, &SettingEventManager::onFrame);
}

void SettingEventManager::start()
{
    m_resetVisible = SharedData::Debug;
    m_options = options();
    const QString language = SharedData::UserData::Language;
    // Any other stored value leaves the index as it was, which is Persian in a new object.
    if (language == QLatin1String("EN"))
        m_languageIndex = kEnglish;
    else if (language == QLatin1String("FA"))
        m_languageIndex = kPersian;
    toggleSound = SharedData::CanPlaySound;
    toggleMusic = SharedData::CanPlayMusic;
    emit changed();
}

void SettingEventManager::setLanguageIndex(int index)
{
    if (index == m_languageIndex)
        return;
    m_languageIndex = index;
    emit changed();
}

// Compares before it emits, so bindings are woken only when a flag or an option text differs.
// Index 1 gives FA false and EN true; an index such as -1 returns early and keeps the last valid
// pair. The texts are fetched anew each frame, so a change of interface language reaches the list.
void SettingEventManager::onFrame()
{
    const bool persian = m_languageIndex == kPersian;
    if (!persian && m_languageIndex != kEnglish)
        return;
    const QStringList texts = options();
    if (FA == persian && EN == !persian && texts == m_options)
        return;
    FA = persian;
    EN = !persian;
    m_options = texts;
    emit changed();
}

void SettingEventManager::save()
{
    AccountAccess *account = Service<AccountAccess>::get();
    if (!account)
        return;
    QString language;
    if (FA)
        language = QStringLiteral("FA");
    else if (EN)
        language = QStringLiteral("EN");
    // Both flags are still false if no frame has run since the object was made; the stored
    // language is then left alone.
    if (!language.isEmpty()) {
        account->SetLanguage(language);
        SharedData::UserData::Language = language;
    }
    // Sound and music are stored as 1 for on and 2 for off, unlike the subscriptions below, which
    // use 1 and 0.
    account->SetCanPlaySound(toggleSound ? 1 : 2);
    if (toggleMusic) {
        account->SetCanPlayMusic(1);
    } else {
        // The music cue obeys the stored setting, so it is stopped before "off" is stored.
        Audio::PauseBackgroundMainMenuMusic();
        account->SetCanPlayMusic(2);
    }
    account->SetNotificationSubscription(
        Config::TAG_FRIENDSHIP_FRIEND_BECAME_ONLINE, toggleOnlineFriend ? 1 : 0);
    account->SetNotificationSubscription(
        Config::TAG_FRIENDSHIP_ACCEPTED_YOUR_FRIENDSHIP, toggleAcceptFreind ? 1 : 0);
    account->SetNotificationSubscription(
        Config::TAG_FRIENDSHIP_NEW_FRIEND_REQUEST, toggleNewFriendRequest ? 1 : 0);
    Audio::PlayTabButtonSound();
    restart();
}

// Static, and the posted call captures nothing, so the page change does not depend on this object
// still being alive.
void SettingEventManager::restart()
{
    AppData::Reload();
    if (BottomNavEventManager *bar = BottomNavEventManager::bottomNavEventManager)
        bar->SetActive(false);
    // One frame later, so that this frame's work ends on the settings page.
    Dispatcher::Post([] { SharedResources::OnPageSelected(Config::PAGE_SPLASH_SCREEN); });
}

void SettingEventManager::backButton()
{
    Audio::PlayTabButtonSound();
    SharedResources::OnPageSelected(Config::PAGE_MAIN_MENU);
}

void SettingEventManager::resetApplication()
{
    // QML can call this whether or not the page shows the control, so the flag is tested here too.
    if (!m_resetVisible)
        return;
    Audio::PlayTabButtonSound();
    if (AccountAccess *account = Service<AccountAccess>::get())
        account->DeleteAllPreferences();
    restart();
}

} // namespace lumeno
