// Request-by-request checks of the replies the client reads: codes and fields.

#include "ServerFixture.h"

#include "protocol/Clock.h"
#include "startup/Config.h"
#include "store/Store.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace lumeno;
using namespace lumeno::test;

// Runs a real server for each test and talks to it as the client does, over its game port or over
// HTTP, then compares reply codes and fields. Most tests build a plain envelope or a session with
// an account's credential, exchange it, and read the account back to see what was really stored.
// Options take effect through a restart, so tests set them first and create their accounts
// afterwards. Tests that depend on time install a ManualClock before the restart, and drop the
// server before giving the clock back.
class TestServerRequests : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every data row as well as every plain test, so rows never see each
    // other's accounts. If the start fails, the test body is skipped.
    void init()
    {
        f = std::make_unique<ServerFixture>();
        QVERIFY2(f->start(), qPrintable(f->server.errorString()));
    }
    // Resetting twice is harmless: the tests with their own clock have already emptied the pointer
    // by the time this runs.
    void cleanup() { f.reset(); }

    void entrance_data();
    void entrance();
    void startupReplies_data();
    void startupReplies();
    void assetDownload();
    void signIn_data();
    void signIn();
    void sessionAndDevice();
    void passwordChangeInvalidatesOldCredential();
    void credentialExpires();
    void cupsRechargeUpToTheCap_data();
    void cupsRechargeUpToTheCap();
    void completeAccount_data();
    void completeAccount();
    void completionKeepsAgeAndSex_data();
    void completionKeepsAgeAndSex();
    void profileTexts_data();
    void profileTexts();
    void profileReadAndPicture();
    void purchase_data();
    void purchase();
    void videoAdsHaveADailyCap();
    void internalVideoPaidOncePerServedId_data();
    void internalVideoPaidOncePerServedId();
    void lotteryTicketsAndDraw();
    void leaderboardNeighbourhood();
    void httpLink();
    void catalogue();

private:
    std::unique_ptr<ServerFixture> f;
};

// Two refusals are told apart by code: -201 for the wrong application and -200 for maintenance.
// Both must bring a text for the player, while an admission must come without one.
void TestServerRequests::entrance_data()
{
    QTest::addColumn<QString>("packageName");
    QTest::addColumn<QString>("maintenance");
    QTest::addColumn<int>("response");
    QTest::addColumn<bool>("hasMessage");
    QTest::newRow("admitted") << "com.lumeno.game"
                              << "" << 100 << false;
    QTest::newRow("other application") << "com.example.other"
                                       << "" << -201 << true;
    QTest::newRow("no application id") << ""
                                       << "" << -201 << true;
    QTest::newRow("maintenance") << "com.lumeno.game"
                                 << "Back at 10" << -200 << true;
}

void TestServerRequests::entrance()
{
    QFETCH(QString, packageName);
    QFETCH(QString, maintenance);
    QFETCH(int, response);
    QFETCH(bool, hasMessage);
    if (!maintenance.isEmpty()) {
        f->options.maintenanceMessage = maintenance;
        // The server is already running from init(), so the message has to be set before a restart
        // to take effect.
        f->restart();
    }
    DataClass d = envelope(Codes::REQUEST_GET_ENTRANCE_PERMISSION);
    d.client.emplace().packageName = packageName.isEmpty() ? QString() : packageName;
    const auto r = exchange(f->port(), d);
    QVERIFY(r);
    QCOMPARE(r->response, response);
    QCOMPARE(!r->message.isEmpty(), hasMessage);
    if (!maintenance.isEmpty())
        QCOMPARE(r->message, maintenance);
    // Only an admission is checked for the settings the client needs to go on: the recharge time
    // and the list of games.
    if (response == 100) {
        QVERIFY(r->coinChargeSettings);
        QCOMPARE(r->coinChargeSettings->ticketChargeTime, 10);
        QVERIFY(r->gameSettings && r->gameSettings->availableGames);
    }
}

// These requests go out in a plain envelope, without an account's credential. The refused rows
// cover a game the server does not know, a request code it does not know, and a registration it
// turns down.
void TestServerRequests::startupReplies_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("gameName");
    QTest::addColumn<int>("response");
    QTest::newRow("update info") << Codes::REQUEST_GET_LATEST_UPDATE_INFO << "" << 100;
    QTest::newRow("entry fee") << Codes::REQUEST_GET_GAME_ENTRY_FEE << "DotsAndBoxes" << 100;
    QTest::newRow("entry fee, unknown game") << Codes::REQUEST_GET_GAME_ENTRY_FEE << "Chess" << -100;
    QTest::newRow("active players") << Codes::REQUEST_GET_ACTIVE_PLAYERS << "" << 100;
    QTest::newRow("assets") << Codes::REQUEST_GET_ASSETS_DATA << "" << 100;
    QTest::newRow("store products") << Codes::REQUEST_GET_STORE_PRODUCTS << "" << 100;
    QTest::newRow("running lottery") << Codes::REQUEST_GET_ACTIVE_LOTTERY << "" << 100;
    QTest::newRow("unknown request") << 4242 << "" << -100;
    QTest::newRow("instant login refused") << Codes::REQUEST_REGISTER_USER << "" << -100;
}

