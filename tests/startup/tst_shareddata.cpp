// Shared state: taking over match settings, resetting between matches, start-up values, and
// the envelope defaults that new requests read from here.

#include "protocol/DataClass.h"
#include "protocol/JsonHelper.h"
#include "protocol/Service.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"
#include "startup/SharedDataSources.h"

#include <QSignalSpy>

#include <QtTest>

using namespace lumeno;

namespace {
// yourPosition (1) and position (3) differ, so a test can tell which of them SetData took. Both
// players have an entry in each list, at the same index.
GameSettings match()
{
    GameSettings gs;
    gs.lobbyID = 9;
    gs.yourPosition = 1;
    gs.position = 3;
    gs.winner = -1;
    gs.gamerTags = QList<QString> { "ali", "sara" };
    gs.playerIDs = QList<int> { 11, 12 };
    gs.playerPositions = QList<Position> { Position {}, Position {} };
    gs.playerScores = QList<int> { 100, 200 };
    gs.gameDimension = 9;
    gs.powerUpPrice = QMap<QString, int> { { "bomb", 5 } };
    gs.WinnerCoins = 40;
    return gs;
}
} // namespace

// Records the languages whose texts the shared state asks to load.
struct TextsRecorder : LocalizedTexts
{
    // Grows for as long as the recorder lives, so a test that counts loads has to clear it first.
    QStringList loaded;
    void load(const QString &language) override { loaded << language; }
};

// SharedData is static and there is no init() to restore it, so values pass from one test to the
// next. QTest runs the slots in the order they are declared, and the later tests begin by setting
// the values they depend on.
class TestSharedData : public QObject
{
    Q_OBJECT
    TextsRecorder texts;

private slots:
    void initTestCase() { Service<LocalizedTexts>::install(&texts); }
    void cleanupTestCase() { Service<LocalizedTexts>::install(nullptr); }

    // Has to stay the first test: setDataTakesOverTheMatch already changes position from -1 to 1,
    // and nothing here restores the start-up values.
    void initialValues()
    {
        QCOMPARE(SharedData::position, -1);
        QCOMPARE(SharedData::Winner, -1);
        QCOMPARE(SharedData::Team, -1);
        QCOMPARE(SharedData::UserData::GamerTag, QStringLiteral("..."));
        QCOMPARE(SharedData::UserData::LastAssetsCheckTime, QStringLiteral("0"));
        // isNull is stricter than isEmpty: a country set to an empty, non-null string would fail.
        QVERIFY(SharedData::Country.isNull());
        // There is one slot for each game in the catalogue, found by the game's key string, and
        // each starts at -1.
        QCOMPARE(int(SharedData::EntryFee::Slots.size()), GameCatalogue::count());
        for (const GameInfo &game : GameCatalogue::all())
            QCOMPARE(*SharedData::EntryFee::For(game.keyString()), -1);
        QVERIFY(SharedData::Store::Products.isEmpty());
    }

    void setDataTakesOverTheMatch()
    {
        SharedData::SetData(match());
        QCOMPARE(SharedData::LOBBY_ID, 9);
        QCOMPARE(SharedData::position, 1); // yourPosition, not position
        QCOMPARE(*SharedData::gamerTags, QList<QString>({ "ali", "sara" }));
        QCOMPARE(*SharedData::playerIDs, QList<int>({ 11, 12 }));
        QCOMPARE(SharedData::playerPositions->size(), 2);
        QCOMPARE(SharedData::gameDimension, 9);
        QCOMPARE(SharedData::PowerUpPrice->value("bomb"), 5);
        QCOMPARE(SharedData::WinnerCoins, 40);
        QCOMPARE(SharedData::Winner, -1);
    }

    // Tags are taken over only together with player IDs. The second settings carry the tag "other"
    // but no IDs, so the tags stay ali and sara, the IDs become unset and the winner still changes
    // to 1.
    void settingsWithoutPlayerIdsKeepTheTags()
    {
        SharedData::SetData(match());
        GameSettings later;
        later.gamerTags = QList<QString> { "other" };
        later.winner = 1;
        SharedData::SetData(later);
        QCOMPARE(*SharedData::gamerTags, QList<QString>({ "ali", "sara" }));
        // Unset, which is not the same as an empty list.
        QVERIFY(!SharedData::playerIDs);
        QCOMPARE(SharedData::Winner, 1);
    }

    // A reset is not a return to the start-up values: Winner becomes 0 where it started as -1, and
    // the tags and player positions of the last match stay.
    void resetClearsTheMatch()
    {
        SharedData::SetData(match());
        SharedData::ResetData();
        QCOMPARE(SharedData::position, -1);
        QCOMPARE(SharedData::Winner, 0);
        QCOMPARE(SharedData::Team, -1);
        QVERIFY(!SharedData::playerIDs);
        QVERIFY(!SharedData::PowerUpPrice);
        QCOMPARE(SharedData::gameDimension, 0);
        QCOMPARE(*SharedData::gamerTags, QList<QString>({ "ali", "sara" }));
        QCOMPARE(SharedData::playerPositions->size(), 2);
    }

