#include "shell/menu/MenuServices.h"

#include "protocol/Service.h"
#include "startup/SharedData.h"

#include <QDesktopServices>
#include <QUrl>

namespace lumeno {

MenuServices &MenuServices::current()
{
    if (MenuServices *installed = Service<MenuServices>::get())
        return *installed;
    static OfflineMenuServices offline;
    return offline;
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

void MenuServices::clearMemory()
{
    memoryPrefs().clear();
    listeners().clear();
}

// The copy also means that a listener removed during the round is still called in it, as long as
// its owner lives.
void MenuServices::notifyPointsChanged(int oldCups, int newCups, int oldCoins, int newCoins)
{
    // A listener may remove itself (or another) while it runs: call a copy.
    const std::vector<Listener> copy = listeners();
    for (const Listener &l : copy)
        if (l.owner && l.fn)
            l.fn(oldCups, newCups, oldCoins, newCoins);
}

// A stored 2 and an absent key (0) both give false, so this can't tell "off" from "unset".
bool MenuServices::GetBoolPrefs(const QString &key)
{
    return current().intPref(key) == 1;
}

int OfflineMenuServices::tickets()
{
    return SharedData::UserData::Tickets;
}

int OfflineMenuServices::coins()
{
    return SharedData::UserData::Coins;
}

QString OfflineMenuServices::language()
{
    return SharedData::UserData::Language;
}

int OfflineMenuServices::intPref(const QString &key)
{
    return memoryPrefs().value(key, 0);
}

void OfflineMenuServices::setIntPref(const QString &key, int value)
{
    memoryPrefs().insert(key, value);
}

void OfflineMenuServices::addPointsListener(QObject *owner, PointsListener fn)
{
    if (!owner || !fn)
        return;
    auto &l = listeners();
    // One listener per owner: an earlier one is replaced, and entries whose owner has died are
    // dropped on the way.
    std::erase_if(l, [owner](const Listener &x) { return !x.owner || x.owner == owner; });
    l.push_back({ owner, std::move(fn) });
}

void OfflineMenuServices::removePointsListener(QObject *owner)
{
    std::erase_if(listeners(), [owner](const Listener &x) { return !x.owner || x.owner == owner; });
}

// Answers with the local user's values whatever the user id, and runs `done` before returning.
void OfflineMenuServices::getProfileData(QObject *, int, ProfileDone done)
{
    AccountData a;
    a.score = SharedData::UserData::Score;
    a.level = SharedData::UserData::Level;
    a.nextLevelScore = SharedData::UserData::NextLevelScore;
    a.currentLevelScore = SharedData::UserData::CurrentLevelScore;
    done(a);
}

void OfflineMenuServices::resetMatch()
{
    SharedData::ResetData();
}

void OfflineMenuServices::openUrl(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

} // namespace lumeno
