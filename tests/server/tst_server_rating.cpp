// Ratings: the Glicko-2 update (Glickman's worked example and the direction and size of each
// change, with the deviation shrinking), a table's finishing order as pairwise results with a
// player who left last, the bots' dial from the people's ratings, and a match's ratings written
// in the awards' transaction so that a refused write keeps neither.

#include "rating/BotLevel.h"
#include "rating/Glicko2.h"
#include "rating/MatchRatings.h"
#include "store/Store.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace lumeno::server;
using glicko2::Rating;
using glicko2::Result;

// Checks the rating code at three levels: the pure update arithmetic, the step from a finishing
// order or a table of people to numbers, and the stored rows. The first two call free functions on
// plain values, so their rows need no setup and state bounds rather than exact results. The last
// works on real SQLite files in a temporary directory that lives as long as the test object, and
// it sends the awards and the ratings through one Store call. The metatype declarations let the
// Rating and result-list columns travel through QtTest's data tables.
Q_DECLARE_METATYPE(Rating)
Q_DECLARE_METATYPE(QList<Result>)

class TestServerRating : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void update_data()
    {
        QTest::addColumn<Rating>("before");
        QTest::addColumn<QList<Result>>("results");
        QTest::addColumn<double>("minRating");
        QTest::addColumn<double>("maxRating");
        QTest::addColumn<double>("maxDeviation");

        // The bounds below take a default Rating to stand at 1500: a win over an equal must land
        // in 1650 to 1700 and a loss in 1300 to 1350, the mirror image.
        const Rating fresh;
        const Rating settled { 1500, 60, 0.06 };
        const Rating equal { 1500, 60, 0.06 };
        // Glickman's example: 1464.06, deviation 151.52, volatility 0.05999.
        QTest::newRow("the published example")
            << Rating { 1500, 200, 0.06 }
            << QList<Result> { { { 1400, 30, 0.06 }, 1.0 }, { { 1550, 100, 0.06 }, 0.0 }, { { 1700, 300, 0.06 }, 0.0 } }
            << 1464.0 << 1464.1 << 151.53;
        QTest::newRow("new player beats an equal") << fresh << QList<Result> { { equal, 1.0 } } << 1650.0 << 1700.0 << 300.0;
        QTest::newRow("new player loses to an equal") << fresh << QList<Result> { { equal, 0.0 } } << 1300.0 << 1350.0 << 300.0;
        QTest::newRow("draw with an equal keeps the rating") << fresh << QList<Result> { { equal, 0.5 } } << 1499.9 << 1500.1 << 300.0;
        // A settled rating moves little; beating a far stronger player moves it more than
        // beating a far weaker one.
        QTest::newRow("settled player beats an equal") << settled << QList<Result> { { equal, 1.0 } } << 1505.0 << 1520.0 << 61.0;
        QTest::newRow("settled player beats a weak one")
            << settled << QList<Result> { { { 1100, 60, 0.06 }, 1.0 } } << 1500.0 << 1503.0 << 61.0;
        QTest::newRow("settled player beats a strong one")
            << settled << QList<Result> { { { 1900, 60, 0.06 }, 1.0 } } << 1515.0 << 1540.0 << 61.0;
        // Glicko-2 leaves the rating untouched here, so both bounds are exactly 1500. The
        // deviation grows by the volatility on the internal scale: 0.06 × 173.7178 = 10.42, and
        // √(60² + 10.42²) = 60.9, just under the 61 allowed.
        QTest::newRow("no match only widens the deviation") << settled << QList<Result> {} << 1500.0 << 1500.0 << 61.0;
    }

    void update()
    {
        QFETCH(Rating, before);
        QFETCH(QList<Result>, results);
        QFETCH(double, minRating);
        QFETCH(double, maxRating);
        QFETCH(double, maxDeviation);
        // The results list is one rating period: its opponents are weighed together against the
        // rating held before, not one after another.
        const Rating after = glicko2::update(before, results);
        QVERIFY2(after.rating >= minRating && after.rating <= maxRating, qPrintable(QString::number(after.rating)));
        QVERIFY2(after.deviation <= maxDeviation, qPrintable(QString::number(after.deviation)));
        // An uncertain rating gets surer with every match; a settled one stays about as sure.
        if (!results.isEmpty() && before.deviation > 100)
            QVERIFY(after.deviation < before.deviation - 10);
        else if (results.isEmpty())
            QVERIFY(after.deviation > before.deviation);
        // Starting at 0.06, the volatility may drift but not jump; a solver that fails to converge
        // would show up here.
        QVERIFY(after.volatility > 0.05 && after.volatility < 0.07);
    }

    void deviationShrinksMatchByMatch()
    {
        Rating r;
        const Rating bot { 1500, botlevel::kBotDeviation, 0.06 };
        double previous = r.deviation;
        for (int match = 0; match < 20; ++match) {
            // Even matches are lost and odd ones won, ten of each, so the deviation has to fall
            // through the number of matches and not through a one-sided run.
            r = glicko2::update(r, { { bot, match % 2 ? 1.0 : 0.0 } });
            QVERIFY(r.deviation < previous);
            previous = r.deviation;
        }
        QVERIFY(r.deviation < 110);
    }

    void finishingOrderIsPairwise()
    {
        // Four new players finish in seat order; the fourth left the match.
        QList<RatedSeat> seats;
        // The fields are account, rating before the match and place, with 0 as the best place.
        for (int i = 0; i < 4; ++i)
            seats.append(RatedSeat { 10 + i, Rating {}, i });
        // A bot in second place is not rated.
        seats[1].accountId = 0;
        // The result keeps seat order and leaves out account 0, so indices 0, 1 and 2 are accounts
        // 10, 12 and 13.
        const QList<NewRating> after = rateMatch(seats);
        QCOMPARE(after.size(), 3);
        QCOMPARE(after[0].accountId, 10);
        QCOMPARE(after[2].accountId, 13);
        QVERIFY(after[0].rating.rating > 1600);
        // This shows that the bot still counts as an opponent: third place has two losses and one
        // win, which pulls it below 1500. Without the bot it would have one of each against equals
        // and stay at 1500.
        QVERIFY(after[1].rating.rating < 1500 && after[1].rating.rating > after[2].rating.rating);
        QVERIFY(after[2].rating.rating < 1400);
        // Three results each: the deviation shrinks more than after one.
        QVERIFY(after[0].rating.deviation < glicko2::update(Rating {}, { { Rating {}, 1.0 } }).deviation);
    }

    void tableSetsTheDial_data()
    {
        QTest::addColumn<QList<double>>("ratings");
        QTest::addColumn<int>("seats");
        QTest::addColumn<double>("strength");
        // The rows imply a linear scale: 1500 gives 0.5 and 1020 gives 0.1, so 1200 points span
        // the whole dial, from 900 to 2100. Ratings outside that are clamped to 0 or 1.
        QTest::newRow("new player against one bot") << QList<double> { 1500 } << 2 << 0.5;
        QTest::newRow("beginner against one bot") << QList<double> { 1020 } << 2 << 0.1;
        QTest::newRow("below the dial") << QList<double> { 600 } << 2 << 0.0;
        QTest::newRow("above the dial") << QList<double> { 2600 } << 2 << 1.0;
        // 400·log10(3) = 190.8 points below the player at a table of four.
        QTest::newRow("alone with three bots") << QList<double> { 1690.8 } << 4 << 0.5;
        // The mean of the two is 1620.5; taking off 400·log10(2) = 120.4 for two bots gives about
        // 1500, the middle of the dial.
        QTest::newRow("two people with two bots") << QList<double> { 1500, 1741 } << 4 << 0.5;
    }

    void tableSetsTheDial()
    {
        QFETCH(QList<double>, ratings);
        QFETCH(int, seats);
        QFETCH(double, strength);
        // On a 1200-point dial, 0.002 is 2.4 rating points, enough to absorb the rounded ratings
        // in the rows.
        QVERIFY(qAbs(botlevel::tableStrength(ratings, seats) - strength) < 0.002);
        QVERIFY(qAbs(botlevel::strengthFor(botlevel::ratingOf(0.3)) - 0.3) < 1e-9);
    }

    void refusedWriteKeepsNeither_data()
    {
        QTest::addColumn<QString>("refuse");
        QTest::newRow("nothing refused") << QString();
        QTest::newRow("rating refused") << QStringLiteral("ratings");
        QTest::newRow("awards refused") << QStringLiteral("accounts");
    }

    void refusedWriteKeepsNeither()
    {
        QFETCH(QString, refuse);
        // One file per row, since m_dir is shared by the rows and a trigger left by one would
        // refuse writes in the next.
        const QString file = m_dir.filePath(QStringLiteral("r-%1.db").arg(QTest::currentDataTag()));
        int id = 0;
        {
            Store setup(file, QStringLiteral("setup"));
            QCOMPARE(setup.migrate(), Store::kSchemaVersion);
            id = setup.createAccount(QStringLiteral("ana"), QString(), true, false, 100, 5, {}, {}, 1);
            QVERIFY(id > 0);
        }
        if (!refuse.isEmpty()) {
            // The database refuses writes to one of the two tables.
            {
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("refuser"));
                other.setDatabaseName(file);
                QVERIFY(other.open());
                // The account row already exists from the setup, so an award updates it, while the
                // first rating for a game is inserted. The trigger has to watch the statement that
                // will really run.
                const QString event
                    = refuse == QLatin1String("ratings") ? QStringLiteral("INSERT") : QStringLiteral("UPDATE");
                // A trigger belongs to the database file, so it also binds the Store opened later.
                // RAISE(ABORT) undoes the failing statement alone and leaves the transaction open;
                // undoing the earlier writes is up to applyAwards.
                QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT "
                                                             "RAISE(ABORT, 'refused'); END")
                        .arg(event, refuse)));
                other.close();
            }
            // Qt wants no QSqlDatabase object left on a connection when it is removed, hence the
            // inner block that ends `other` first.
            QSqlDatabase::removeDatabase(QStringLiteral("refuser"));
        }
        Store store(file, QStringLiteral("rating-%1").arg(QTest::currentDataTag()));
        QVERIFY(store.isOpen());

        const QString game = QStringLiteral("connect4");
        const QList<RatedSeat> seats { { id, Rating {}, 0 }, { 0, Rating { 1500, botlevel::kBotDeviation, 0.06 }, 1 } };
        // The callback writes the ratings on the Store it is handed, and its result decides, along
        // with the award writes, whether anything is kept.
        const bool stored = store.applyAwards({ Award { id, 20, 10, 0 } }, 1000, {},
            [&](Store &s) { return storeMatchRatings(s, game, seats); });
        QCOMPARE(stored, refuse.isEmpty());

        RatingRow row;
        // Reading succeeds even when no rating was stored; the row then holds the starting values,
        // which the checks below rely on in the refused cases.
        QVERIFY(store.readRating(id, game, row));
        QCOMPARE(store.account(id)->coins, stored ? 120 : 100);
        QCOMPARE(row.matches, stored ? 1 : 0);
        QCOMPARE(row.rating > 1500, stored);
        QCOMPARE(row.deviation < 350, stored);
        // Another game's rating is its own.
        QVERIFY(store.readRating(id, QStringLiteral("quiz_wars"), row));
        QCOMPARE(row.matches, 0);
    }
};

QTEST_GUILESS_MAIN(TestServerRating)
#include "tst_server_rating.moc"