void TestServerRequests::startupReplies()
{
    QFETCH(int, request);
    QFETCH(QString, gameName);
    QFETCH(int, response);
    DataClass d = envelope(request);
    d.gameName = gameName.isEmpty() ? QString() : gameName;
    const auto r = exchange(f->port(), d);
    QVERIFY(r);
    QCOMPARE(r->response, response);
    // A refusal must explain itself. Returning here keeps the switch below from looking for fields
    // that a refused reply need not carry.
    if (response != 100) {
        QVERIFY(!r->message.isEmpty());
        return;
    }
    switch (request) {
    case Codes::REQUEST_GET_LATEST_UPDATE_INFO:
        QVERIFY(r->updateInfo);
        QCOMPARE(r->updateInfo->version, 10);
        break;
    case Codes::REQUEST_GET_GAME_ENTRY_FEE:
        QCOMPARE(r->entryFee, 1);
        break;
    case Codes::REQUEST_GET_ACTIVE_PLAYERS:
        QVERIFY(r->onlinePlayers);
        // The counts are keyed by game name, with an extra entry for the total.
        QVERIFY(r->onlinePlayers->contains(QStringLiteral("Total")));
        QVERIFY(r->onlinePlayers->contains(Config::GAME_NAME_DOTS_AND_BOXES));
        break;
    case Codes::REQUEST_GET_ASSETS_DATA:
        QVERIFY(r->assets && r->assets->size() >= 8);
        QCOMPARE(r->assets->first().type, QStringLiteral("Avatar"));
        QCOMPARE(r->assets->first().format, QStringLiteral("png"));
        // Sixteen is the length of a raw MD5 digest; written in hex it would be 32 characters.
        QCOMPARE(r->assets->first().md5.size(), 16);
        break;
    case Codes::REQUEST_GET_STORE_PRODUCTS: {
        QVERIFY(r->products);
        // A set ignores order and repeats but must match exactly, so a new category in the
        // catalogue makes this fail as surely as a missing one.
        QSet<QString> categories;
        for (const Product &p : *r->products)
            categories.insert(p.category);
        QCOMPARE(categories, (QSet<QString> { "ticket", "subscription", "video_ad", "product" }));
        break;
    }
    case Codes::REQUEST_GET_ACTIVE_LOTTERY:
        QVERIFY(r->lottery);
        QVERIFY(r->lottery->isActive);
        QVERIFY(r->lottery->prizes && !r->lottery->prizes->isEmpty());
        // The finish time is in epoch milliseconds on the same clock the server reads, so it can
        // be compared directly.
        QVERIFY(r->lottery->finishTime > Clock::instance().epochMs());
        break;
    }
}

void TestServerRequests::assetDownload()
{
    const auto catalogue = exchange(f->port(), envelope(Codes::REQUEST_GET_ASSETS_DATA));
    QVERIFY(catalogue && catalogue->assets);
    const Asset &first = catalogue->assets->first();
    // The download name is put together from three catalogue fields as type-name.format, for
    // example "Avatar-", the asset's name, then ".png". The reply to the catalogue is therefore
    // enough to ask for any file in it.
    const QString fileName = first.type + QLatin1Char('-') + first.name + QLatin1Char('.') + first.format;
    // One name comes from the catalogue and the other two are paths. The paths must be refused
    // with no asset in the reply at all.
    for (const QString &name : { fileName, QStringLiteral("../server.db"), QStringLiteral("/etc/passwd") }) {
        DataClass d = envelope(Codes::REQUEST_DOWNLOAD_ASSET);
        d.asset.emplace().name = name;
        const auto r = exchange(f->port(), d);
        QVERIFY(r);
        if (name == fileName) {
            QCOMPARE(r->response, 100);
            const QByteArray bytes = QByteArray::fromBase64(r->asset->base64.toLatin1());
            QVERIFY(bytes.startsWith("\x89PNG"));
            // The digest in the catalogue is that of the decoded bytes, not of the base64 text, so
            // a client can compare its stored copy without downloading again.
            QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Md5), first.md5);
        } else {
            QCOMPARE(r->response, -100);
            QVERIFY(!r->asset);
        }
    }
}

// Tags match without regard to case, passwords do not get that leniency. An unknown tag and a
// wrong password end in the same code, and a bot's account cannot be signed in to.
void TestServerRequests::signIn_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("response");
    QTest::newRow("right") << "Player_1"
                           << "secret12" << 100;
    QTest::newRow("tag in other case") << "player_1"
                                       << "secret12" << 100;
    QTest::newRow("wrong password") << "Player_1"
                                    << "secret13" << -100;
    QTest::newRow("unknown tag") << "Nobody"
                                 << "secret12" << -100;
    QTest::newRow("bot account") << "Arash"
                                 << "" << -100;
}

void TestServerRequests::signIn()
{
    QFETCH(QString, tag);
    QFETCH(QString, password);
    QFETCH(int, response);
    // Created in every row, so that the refused rows fail because of what they send and not
    // because the account is missing.
    const Account member = f->member(QStringLiteral("Player_1"));
    QVERIFY(member.id > 0);
    DataClass d = envelope(Codes::REQUEST_AUTHENTICATE_USER);
    d.account.emplace();
    d.account->gamerTag = tag;
    d.account->password = password.isEmpty() ? QString() : password;
    const auto r = exchange(f->port(), d);
    QVERIFY(r);
    QCOMPARE(r->response, response);
    if (response == 100) {
        QCOMPARE(r->account->id, member.id);
        QVERIFY(r->account->credential.size() >= 40);
        // Signing in issues a new credential instead of repeating the one from the account's
        // creation. The next check uses it at once, which proves that it is stored and belongs to
        // the same account.
        QVERIFY(r->account->credential != member.credential);
        QCOMPARE(f->state(Account { member.id, r->account->credential, {} }).id, member.id);
    } else {
        QVERIFY(!r->message.isEmpty());
        // A refusal may carry an account object or not, but never a credential in it.
        QVERIFY(!r->account || r->account->credential.isEmpty());
    }
}

