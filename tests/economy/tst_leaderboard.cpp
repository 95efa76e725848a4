// The leaderboard tabs: which rows a reply makes, how each row is bound, what a tap does, and
// the two tab buttons.

#include "economy/leaderboard/LeaderboardEventManager.h"
#include "economy/leaderboard/LeaderboardListController.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "startup/Config.h"

#include <QTest>

using namespace lumeno;
using L = LocalizationManager;

namespace {

// The tag is built from the id, so a test that reads a gamer tag also learns which entry was
// bound: id 103 gives player103.
AccountData entry(int id, int position, int score = 10)
{
    AccountData a;
    a.id = id;
    a.position = position;
    a.score = score;
    a.gamerTag = QStringLiteral("player%1").arg(id);
    return a;
}

// `count` entries ranked 1, 2, …; `tail` overrides the ranks from the eleventh entry on.
QList<AccountData> board(int count, const QList<int> &tail = {})
{
    QList<AccountData> out;
    for (int i = 0; i < count; ++i) {
        // t counts from the first entry after the top block and is negative inside it, so the tail
        // can't touch the top ranks. For board(13, { 30, 31, 32 }), i = 10 gives t = 0 and rank
        // 30, and i = 12 gives t = 2 and rank 32. Past the end of the tail the rank is i + 1
        // again.
        const int t = i - LeaderboardListController::kTopCount;
        out.append(entry(100 + i, t >= 0 && t < tail.size() ? tail[t] : i + 1));
    }
    return out;
}

DataClass reply(const QList<AccountData> &players)
{
    DataClass d;
    d.response = Codes::RESPONSE_OK;
    d.topPlayers = players;
    return d;
}

} // namespace

class TestLeaderboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { L::LoadLocalizedText(QStringLiteral("EN")); }
    // Runs before each test and each data row. The controller drops replies while another page is
    // current, and replyAfterLeavingIsDropped leaves the main menu there, so the page has to be
    // set again.
    void init() { SharedResources::CURRENT_PAGE = Config::PAGE_LEADER_BOARD; }

    void rows_data()
    {
        QTest::addColumn<QList<AccountData>>("players");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("separatorAt"); // -1: none
        QTest::newRow("ten") << board(10) << 10 << -1;
        QTest::newRow("thirteen, twelfth is rank 11") << board(13, { 10, 11, 12 }) << 13 << -1;
        // The twelfth entry has rank 31 instead of 11, so a separator goes in at row 10, after the
        // top ten: 13 entries make 14 rows.
        QTest::newRow("thirteen, twelfth is another rank") << board(13, { 30, 31, 32 }) << 14 << 10;
        // Eleven entries have no twelfth: the eleventh's own rank decides.
        QTest::newRow("eleven, next rank") << board(11, { 11 }) << 11 << -1;
        QTest::newRow("eleven, far rank") << board(11, { 40 }) << 12 << 10;
        QTest::newRow("fewer than ten") << board(3) << 3 << -1;
    }
    void rows()
    {
        QFETCH(QList<AccountData>, players);
        QFETCH(int, rows);
        QFETCH(int, separatorAt);
        const QList<AccountData> built = LeaderboardListController::BuildRows(players);
        QCOMPARE(built.size(), rows);
        // The separator is the row with id -1. Comparing the two conditions on each row checks
        // that it is at the expected place and nowhere else; with separatorAt -1 no index matches,
        // so no row may be one.
        for (int i = 0; i < built.size(); ++i)
            QCOMPARE(built[i].id == -1, i == separatorAt);
        // Every entry is shown, in the server's order.
        QList<int> ids;
        for (const AccountData &a : built)
            if (a.id != -1)
                ids.append(a.id);
        QCOMPARE(ids.size(), players.size());
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(ids[i], players[i].id);
    }

    // The ids from board start at 100, so ownId 1 matches no row and gives the ordinary look:
    // Light on even indexes, Dark on odd ones. Row 6 would be Light, but ownId 106 makes it Own.
    void binding_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("ownId");
        QTest::addColumn<QColor>("trophy");
        QTest::addColumn<int>("background");
        QTest::newRow("first, gold trophy, light stripe")
            << 0 << 1 << QColor::fromRgbF(1.0f, 0.79f, 0.16f) << int(LeaderBoardListItem::Background::Light);
        QTest::newRow("second, silver, dark")
            << 1 << 1 << QColor::fromRgbF(0.73f, 0.73f, 0.73f) << int(LeaderBoardListItem::Background::Dark);
        QTest::newRow("third, bronze") << 2 << 1 << QColor::fromRgbF(0.8039216f, 0.4980392f, 0.1960784f)
                                       << int(LeaderBoardListItem::Background::Light);
        QTest::newRow("fourth, white")
            << 3 << 1 << QColor(Qt::white) << int(LeaderBoardListItem::Background::Dark);
        QTest::newRow("own first row: deeper gold trophy")
            << 0 << 100 << QColor::fromRgbF(0.89f, 0.63f, 0.18f) << int(LeaderBoardListItem::Background::Own);
        QTest::newRow("own row further down")
            << 6 << 106 << QColor(Qt::white) << int(LeaderBoardListItem::Background::Own);
    }
    void binding()
    {
        QFETCH(int, index);
        QFETCH(int, ownId);
        QFETCH(QColor, trophy);
        QFETCH(int, background);
        const QList<AccountData> rows = LeaderboardListController::BuildRows(board(10));
        const LeaderBoardListItem item = LeaderboardListController::BindRow(rows, index, ownId);
        QCOMPARE(item.trophyColor(), trophy);
        QCOMPARE(int(item.background()), background);
        // The own row is filled with the same gold the first trophy normally has, so on that row
        // the trophy needs its deeper shade to be seen.
        if (background == int(LeaderBoardListItem::Background::Own))
            QCOMPARE(item.backgroundColor(), QColor::fromRgbF(1.0f, 0.79f, 0.16f));
        QVERIFY(item.isItem());
        QCOMPARE(item.rank(), QStringLiteral("%1-").arg(index + 1));
        QCOMPARE(item.clickPlayer(), 100 + index);
    }

    void rankWithoutPositionAndSeparator()
    {
        QList<AccountData> players = board(13, { 30, 31, 32 });
        // Position 0 counts as no rank, so BindRow falls back to the index plus one: index 4 gives
        // 5-.
        players[4].position = 0;
        const QList<AccountData> rows = LeaderboardListController::BuildRows(players);
        QCOMPARE(LeaderboardListController::BindRow(rows, 4, 1).rank(), QStringLiteral("5-"));
        // The rank text takes its digits from the language loaded at binding time, so the row is
        // bound again. init doesn't reload the language, so English must be put back for the later
        // tests.
        L::LoadLocalizedText(QStringLiteral("FA"));
        QCOMPARE(LeaderboardListController::BindRow(rows, 4, 1).rank(), QStringLiteral("\u06F5-"));
        L::LoadLocalizedText(QStringLiteral("EN"));
        const LeaderBoardListItem separator = LeaderboardListController::BindRow(rows, 10, 1);
        QVERIFY(!separator.isItem());
        QCOMPARE(separator.clickPlayer(), -1);
        QCOMPARE(separator.backgroundColor().alpha(), 0);
        // Row 11 is the eleventh entry, pushed down by the separator. It shows its own position,
        // 30, not the index plus one.
        QCOMPARE(LeaderboardListController::BindRow(rows, 11, 1).rank(), QStringLiteral("30-"));
    }

    void tabsFromReplies()
    {
        LeaderboardListController page;
        QVERIFY(page.dailyLoading() && page.weeklyLoading());
        page.SetDailyDataToController(std::nullopt); // no reply: the spinner stays
        QVERIFY(page.dailyLoading());
        page.SetDailyDataToController(reply(board(13, { 30, 31, 32 })));
        QVERIFY(!page.dailyLoading());
        QCOMPARE(page.daily()->rowCount(), 14);
        QCOMPARE(page.daily()->index(10).data(LeaderboardRows::SeparatorTextRole).toString(),
            L::GetLocalizedValue(QStringLiteral("AndYourRank")));
        QCOMPARE(page.daily()->index(10).data(LeaderboardRows::ClickableRole).toBool(), false);
        QCOMPARE(page.HandleOnItemLoadedHandlerDaily(3).gamerTag(), QStringLiteral("player103"));
        // A reply without players empties the tab and hides its spinner.
        page.SetWeeklyDataToController(DataClass {});
        QVERIFY(!page.weeklyLoading());
        QCOMPARE(page.weekly()->rowCount(), 0);
        // Tapping the separator opens nothing.
        page.tapRow(QStringLiteral("daily"), 10);
        QVERIFY(!page.card()->visible());
    }

    // The current page counts when the reply arrives, not when the controller is made: this one
    // was made on the leaderboard, yet it keeps its spinner and gets no rows.
    void replyAfterLeavingIsDropped()
    {
        LeaderboardListController page;
        SharedResources::CURRENT_PAGE = Config::PAGE_MAIN_MENU;
        page.SetWeeklyDataToController(reply(board(10)));
        QVERIFY(page.weeklyLoading());
        QCOMPARE(page.weekly()->rowCount(), 0);
    }

    void tabButtons()
    {
        LeaderboardEventManager tabs;
        QVERIFY(tabs.dailyInFront());
        // The button of the tab in front is disabled, so the two enabled states swap with each
        // SelectTab.
        QVERIFY(!tabs.dailyButtonEnabled());
        QVERIFY(tabs.weeklyButtonEnabled());
        tabs.SelectTab(QStringLiteral("TabButtonWeekly"));
        QVERIFY(!tabs.dailyInFront());
        QVERIFY(tabs.dailyButtonEnabled());
        QVERIFY(!tabs.weeklyButtonEnabled());
        tabs.SelectTab(QStringLiteral("TabButtonDaily"));
        QVERIFY(tabs.dailyInFront());
        QCOMPARE(tabs.dailyCaption(), QStringLiteral("Daily"));
    }
};

QTEST_MAIN(TestLeaderboard)
#include "tst_leaderboard.moc"
