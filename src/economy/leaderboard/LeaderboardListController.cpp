/*
 * Fills the daily and weekly leaderboard tabs and answers taps on their rows. Each tab goes the
 * same way: a request starts a coroutine, its reply reaches build(), BuildRows() lays out the list
 * with an optional separator, and BindRow() turns one index into what a row view shows. Rows are
 * bound on demand, and a tap binds the row again to learn which player card to open. The two tabs
 * load independently and share only the page check and the own user id.
 */
#include "LeaderboardListController.h"

#include "net/APIs.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "startup/AccountManager.h"
#include "startup/Config.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace lumeno {

namespace {

using L = LocalizationManager;

// Trophy colours of the first three rows; every other row's trophy is white.
const QColor kGold = QColor::fromRgbF(1.0f, 0.79f, 0.16f);
const QColor kSilver = QColor::fromRgbF(0.73f, 0.73f, 0.73f);
const QColor kBronze = QColor::fromRgbF(0.8039216f, 0.4980392f, 0.1960784f);
// The own row: its background, and its trophy when it leads the board.
const QColor kOwnBackground = QColor::fromRgbF(1.0f, 0.79f, 0.16f);
// A darker gold, because the own row's background has exactly the colour of kGold and the usual
// first trophy would vanish on it.
const QColor kOwnFirstTrophy = QColor::fromRgbF(0.89f, 0.63f, 0.18f);

// Marks the separator within the same list as the players, so no real player may have this id.
constexpr int kSeparatorId = -1;
// The entry whose rank decides whether the own standing follows the top ten without a gap.
constexpr int kGapProbe = 11;

} // namespace

LeaderboardListController::LeaderboardListController(QObject *parent)
    : QObject(parent)
{
}

void LeaderboardListController::componentComplete()
{
    // Neither request waits for the other, so either tab may fill first.
    RequestDailyLeaderBoard();
    RequestWeeklyLeaderBoard();
}

void LeaderboardListController::RequestDailyLeaderBoard()
{
    request(Tab::Daily);
}

void LeaderboardListController::RequestWeeklyLeaderBoard()
{
    request(Tab::Weekly);
}

namespace {
// Fetches one ranking and builds its tab on the main thread, unless the page went meanwhile.
QCoro::Task<> fetchTab(QPointer<LeaderboardListController> page, LeaderboardListController::Tab tab)
{
    std::optional<DataClass> reply;
    if (tab == LeaderboardListController::Tab::Daily)
        reply = co_await APIs::GetDailyLeaderBoard();
    else
        reply = co_await APIs::GetWeeklyLeaderBoard();
    // The page can be destroyed while the request is pending. The pointer is then null, so this
    // test must come after the await and before any use of the page.
    if (!page)
        co_return;
    if (tab == LeaderboardListController::Tab::Daily)
        page->SetDailyDataToController(reply);
    else
        page->SetWeeklyDataToController(reply);
}
} // namespace

void LeaderboardListController::request(Tab tab)
{
    // The task is not kept: the coroutine runs on by itself and holds only a guarded pointer,
    // which does not keep the page alive.
    fetchTab(QPointer<LeaderboardListController>(this), tab);
}

void LeaderboardListController::SetDailyDataToController(const std::optional<DataClass> &receivedData)
{
    build(Tab::Daily, receivedData);
}

void LeaderboardListController::SetWeeklyDataToController(const std::optional<DataClass> &receivedData)
{
    build(Tab::Weekly, receivedData);
}

QList<AccountData> LeaderboardListController::BuildRows(const QList<AccountData> &topPlayers)
{
    QList<AccountData> rows = topPlayers.mid(0, kTopCount);
    // Up to ten entries are shown as they came, with no separator and nothing appended.
    if (topPlayers.size() <= kTopCount)
        return rows;
    // The rank that decides the gap is the twelfth entry's; with exactly eleven entries there is
    // none, and the eleventh entry's own rank stands in for it.
    const int probe
        = topPlayers.size() > kGapProbe ? topPlayers[kGapProbe].position : topPlayers[kTopCount].position;
    // With eleven entries whose last has rank 40, the probe is 40, so the result is ten rows, the
    // separator at index 10 and the own standing at index 11. If that last rank is 11, the
    // separator is left out and the list has eleven rows.
    if (probe != kGapProbe) {
        AccountData separator;
        separator.id = kSeparatorId;
        rows.append(separator);
    }
    rows.append(topPlayers.mid(kTopCount));
    return rows;
}