// Follows a device through its first contact: the refresh asks for the device's data, the first
// report is answered with a uuid, the same report with that uuid is accepted, and from then on the
// refresh answers with a plain 100.
void TestServerRequests::sessionAndDevice()
{
    const Account a = f->guest();
    QVERIFY(a.id > 0);
    QVERIFY(a.gamerTag.startsWith(QStringLiteral("Guest")));
    // Request 0 is the account refresh. A new guest holds 100 coins and 5 cups, the starting point
    // for the sums in the tests further down.
    auto r = f->call(a, 0);
    QCOMPARE(r->response, Codes::RESPONSE_OK_SYNC_INFO);
    QCOMPARE(r->account->coins, 100);
    QCOMPARE(r->account->tickets, 5);
    QCOMPARE(r->account->gamerTag, a.gamerTag);
    QCOMPARE(r->account->level, 1);
    QCOMPARE(r->account->nextLevelScore, 100);
    // The refresh does not echo the credential back.
    QVERIFY(r->account->credential.isEmpty());
    QVERIFY(r->profile);

    DataClass info = session(a, Codes::REQUEST_SYNCHRONIZE_USER_INFO);
    info.client.emplace().model = QStringLiteral("Pixel");
    r = exchange(f->port(), info);
    QCOMPARE(r->response, Codes::RESPONSE_OK_CHANGE_UUID);
    QVERIFY(r->client && !r->client->uuid.isEmpty());
    // The client has to keep the uuid it was given and send it back; the same request is repeated
    // with nothing else changed.
    info.client->uuid = r->client->uuid;
    QCOMPARE(exchange(f->port(), info)->response, 100);
    QCOMPARE(f->call(a, 0)->response, 100);

    // Requests under a credential refuse a missing or foreign one.
    Account other = f->guest();
    // The credential is a genuine one but belongs to another account, so it is the pairing with
    // the id that is checked.
    QCOMPARE(
        f->call(Account { a.id, other.credential, {} }, 0)->response, Codes::RESPONSE_CREDENTIAL_EXPIRED);
    QCOMPARE(f->call(Account { a.id, QString(), {} }, Codes::REQUEST_GET_FRIENDS_LIST)->response,
        Codes::RESPONSE_CREDENTIAL_EXPIRED);
    // An overlong credential of 300 characters gets the same ordinary answer as a wrong one.
    QCOMPARE(f->call(Account { a.id, QString(300, QLatin1Char('x')), {} }, 0)->response,
        Codes::RESPONSE_CREDENTIAL_EXPIRED);
}

// Changing the password replaces the credential too. The reply carries the new one, and a client
// that misses it has to sign in again, since the old one stops working at once.
void TestServerRequests::passwordChangeInvalidatesOldCredential()
{
    const Account a = f->member(QStringLiteral("Changer"));
    DataClass d = session(a, Codes::REQUEST_SET_PASSWORD);
    d.account->password = QStringLiteral("short");
    QCOMPARE(exchange(f->port(), d)->response, -100);
    QCOMPARE(f->call(a, 0)->response, Codes::RESPONSE_OK_SYNC_INFO); // a refused change keeps the credential

    d.account->password = QStringLiteral("another9");
    const auto r = exchange(f->port(), d);
    QCOMPARE(r->response, 100);
    QCOMPARE(r->account->id, a.id);
    const Account renewed { a.id, r->account->credential, {} };
    QCOMPARE(f->call(a, 0)->response, Codes::RESPONSE_CREDENTIAL_EXPIRED);
    QCOMPARE(f->call(renewed, 0)->response, Codes::RESPONSE_OK_SYNC_INFO);

    // The password itself has changed as well: signing in with the old one fails, with the new one
    // it works.
    DataClass signIn = envelope(Codes::REQUEST_AUTHENTICATE_USER);
    signIn.account.emplace();
    signIn.account->gamerTag = QStringLiteral("Changer");
    signIn.account->password = QStringLiteral("secret12");
    QCOMPARE(exchange(f->port(), signIn)->response, -100);
    signIn.account->password = QStringLiteral("another9");
    QCOMPARE(exchange(f->port(), signIn)->response, 100);
}

void TestServerRequests::credentialExpires()
{
    ManualClock clock;
    // The manual clock starts at the real time and then stands still until advanced, so the steps
    // below do not depend on how long the requests take.
    clock.setEpochMs(Clock::instance().epochMs());
    Clock::setInstance(&clock);
    f->options.credentialLifetimeMs = 60000;
    // The restart comes after both the clock and the lifetime are set, so the guest's credential
    // is issued under them.
    f->restart();
    const Account a = f->guest();
    QCOMPARE(f->call(a, 0)->response, Codes::RESPONSE_OK_SYNC_INFO);
    clock.advance(59000);
    QCOMPARE(f->call(a, 0)->response, Codes::RESPONSE_OK_SYNC_INFO);
    // 59 s and 2 s make 61 s, just past the 60 s lifetime. The successful call at 59 s must not
    // have extended it, or this one would still pass.
    clock.advance(2000);
    QCOMPARE(f->call(a, 0)->response, Codes::RESPONSE_CREDENTIAL_EXPIRED);
    // The server goes first, so none of its code runs across the change of clock. The clock is a
    // local variable, and the global instance must not point at it once the function returns.
    f.reset();
    Clock::setInstance(nullptr);
}

