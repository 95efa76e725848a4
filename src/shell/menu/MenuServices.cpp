#include "shell/menu/MenuServices.h"

#include "startup/SharedData.h"

#include <QDesktopServices>
#include <QUrl>

namespace lumeno {

MenuServices &MenuServices::current()
{
    static MenuServices services = defaults();
    return services;
}

void MenuServices::resetToDefaults()
{
    current() = defaults();
    memoryPrefs().clear();
    listeners().clear();
}

QHash<QString, int> &MenuServices::memoryPrefs()
{
    static QHash<QString, int> prefs;
    return prefs;
}

std::vector<MenuServices::Listener> &MenuServices::listeners()
{
    static std::vector<Listener> l;
    return l;
}

void MenuServices::notifyPointsChanged(int oldCups, int newCups, int oldCoins, int newCoins)
{
    // A listener may remove itself (or another) while it runs: call a copy.
    const std::vector<Listener> copy = listeners();
    for (const Listener &l : copy)
        if (l.owner && l.fn)
            l.fn(oldCups, newCups, oldCoins, newCoins);
}

bool MenuServices::GetBoolPrefs(const QString &key)
{
    const MenuServices &s = current();
    return s.intPref && s.intPref(key) == 1;
}

MenuServices MenuServices::defaults()
{
    MenuServices s;
    s.tickets = [] { return SharedData::UserData::Tickets; };
    s.coins = [] { return SharedData::UserData::Coins; };
    s.language = [] { return SharedData::UserData::Language; };
    s.intPref = [](const QString &key) { return memoryPrefs().value(key, 0); };
    s.setIntPref = [](const QString &key, int value) { memoryPrefs().insert(key, value); };
    s.refreshAccount = [] {};
    s.addPointsListener = [](QObject *owner, PointsListener fn) {
        if (!owner || !fn)
            return;
        auto &l = listeners();
        std::erase_if(l, [owner](const Listener &x) { return !x.owner || x.owner == owner; });
        l.push_back({ owner, std::move(fn) });
    };
    s.removePointsListener = [](QObject *owner) {
        std::erase_if(listeners(), [owner](const Listener &x) { return !x.owner || x.owner == owner; });
    };
    s.getActivePlayers = [](QObject *, ActivePlayersDone done) { done(std::nullopt); };
    s.getProfileData = [](QObject *, int, ProfileDone done) {
        AccountData a;
        a.score = SharedData::UserData::Score;
        a.level = SharedData::UserData::Level;
        a.nextLevelScore = SharedData::UserData::NextLevelScore;
        a.currentLevelScore = SharedData::UserData::CurrentLevelScore;
        done(a);
    };
    s.loadCredentials = [] { return DataClass {}; };
    s.disconnectPipeline = [] {};
    s.setupNetwork = [](const DataClass &) {};
    s.resetMatch = [] { SharedData::ResetData(); };
    s.getAvatar = [](QObject *, int, BytesDone done) { done(std::nullopt); };
    s.checkAvatarHash = [](QObject *, int, std::optional<QByteArray>, std::function<void()>) {};
    s.showGoToStore = [] {};
    s.showMessage = [](const QString &, std::function<void()>) {};
    s.showWaiting = [] {};
    s.openUrl = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };
    return s;
}

} // namespace lumeno