LeaderBoardListItem LeaderboardListController::BindRow(const QList<AccountData> &rows, int index, int ownId)
{
    LeaderBoardListItem item;
    // The default item carries the click id -1, which tapRow() takes as no action.
    if (index < 0 || index >= rows.size())
        return item;
    const AccountData &row = rows[index];
    item.SetTrophyColor(index == 0 ? kGold : index == 1 ? kSilver : index == 2 ? kBronze : QColor(Qt::white));
    const bool separator = row.id == kSeparatorId;
    // The separator test matters when ownId is itself -1: without it the separator would be
    // painted as the own row.
    if (row.id == ownId && !separator) {
        item.SetBackgroundResources(LeaderBoardListItem::Background::Own);
        item.SetBackgroundColor(kOwnBackground);
        if (index == 0)
            item.SetTrophyColor(kOwnFirstTrophy);
    } else if (separator) {
        item.SetBackgroundColor(Qt::transparent);
    } else {
        // Stripes follow the list index, not the rank: index 0 is light, index 1 dark. A separator
        // uses up one index.
        item.SetBackgroundResources(
            index % 2 ? LeaderBoardListItem::Background::Dark : LeaderBoardListItem::Background::Light);
    }
    item.SetAsItem(!separator);
    if (separator)
        return item;
    item.SetGamerTag(row.gamerTag);
    item.SetScore(L::GetLocalizedNumber(row.score));
    // A position of 0 means no rank was given, so the place in the list stands in: index 4 shows 5
    // followed by a dash.
    item.SetRank(L::GetLocalizedNumber(row.position != 0 ? row.position : index + 1) + QLatin1Char('-'));
    item.SetOnClickListener(row.id);
    return item;
}

void LeaderboardListController::build(Tab tab, const std::optional<DataClass> &reply)
{
    // A failed request, or a reply that arrives after the user has moved to another page, changes
    // nothing, not even the loading flag.
    if (!reply || SharedResources::CURRENT_PAGE != Config::PAGE_LEADER_BOARD)
        return;
    (tab == Tab::Daily ? m_dailyLoading : m_weeklyLoading) = false;
    emit loadingChanged();
    // A reply without a list still ends the loading state, but the rows already in the tab stay.
    if (!reply->topPlayers)
        return;
    // Copied into the binder below, so rows keep marking the user known at this moment until the
    // tab is built again.
    const int ownId = AccountManager::GetUserId();
    LeaderboardRows &target = rows(tab);
    target.setRows(
        BuildRows(*reply->topPlayers),
        [&target, ownId](int index) { return BindRow(target.rows(), index, ownId); },
        L::GetLocalizedValue(QStringLiteral("AndYourRank")));
}

LeaderBoardListItem LeaderboardListController::HandleOnItemLoadedHandlerDaily(int index) const
{
    return m_daily.bind(index);
}

LeaderBoardListItem LeaderboardListController::HandleOnItemLoadedHandlerWeekly(int index) const
{
    return m_weekly.bind(index);
}

void LeaderboardListController::tapRow(const QString &tab, int index)
{
    // Any tab name other than "weekly" is treated as the daily one.
    const LeaderBoardListItem item = tab == QLatin1String("weekly") ? HandleOnItemLoadedHandlerWeekly(index)
                                                                    : HandleOnItemLoadedHandlerDaily(index);
    if (item.clickPlayer() == -1)
        return; // the separator has no action
    SharedResources::Audio::PlayTabButtonSound();
    m_card.Show(item.clickPlayer());
}

} // namespace lumeno