void TestServerRequests::cupsRechargeUpToTheCap_data()
{
    QTest::addColumn<int>("startCups");
    QTest::addColumn<qlonglong>("waitMs");
    QTest::addColumn<int>("cups");
    QTest::addColumn<int>("recharged");
    QTest::newRow("not a whole period") << 2 << 59000LL << 2 << 0;
    // With a period of 60 s, 125 s hold two whole periods, and the 5 s left over add nothing: 2 +
    // 2 = 4 cups.
    QTest::newRow("two periods") << 2 << 125000LL << 4 << 2;
    // An hour holds sixty periods, but from 2 cups there is room for three before the cap of 5.
    // The reported amount is what was added, 3, not the periods that passed.
    QTest::newRow("stops at the cap") << 2 << 3600000LL << 5 << 3;
    QTest::newRow("full account") << 5 << 3600000LL << 5 << 0;
}

void TestServerRequests::cupsRechargeUpToTheCap()
{
    QFETCH(int, startCups);
    QFETCH(qlonglong, waitMs);
    QFETCH(int, cups);
    QFETCH(int, recharged);
    ManualClock clock;
    clock.setEpochMs(Clock::instance().epochMs());
    Clock::setInstance(&clock);
    f->options.startCups = startCups;
    f->options.cupRechargeIntervalMs = 60000;
    // The starting cups are given when an account is created, so the guest has to come after the
    // restart.
    f->restart();
    const Account a = f->guest();
    clock.advance(waitMs);
    AccountData s = f->state(a);
    QCOMPARE(s.tickets, cups);
    QCOMPARE(s.lastTicketChargeAmount, recharged);
    // A tenth of a second does not complete another period in any row: 59.1 s is still short of
    // one and 125.1 s still holds two. A cup that appears here would be a period counted twice.
    clock.advance(100);
    QCOMPARE(f->state(a).tickets, cups); // reading twice recharges nothing more
    f.reset();
    Clock::setInstance(nullptr);
}

// The tag and the password have rules of their own, so each refused row breaks one of them and
// keeps the other field valid.
void TestServerRequests::completeAccount_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("response");
    QTest::newRow("good") << "New_Name"
                          << "secret12" << 100;
    QTest::newRow("too short") << "ab"
                               << "secret12" << -100;
    QTest::newRow("not English letters") << "نام"
                                         << "secret12" << -100;
    QTest::newRow("space") << "a name"
                           << "secret12" << -100;
    QTest::newRow("taken") << "Taken_1"
                           << "secret12" << -100;
    // Tags are unique without regard to case, in line with signing in, where case does not matter
    // either.
    QTest::newRow("taken in other case") << "TAKEN_1"
                                         << "secret12" << -100;
    QTest::newRow("password without digit") << "New_Name"
                                            << "secretsecret" << -100;
}

void TestServerRequests::completeAccount()
{
    QFETCH(QString, tag);
    QFETCH(QString, password);
    QFETCH(int, response);
    QVERIFY(f->member(QStringLiteral("Taken_1")).id > 0);
    const Account a = f->guest();
    DataClass d = session(a, Codes::REQUEST_COMPLETE_ACCOUNT_INFO);
    d.account->gamerTag = tag;
    d.account->password = password;
    const auto r = exchange(f->port(), d);
    QCOMPARE(r->response, response);
    // Read back in every row: a refused completion must leave the guest's generated tag as it was.
    const AccountData after = f->state(a);
    QCOMPARE(after.gamerTag, response == 100 ? tag : a.gamerTag);
    if (response == 100) {
        QCOMPARE(exchange(f->port(), d)->response, -100); // only a guest account can be completed
        QCOMPARE(f->call(a, 0)->response, Codes::RESPONSE_OK_SYNC_INFO); // the credential stays
    }
}

void TestServerRequests::completionKeepsAgeAndSex_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("storedAge");
    QTest::addColumn<int>("storedSex");
    QTest::newRow("given") << 30 << 2 << 30 << 2;
    QTest::newRow("not given") << 0 << 0 << 0 << 0;
    // Values out of range do not refuse the completion. The request still answers 100, and each
    // value is stored as 0, the same as not given.
    QTest::newRow("out of range is not stored") << 101 << 3 << 0 << 0;
}

// The age and sex of the completion form are stored and come back with the session reply.
void TestServerRequests::completionKeepsAgeAndSex()
{
    QFETCH(int, age);
    QFETCH(int, sex);
    const Account a = f->guest();
    DataClass d = session(a, Codes::REQUEST_COMPLETE_ACCOUNT_INFO);
    // Gives tags such as Aged_30_2, which keep to letters, digits and underscores, so that the tag
    // is never the reason for a refusal.
    d.account->gamerTag = QStringLiteral("Aged_%1_%2").arg(age).arg(sex);
    d.account->password = QStringLiteral("secret12");
    // In the "not given" row the profile is not filled in at all, which is a different message
    // from one that carries zeros.
    if (age || sex) {
        d.profile.ensure().age = age;
        d.profile->sex = sex;
    }
    QCOMPARE(exchange(f->port(), d)->response, 100);
    const auto r = f->call(a, 0);
    QVERIFY(r && r->profile);
    // QTEST compares with the named column directly, which is why the two stored values are not
    // fetched above.
    QTEST(r->profile->age, "storedAge");
    QTEST(r->profile->sex, "storedSex");
}