    // Pages follow the match through MatchState's signals; SharedData's names are its members.
    void matchStateAnnouncesChanges_data()
    {
        // The two numbers in each row are how often settingsChanged and resultChanged must fire
        // for that one change. Setting or resetting a match fires both, a result only the second,
        // and a seat only the first.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("settings");
        QTest::addColumn<int>("results");
        QTest::newRow("settings") << "set" << 1 << 1;
        QTest::newRow("reset") << "reset" << 1 << 1;
        QTest::newRow("result") << "result" << 0 << 1;
        QTest::newRow("a player the lobby seats") << "seat" << 1 << 0;
        QTest::newRow("a seat left") << "empty" << 1 << 0;
    }
    void matchStateAnnouncesChanges()
    {
        QFETCH(QString, change);
        QFETCH(int, settings);
        QFETCH(int, results);
        MatchState &state = MatchState::instance();
        // Both spies exist before the change is made, so they also count signals from the
        // preparation unless it is silenced or cleared.
        QSignalSpy settingsSpy(&state, &MatchState::settingsChanged);
        QSignalSpy resultSpy(&state, &MatchState::resultChanged);
        if (change == "set")
            SharedData::SetData(match());
        else if (change == "reset")
            SharedData::ResetData();
        else if (change == "seat" || change == "empty") {
            // Empties the lists for the seat rows without reaching the spies. The blocker ends
            // with this block, so the change under test is heard.
            const QSignalBlocker quiet(state);
            SharedData::ResetData();
        }
        if (change == "result")
            SharedData::SetResult(1, 12, 40);
        else if (change == "seat")
            state.seatPlayer(2, 77, QStringLiteral("third"), 5);
        else if (change == "empty") {
            // The seat must be taken before it can be left. Clearing the spy in between leaves one
            // signal, from emptySeat, where there would be two.
            state.seatPlayer(1, 77, QStringLiteral("second"), 5);
            settingsSpy.clear();
            state.emptySeat(1);
        }
        QCOMPARE(settingsSpy.count(), settings);
        QCOMPARE(resultSpy.count(), results);
        // Equal addresses show that the SharedData name is the MatchState member itself and not a
        // copy that could fall behind.
        QCOMPARE(&SharedData::position, &state.position());
        QCOMPARE(state.yourPosition(), SharedData::position);
        if (change == "result") {
            QCOMPARE(state.winner(), 1);
            QCOMPARE(SharedData::GivenScore, 12);
            QCOMPARE(SharedData::GivenCoins, 40);
        }
        if (change == "seat") {
            // The seats before it exist, empty, so the lists stay indexed by seat.
            QCOMPARE(*SharedData::playerIDs, (QList<int> { 0, 0, 77 }));
            // A reset keeps the tags, so seats 0 and 1 may still bear names from an earlier row;
            // only the new seat is compared.
            QCOMPARE(SharedData::gamerTags->at(2), QStringLiteral("third"));
            QCOMPARE(SharedData::playerScores->at(2), 5);
        }
        if (change == "empty") {
            // A seat that was left holds -1, unlike the 0 of a seat that was never taken, and its
            // name stays in the list.
            QCOMPARE(SharedData::playerIDs->at(1), -1);
            QCOMPARE(SharedData::gamerTags->at(1), QStringLiteral("second"));
        }
    }

    void envelopesReadTheSharedState()
    {
        texts.loaded.clear();
        SharedData::UserData::Language = QString();
        // The sources have to be installed before any envelope is built, because a new DataClass
        // takes its standard fields from them.
        installSharedDataSources();
        SharedData::SetAppData();
        QCOMPARE(texts.loaded.size(), 1); // the stored language's texts
        QCOMPARE(SharedData::AppName, QStringLiteral("LumenoGame2"));
        SharedData::UserData::UserId = 31;
        SharedData::UserData::Language = QStringLiteral("FA");
        SharedData::Country = QStringLiteral("IR");
        // Built only after the shared values are set, since nothing after construction fills its
        // fields.
        DataClass d;
        QCOMPARE(d.account->id, 31);
        QCOMPARE(d.language, QStringLiteral("FA"));
        QCOMPARE(d.country, QStringLiteral("IR"));
        QCOMPARE(d.appName, QStringLiteral("LumenoGame2"));
        QCOMPARE(d.market, QStringLiteral("GooglePlay"));
        QCOMPARE(d.appVersion, 10.0f);
        QCOMPARE(d.platform, QStringLiteral("Android"));
        QCOMPARE(d.apiVersion, 1);
        // Reports take their defaults from the same shared state.
        QCOMPARE(ReportClass().appName, QStringLiteral("LumenoGame2"));

        // An envelope read from storage gets its standard fields refreshed.
        auto stored = JsonHelper::GetObject<DataClass>(
            QStringLiteral(R"({"account":{"id":5,"credential":"tok"},"language":"EN","market":"Old"})"));
        // After decoding, the fields still hold the stored values: id 5, EN and Old. This call
        // replaces them with 31, FA and GooglePlay, and leaves the credential "tok" alone.
        stored->SetData();
        QCOMPARE(stored->userID, 31);
        QCOMPARE(stored->account->id, 31);
        QCOMPARE(stored->account->credential, QStringLiteral("tok"));
        QCOMPARE(stored->language, QStringLiteral("FA"));
        QCOMPARE(stored->market, QStringLiteral("GooglePlay"));
        // UserId is static and would otherwise keep 31 beyond this test.
        SharedData::UserData::UserId = 0;
    }
};

QTEST_GUILESS_MAIN(TestSharedData)
#include "tst_shareddata.moc"
