// The game catalogue: every row is found again by each of its keys, and no two rows share a
// key, a page, a scene, a playing state, a prepare code or a menu card.

#include "protocol/GameCatalogue.h"

#include <QSet>
#include <QTest>

using namespace lumeno;

// Checks the catalogue against its own table instead of a second list, so a new row is covered as
// soon as it is added. One test looks each row up by its keys, one compares the rows with each
// other, and one asks for values that must not match. A prepare code of 0 and a negative menu card
// mean that the row has none, so such rows skip those checks.
class TestGameCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void rowsAreFoundByEachKey_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < GameCatalogue::count(); ++i)
            QTest::newRow(GameCatalogue::kGames[i].key) << i;
    }

    void rowsAreFoundByEachKey()
    {
        QFETCH(int, row);
        const GameInfo *game = &GameCatalogue::kGames[row];
        // The lookups are compared by address: they must return this very entry of kGames, not an
        // equal copy or another row with the same key.
        QCOMPARE(GameCatalogue::byKey(game->keyString()), game);
        QCOMPARE(GameCatalogue::byPage(game->pageString()), game);
        QCOMPARE(GameCatalogue::byScene(game->sceneString()), game);
        QCOMPARE(GameCatalogue::byPlayingState(game->playingState), game);
        if (game->prepareCode != 0)
            QCOMPARE(GameCatalogue::byPrepareCode(game->prepareCode), game);
        QCOMPARE(GameCatalogue::indexOf(game->key), row);
        // The router loads the page's name without "playground_" as its scene.
        QCOMPARE(game->pageString().remove(QStringLiteral("playground_")), game->sceneString());
        QVERIFY(game->seats >= 1);
    }

    void noTwoRowsShareAName()
    {
        // The names are kept as QString so that they are compared by their text, not by pointer.
        QSet<QString> keys, prefixes, pages, scenes;
        QSet<int> states, prepareCodes, cards;
        for (const GameInfo &g : GameCatalogue::all()) {
            QVERIFY2(!keys.contains(g.key), g.key);
            QVERIFY2(!prefixes.contains(g.prefix), g.key);
            QVERIFY2(!pages.contains(g.page), g.key);
            QVERIFY2(!scenes.contains(g.scene), g.key);
            QVERIFY2(!states.contains(g.playingState), g.key);
            // Added only after the checks above, or the row would collide with itself. Testing
            // each row against the earlier ones covers every pair in one pass.
            keys << g.key;
            prefixes << g.prefix;
            pages << g.page;
            scenes << g.scene;
            states << g.playingState;
            if (g.prepareCode != 0) {
                QVERIFY2(!prepareCodes.contains(g.prepareCode), g.key);
                prepareCodes << g.prepareCode;
            }
            // Card 0 is a real card, unlike prepare code 0. A row with a card must also have a
            // prepare code and both hint keys.
            if (g.menuCard >= 0) {
                QVERIFY2(!cards.contains(g.menuCard), g.key);
                QVERIFY2(g.prepareCode != 0 && g.hintKey && g.openHintKey, g.key);
                cards << g.menuCard;
            }
        }
    }

    void unknownNamesFindNothing()
    {
        QCOMPARE(GameCatalogue::byKey(u"Chess"), nullptr);
        QCOMPARE(GameCatalogue::byPlayingState(Codes::LOBBY_STATE_GB_MATCH_MAKING), nullptr);
        // 0 marks a row without a code, so the lookup must not return such a row as a match.
        QCOMPARE(GameCatalogue::byPrepareCode(0), nullptr);
        QCOMPARE(GameCatalogue::indexOf("Chess"), -1);
    }
};

QTEST_GUILESS_MAIN(TestGameCatalogue)
#include "tst_gamecatalogue.moc"