void TestServerRequests::profileTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("phone");
    QTest::addColumn<int>("response");
    // Non-Latin text has to survive the trip through JSON and the database unchanged.
    QTest::newRow("bio") << Codes::REQUEST_SET_BIO << "سلام دنیا" << 0LL << 100;
    QTest::newRow("bio too long") << Codes::REQUEST_SET_BIO << QString(201, QLatin1Char('b')) << 0LL << -100;
    QTest::newRow("email") << Codes::REQUEST_SET_EMAIL << "me@example.org" << 0LL << 100;
    QTest::newRow("email malformed") << Codes::REQUEST_SET_EMAIL << "not an address" << 0LL << -100;
    QTest::newRow("phone") << Codes::REQUEST_SET_PHONE_NUMBER << "" << 9121234567LL << 100;
    QTest::newRow("phone negative") << Codes::REQUEST_SET_PHONE_NUMBER << "" << -5LL << -100;
    // Such a name is allowed and must come back letter for letter, which holds if the text reaches
    // the database as a bound value and not as part of the statement.
    QTest::newRow("name, with quotes")
        << Codes::REQUEST_SET_NAME << "Robert'); DROP TABLE accounts;--" << 0LL << 100;
}

void TestServerRequests::profileTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(qlonglong, phone);
    QFETCH(int, response);
    const Account a = f->guest();
    DataClass d = session(a, code);
    // Just the field that belongs to the request code is filled, so a text that is stored must
    // have come through its own request.
    d.account->bio = code == Codes::REQUEST_SET_BIO ? text : QString();
    d.account->email = code == Codes::REQUEST_SET_EMAIL ? text : QString();
    d.account->name = code == Codes::REQUEST_SET_NAME ? text : QString();
    d.account->phoneNumber = phone;
    QCOMPARE(exchange(f->port(), d)->response, response);
    const AccountData s = f->state(a);
    QCOMPARE(s.id, a.id); // the accounts table is still there
    if (response != 100)
        return;
    if (code == Codes::REQUEST_SET_BIO)
        QCOMPARE(s.bio, text);
    if (code == Codes::REQUEST_SET_EMAIL)
        QCOMPARE(s.email, text);
    if (code == Codes::REQUEST_SET_PHONE_NUMBER)
        QCOMPARE(s.phoneNumber, phone);
    if (code == Codes::REQUEST_SET_NAME)
        QCOMPARE(s.name, text);
}

void TestServerRequests::profileReadAndPicture()
{
    const Account me = f->guest();
    const Account other = f->guest();
    DataClass read = session(me, Codes::REQUEST_GET_PLAYER_PROFILE);
    // Requests under a credential name the part they want in lowerSubRequest; the plain ones
    // further down use subRequest instead.
    read.lowerSubRequest = Codes::REQUEST_BASIC_DATA;
    read.player.emplace().id = other.id;
    auto r = exchange(f->port(), read);
    QCOMPARE(r->response, 100);
    QCOMPARE(r->player->id, other.id);
    QCOMPARE(r->player->gamerTag, other.gamerTag);
    QCOMPARE(r->player->coins, 0); // private counters stay private
    // The two guests have no tie to each other, so the reply leaves the field out.
    QVERIFY(!r->player->friendship);

    // Upload, then the digest and the bytes by plain requests.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p');
    // The picture is a PNG signature followed by filler, so the upload is accepted by how it
    // begins; nothing here could be decoded as an image.
    DataClass up = session(other, Codes::REQUEST_UPDATE_MY_PROFILE);
    up.lowerSubRequest = Codes::REQUEST_FILE_BYTES;
    up.file.emplace().base64 = QString::fromLatin1(png.toBase64());
    QCOMPARE(exchange(f->port(), up)->response, 100);
    // The bytes of a shell script are valid base64 but no picture, and are refused.
    up.file->base64 = QString::fromLatin1(QByteArray("#!/bin/sh\n").toBase64());
    QCOMPARE(exchange(f->port(), up)->response, -100);

    DataClass hash = envelope(Codes::REQUEST_GET_PLAYER_PROFILE);
    hash.subRequest = Codes::REQUEST_FILE_HASH;
    hash.account->id = other.id;
    r = exchange(f->port(), hash);
    QCOMPARE(r->response, 100);
    // This also shows that the refused upload did not replace the picture: the digest is still
    // that of the first one.
    QCOMPARE(r->file->md5, QCryptographicHash::hash(png, QCryptographicHash::Md5));
    DataClass bytes = hash;
    bytes.subRequest = Codes::REQUEST_FILE_BYTES;
    r = exchange(f->port(), bytes);
    QCOMPARE(QByteArray::fromBase64(r->file->base64.toLatin1()), png);
}

