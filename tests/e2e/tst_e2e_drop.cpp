// The app's pipeline lost in the middle of a match: a second player, an administrator on the
// server inside the app, sits at the same Dots and Boxes board and removes the app's player,
// which closes the app's pipeline from the server's side. The app goes back to the main menu
// and shows the coins and cups the store holds: the entry fee taken, nothing given back or
// awarded.
//
// Every game page leaves the loss to the shell (back to the main menu, account refreshed), so
// one game stands for all of them here.

#include "AppDriver.h"
#include "ServerFixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace lumeno;
using namespace lumeno::test;

namespace {

const QString kAdmin = QStringLiteral("Admin2026");

struct Balance
{
    int coins = -1;
    int cups = -1;
};

// What the app's server has stored for the account, read from its database file.
Balance stored(const QString &database, int accountId)
{
    Balance b;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT coins, cups FROM accounts WHERE id = ?"));
            q.addBindValue(accountId);
            if (q.exec() && q.next())
                b = { q.value(0).toInt(), q.value(1).toInt() };
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return b;
}

} // namespace

class TestDropEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void lostPipelineBackToTheMenuWithTheStoresBalance()
    {
        AppDriver app;
        // The administrator: an account that holds the tag before the app's server starts (a
        // right by gamer tag goes only to the account holding it when the settings are read),
        // made on the database the app's server will open.
        Account admin;
        {
            GameServer before;
            ServerOptions o
                = fastOptions(QDir(app.dataDirectory()).filePath(QStringLiteral("local-server.db")));
            QVERIFY2(before.start(o), qPrintable(before.errorString()));
            const auto guest = exchange(before.port(), envelope(Codes::REQUEST_REGISTER_GUEST_USER));
            QVERIFY(guest && guest->account);
            admin = Account { guest->account->id, guest->account->credential, kAdmin };
            DataClass complete = session(admin, Codes::REQUEST_COMPLETE_ACCOUNT_INFO);
            complete.account->gamerTag = kAdmin;
            complete.account->password = QStringLiteral("secret12");
            const auto completed = exchange(before.port(), complete);
            QVERIFY(completed && completed->response == Codes::RESPONSE_OK);
        }
        QVERIFY2(app.start({ QStringLiteral("--local-admin"), kAdmin }), qPrintable(app.log()));
        QVERIFY2(app.signInAsGuest(), qPrintable(app.log()));
        const QRegularExpressionMatch local
            = QRegularExpression(QStringLiteral("local server on 127\\.0\\.0\\.1:(\\d+)")).match(app.log());
        QVERIFY2(local.hasMatch(), qPrintable(app.log()));
        const quint16 port = local.captured(1).toUShort();

        // The app's player opens a Dots and Boxes lobby; the administrator takes the other seat.
        QVERIFY(app.waitForVisible(QStringLiteral("tickets")));
        QTest::qWait(400);
        const Balance shownBefore { app.text(QStringLiteral("coins")).toInt(),
            app.text(QStringLiteral("tickets")).toInt() };
        QVERIFY(shownBefore.cups > 0);
        QVERIFY2(app.enterLobby(QStringLiteral("DotsAndBoxes")), qPrintable(app.log()));

        Pipe pipe;
        QVERIFY(pipe.open(port, session(admin, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
        pipe.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
        int appPlayer = 0;
        bool playing = false, turns = false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000 && !turns) {
            const auto d = pipe.nextEnvelope(500);
            if (!d)
                continue;
            if (d->request == Codes::REQUEST_SYNC_GAME_SETTINGS && d->gameSettings) {
                for (int id : *d->gameSettings->playerIDs)
                    appPlayer = id != admin.id && id > 0 ? id : appPlayer;
            }
            if (!playing && d->state == Codes::LOBBY_STATE_DB_PLAYING) {
                playing = true;
                pipe.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
            }
            turns = playing && d->gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN;
        }
        QVERIFY2(turns, "the match did not begin");
        QVERIFY(appPlayer > 0);
        QVERIFY2(app.waitForPage(QStringLiteral("playground_dots_and_boxes")), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("playground")));
        const QString database = QDir(app.dataDirectory()).filePath(QStringLiteral("local-server.db"));
        const Balance during = stored(database, appPlayer);
        QVERIFY(during.cups >= 0);

        // The app's pipeline is closed from the server's side in the middle of the match.
        DataClass kick = session(admin, Codes::REQUEST_REMOVE_PLAYER);
        kick.report.emplace().userID = appPlayer;
        const auto kicked = exchange(port, kick);
        QVERIFY(kicked && kicked->response == Codes::RESPONSE_OK);

        QVERIFY2(app.waitForPage(QStringLiteral("main_menu")), qPrintable(app.log()));
        pipe.close();

        // The menu shows what the store holds, after the match took its entry fee.
        const Balance after = stored(database, appPlayer);
        QCOMPARE(after.cups, during.cups);
        QCOMPARE(after.coins, during.coins);
        QCOMPARE(after.cups, shownBefore.cups - 1);
        QCOMPARE(after.coins, shownBefore.coins);
        QVERIFY(app.waitForVisible(QStringLiteral("tickets")));
        QVERIFY2(AppDriver::eventually([&] {
            return app.text(QStringLiteral("tickets")).toInt() == after.cups
                && app.text(QStringLiteral("coins")).toInt() == after.coins;
        }),
            qPrintable(
                app.text(QStringLiteral("tickets")) + QLatin1Char('/') + app.text(QStringLiteral("coins"))));
        QTest::qWait(400);
        app.screenshot(QStringLiteral("drop-en-menu"));
    }
};

QTEST_GUILESS_MAIN(TestDropEndToEnd)
#include "tst_e2e_drop.moc"