void TestServerRequests::purchase_data()
{
    QTest::addColumn<QString>("sku");
    QTest::addColumn<int>("coins");
    QTest::addColumn<int>("response");
    QTest::addColumn<int>("coinsAfter");
    QTest::addColumn<int>("cupsAfter");
    // Three cups cost 30 coins: 100 - 30 = 70, and 5 + 3 = 8 cups. A refused row must end with the
    // coins and cups it started with.
    QTest::newRow("cups with enough coins") << "cups_3" << 100 << 100 << 70 << 8;
    QTest::newRow("cups, too few coins") << "cups_25" << 100 << -100 << 100 << 5;
    QTest::newRow("premium, too few coins") << "premium_pass" << 100 << -100 << 100 << 5;
    // The pass costs 500, so 600 coins leave 100. It adds no cups.
    QTest::newRow("premium") << "premium_pass" << 600 << 100 << 100 << 5;
    QTest::newRow("coin pack is not for coins") << "coins_500" << 100 << -100 << 100 << 5;
    QTest::newRow("unknown product") << "free_money" << 100 << -100 << 100 << 5;
}

void TestServerRequests::purchase()
{
    QFETCH(QString, sku);
    QFETCH(int, coins);
    QFETCH(int, response);
    QFETCH(int, coinsAfter);
    QFETCH(int, cupsAfter);
    f->options.startCoins = coins;
    f->restart();
    const Account a = f->guest();
    DataClass d = session(a, Codes::REQUEST_PURCHASE_WITH_COINS);
    d.product.emplace().sku = sku;
    const auto r = exchange(f->port(), d);
    QCOMPARE(r->response, response);
    const AccountData s = f->state(a);
    QCOMPARE(s.coins, coinsAfter);
    QCOMPARE(s.tickets, cupsAfter);
    // The account also reports what was spent: 30 for the cups, 500 for the pass and 0 after a
    // refusal.
    QCOMPARE(s.lastCoinSpentAmount, coins - coinsAfter);
    if (sku == QLatin1String("premium_pass") && response == 100)
        QCOMPARE(exchange(f->port(), d)->response, -100); // held already; nothing spent twice
    // Checked outside the condition so that it covers both the repeated purchase of the pass and a
    // plain second read.
    QCOMPARE(f->state(a).coins, coinsAfter);

    // The catalogue asked under the player's credential marks the pass as held once bought;
    // asked plain it marks nothing.
    auto passHeld = [](const std::optional<DataClass> &reply) {
        // value_or returns a list by value, and the loop keeps it alive while it runs. A reply
        // without products gives an empty list, and so false.
        for (const Product &p : reply->products.value_or(QList<Product> {}))
            if (p.category == QLatin1String("subscription"))
                return p.isActive;
        return false;
    };
    const bool premium = sku == QLatin1String("premium_pass") && response == 100;
    QCOMPARE(passHeld(f->call(a, Codes::REQUEST_GET_STORE_PRODUCTS)), premium);
    QVERIFY(!passHeld(exchange(f->port(), envelope(Codes::REQUEST_GET_STORE_PRODUCTS))));
}

void TestServerRequests::videoAdsHaveADailyCap()
{
    f->options.adDailyCap = 2;
    // Without a link the server has no video of its own to serve. That refusal must not use up the
    // daily cap, since both reports below are still paid.
    f->options.adVideoLink.clear();
    f->restart();
    const Account a = f->guest();
    auto avail = f->call(a, Codes::REQUEST_GET_VIDEO_AD_AVAILABILITY);
    QCOMPARE(avail->response, 100);
    QCOMPARE(avail->ad->provider, QStringLiteral("Internal"));
    QCOMPARE(f->call(a, Codes::REQUEST_GET_INTERNAL_VIDEO_AD)->response, -100); // no video configured
    // Another provider's video cannot be checked by the server: the cap bounds it.
    DataClass report = session(a, Codes::REQUEST_ADD_VIDEO_AD);
    report.ad.emplace().provider = QStringLiteral("Tapsell");
    report.ad->id = QStringLiteral("no_id");
    // Both reports carry the same id and both are paid, since for this provider the number of
    // reports is what counts, not their ids.
    for (int i = 0; i < 2; ++i) {
        const auto r = exchange(f->port(), report);
        QCOMPARE(r->response, 100);
        QCOMPARE(r->ad->reward, 10);
    }
    QCOMPARE(exchange(f->port(), report)->response, -100);
    // Once the cap is reached the availability request says no as well, so the client can tell
    // before showing a video.
    QCOMPARE(f->call(a, Codes::REQUEST_GET_VIDEO_AD_AVAILABILITY)->response, -100);
    const AccountData s = f->state(a);
    QCOMPARE(s.coins, 120);
    // The reported charge adds up both rewards, 2 × 10, and is not just the last one.
    QCOMPARE(s.lastCoinChargeAmount, 20);
}

// The server's own videos are paid by the id it handed out. An id counts once, and for the player
// it was served to.
void TestServerRequests::internalVideoPaidOncePerServedId_data()
{
    QTest::addColumn<QString>("id"); // whose served id the report names
    QTest::addColumn<QList<int>>("responses"); // to the same report made twice
    QTest::newRow("served to this player") << "own" << QList<int> { 100, -100 };
    QTest::newRow("served to another player") << "other" << QList<int> { -100, -100 };
    QTest::newRow("never served") << "none" << QList<int> { -100, -100 };
}

void TestServerRequests::internalVideoPaidOncePerServedId()
{
    QFETCH(QString, id);
    QFETCH(QList<int>, responses);
    f->restart();
    const Account a = f->guest();
    const Account b = f->guest();
    // In the "none" row a video is served to this player too, so the report fails for its id and
    // not for lack of a served video.
    const auto served = f->call(id == QLatin1String("other") ? b : a, Codes::REQUEST_GET_INTERNAL_VIDEO_AD);
    QCOMPARE(served->response, 100);
    QVERIFY(served->ad->id.size() >= 32); // random, not guessable
    DataClass report = session(a, Codes::REQUEST_ADD_VIDEO_AD);
    report.ad.emplace().provider = QStringLiteral("Internal");
    report.ad->id = id == QLatin1String("none") ? QStringLiteral("no_id") : served->ad->id;
    int paid = 0;
    for (const int expected : responses) {
        const auto r = exchange(f->port(), report);
        QCOMPARE(r->response, expected);
        if (expected == 100)
            paid += r->ad->reward;
        else
            QVERIFY(!r->message.isEmpty());
    }
    // Adds up the rewards the replies promised and compares them with the account, so a refused
    // report that paid anyway would be noticed.
    QCOMPARE(f->state(a).coins, 100 + paid);
}

void TestServerRequests::lotteryTicketsAndDraw()
{
    ManualClock clock;
    clock.setEpochMs(Clock::instance().epochMs());
    Clock::setInstance(&clock);
    // The draw comes from a timer armed for the lottery's own finish: short, so the test waits
    // little, and nothing else looks at the lotteries in the meantime.
    constexpr qint64 kDuration = 400;
    f->options.lotteryDurationMs = kDuration;
    // A database of its own, so that the running lottery is one created under the short duration.
    // The directory is deleted when the function returns, after the server using the file has been
    // dropped.
    QTemporaryDir dir;
    f->options.db = dir.filePath(QStringLiteral("lottery.db"));
    f->restart();
    const Account a = f->guest();
    const auto running = exchange(f->port(), envelope(Codes::REQUEST_GET_ACTIVE_LOTTERY));
    const int id = running->lottery->id;
    DataClass buy = session(a, Codes::REQUEST_PURCHASE_TICKET);
    buy.lottery.emplace().id = id;
    QCOMPARE(exchange(f->port(), buy)->response, 100);
    // A ticket costs half of the guest's 100 coins.
    QCOMPARE(f->state(a).coins, 50);
    DataClass mine = session(a, Codes::REQUEST_GET_MY_PURCHASED_TICKETS);
    mine.lottery.emplace().id = id;
    QCOMPARE(exchange(f->port(), mine)->lottery->purchasedTickets, 1);

    // Past the finish by the timer but not by the clock: not drawn yet.
    QTest::qWait(int(kDuration) + 150);
    QCOMPARE(exchange(f->port(), envelope(Codes::REQUEST_GET_ACTIVE_LOTTERY))->lottery->id, id);
    clock.advance(kDuration);
    // Polls until a different lottery is running. The timer must have been armed again after
    // firing too early, or the change would never come.
    QTRY_VERIFY_WITH_TIMEOUT(
        exchange(f->port(), envelope(Codes::REQUEST_GET_ACTIVE_LOTTERY))->lottery->id != id, 1500);
    // The next lottery runs to its own finish.
    const auto next = exchange(f->port(), envelope(Codes::REQUEST_GET_ACTIVE_LOTTERY));
    QVERIFY(next->lottery->isActive);
    // Exact equality is possible because the manual clock has not moved since it was advanced: the
    // new lottery starts at the time of the draw.
    QCOMPARE(next->lottery->finishTime, clock.epochMs() + kDuration);
    DataClass prizes = envelope(Codes::REQUEST_GET_LOTTERY_PRIZES);
    prizes.lottery.emplace().id = id;
    const auto drawn = exchange(f->port(), prizes);
    QVERIFY(!drawn->lottery->isActive);
    QCOMPARE(drawn->lottery->prizes->first().owner->id, a.id); // the only holder wins the first prize
    const auto list = f->call(a, Codes::REQUEST_GET_MY_LOTTERIES);
    QCOMPARE(list->lotteries->size(), 1);
    QVERIFY(list->lotteries->first().hasWon);

    DataClass claim = session(a, Codes::REQUEST_SET_MY_PRIZE_PAYLOAD);
    // The prize is named by its own id, taken from the reply to the prize request after the draw,
    // when it has an owner.
    claim.lottery.emplace().prize.emplace().id = drawn->lottery->prizes->first().id;
    claim.lottery->prize->payload = QStringLiteral("+98 912 000 0000");
    QCOMPARE(exchange(f->port(), claim)->response, 100);
    const Account stranger = f->guest();
    QCOMPARE(exchange(f->port(), session(stranger, Codes::REQUEST_SET_MY_PRIZE_PAYLOAD))->response, -100);
    f.reset();
    Clock::setInstance(nullptr);
}

void TestServerRequests::leaderboardNeighbourhood()
{
    // Thirteen players with distinct weekly scores; the last one asks.
    server::Store store(f->dbPath(), QStringLiteral("test-board"));
    QList<Account> players;
    for (int i = 0; i < 13; ++i) {
        players.append(f->guest());
        // The scores run from 100 down to 88 in order of creation, so a player's rank is the list
        // index plus one.
        store.addScoreEvent(players.last().id, 100 - i, Clock::instance().epochMs());
    }
    DataClass d = envelope(Codes::REQUEST_GET_DAILY_TOP_PLAYERS_2);
    d.account->id = players.last().id;
    const auto r = exchange(f->port(), d);
    QCOMPARE(r->response, 100);
    QVERIFY(r->topPlayers);
    QCOMPARE(r->topPlayers->size(), 13); // ten, then ranks 11 to 13 around the requester
    QCOMPARE(r->topPlayers->at(0).position, 1);
    QCOMPARE(r->topPlayers->at(0).id, players[0].id);
    QCOMPARE(r->topPlayers->at(12).position, 13);
    QCOMPARE(r->topPlayers->at(12).id, players.last().id);
    // The fourth player already stands among the first ten, so no neighbours are added and the
    // list stays at ten.
    d.request = Codes::REQUEST_GET_WEEKLY_TOP_PLAYERS_2;
    d.account->id = players[3].id;
    QCOMPARE(exchange(f->port(), d)->topPlayers->size(), 10);
}

void TestServerRequests::httpLink()
{
    QNetworkAccessManager nam;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(f->server.httpPort());
    // The spy's wait runs the event loop, for at most five seconds, so the request is sent and,
    // with a server in this same process, answered too. deleteLater leaves the reply valid until
    // control is back in the event loop, which lets it be read on the next line.
    auto post = [&](const QByteArray &body) {
        QNetworkRequest req(QUrl(base + QStringLiteral("/v1/")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = nam.post(req, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(5000);
        reply->deleteLater();
        return reply->readAll();
    };
    auto get = [&](const QString &path, int *status = nullptr) {
        QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(base + path)));
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(5000);
        reply->deleteLater();
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return reply->readAll();
    };
    // The body is a form field named json, not bare JSON. Behind it lies the same entry-fee
    // request that the game port answers.
    auto fee = JsonHelper::GetObject<DataClass>(
        QString::fromUtf8(post("json={\"request\":1054,\"gameName\":\"TapFast\"}")));
    QCOMPARE(fee->response, 100);
    QCOMPARE(fee->entryFee, 1);
    // Text that does not parse still gets a well-formed reply with a refusal code.
    QCOMPARE(JsonHelper::GetObject<DataClass>(QString::fromUtf8(post("json={not json")))->response, -100);
    // Correct JSON without the json= in front is refused as well.
    QCOMPARE(JsonHelper::GetObject<DataClass>(QString::fromUtf8(post("{\"request\":1054}")))->response, -100);
    QCOMPARE(get(QStringLiteral("/geoip")), QByteArray("{\"countryCode\":\"IR\"}"));
    QVERIFY(get(QStringLiteral("/eula/en")).contains("Lumeno"));
    QVERIFY(QString::fromUtf8(get(QStringLiteral("/eula/fa"))).contains(QStringLiteral("لومنو")));
    int status = 0;
    get(QStringLiteral("/../etc/passwd"), &status);
    QCOMPARE(status, 404);
    // The in-house rewarded video (built in when FFmpeg rendered it); only built-in names.
    const QByteArray video = get(QStringLiteral("/media/store-ad.webm"), &status);
    // The resource is looked up in this program itself, so the checks follow the build: without
    // the rendered video they are skipped.
    if (QFile::exists(QStringLiteral(":/lumeno/server/media/store-ad.webm"))) {
        QCOMPARE(status, 200);
        QVERIFY(video.startsWith("\x1A\x45\xDF\xA3")); // a Matroska/WebM header
        // A player seeks with byte ranges.
        QNetworkRequest part(QUrl(base + QStringLiteral("/media/store-ad.webm")));
        // Both ends of a byte range are included, so 4-9 is six bytes, the same as mid(4, 6). A
        // server that ignored the header would answer 200 with the whole file.
        part.setRawHeader("Range", "bytes=4-9");
        QNetworkReply *reply = nam.get(part);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(5000);
        reply->deleteLater();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
        QCOMPARE(reply->readAll(), video.mid(4, 6));
    }
    get(QStringLiteral("/media/.hidden"), &status);
    // A hidden name and an unknown one get the same answer, whether or not the video was built in.
    QCOMPARE(status, 404);
    get(QStringLiteral("/media/none.webm"), &status);
    QCOMPARE(status, 404);
}

void TestServerRequests::catalogue()
{
    const Account a = f->guest();
    const auto r = f->call(a, Codes::REQUEST_GET_STORE_PRODUCTS);
    QCOMPARE(r->response, 100);
    // Collects the tiers of each category in the order the products arrive. The comparisons below
    // are between lists, so they check the order and the absence of gaps and repeats, not just
    // which tiers exist. A missing category gives an empty list and fails.
    QMap<QString, QList<int>> tiers;
    for (const Product &p : *r->products)
        tiers[p.category].append(p.tier);
    QCOMPARE(tiers.value(QStringLiteral("video_ad")), QList<int> { 1 });
    QCOMPARE(tiers.value(QStringLiteral("ticket")), (QList<int> { 1, 2, 3 }));
    QCOMPARE(tiers.value(QStringLiteral("subscription")), QList<int> { 1 });
    QCOMPARE(tiers.value(QStringLiteral("product")), (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
}

// Runs with a QCoreApplication: the sockets and timers get their event loop, and no display is
// needed.
QTEST_GUILESS_MAIN(TestServerRequests)
#include "tst_server_requests.moc"
