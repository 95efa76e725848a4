// The account manager: preference edge cases, the account refresh for every server answer, the
// client information retried until it is answered, the analytics events of the running totals,
// and sign-out.

#include "FakeServer.h"
#include "NetTestSupport.h"

#include "net/DataTransportDriver.h"
#include "net/TransportDriver.h"
#include "platform/Analytics.h"
#include "platform/SecretStore.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/Dispatcher.h"
#include "protocol/JsonHelper.h"
#include "protocol/Service.h"
#include "startup/AccountManager.h"
#include "startup/Config.h"
#include "startup/Crypto.h"
#include "startup/SharedData.h"
#include "startup/SharedPreferences.h"
#include "startup/SharedDataSources.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace lumeno;
using namespace lumeno::test;
using platform::ResourceEvent;
using platform::ResourceFlow;

namespace {

using UserData = SharedData::UserData;

// A piece of JSON without the outer braces, to be placed inside an object by sessionReply(). The
// tests that use it repeat its values, such as 250 coins and 8 tickets, in their expectations.
const QByteArray kAccountState
    = R"("account":{"gamerTag":"sara","phoneNumber":989121234567,"email":"s@x.example","coins":250,"tickets":8,"bio":"hi","permissions":["MODERATOR"],"lastTicketChargeAmount":4,"lastCoinChargeAmount":500,"lastCoinSpentAmount":30},"profile":{"sex":2,"age":30})";

// Appends the second argument as raw JSON, so it must consist of complete members. With -100002
// and "message":"expired" the result is {"response":-100002,"message":"expired"}, a reply without
// an account.
QByteArray sessionReply(int response, const QByteArray &account = kAccountState)
{
    return "{\"response\":" + QByteArray::number(response) + "," + account + "}";
}

// Writes each event as flow, currency, amount, item type and item id, for example "source Coin 20
// Recharge Server". The order of the events is kept, and an empty list gives an empty text.
QString describe(const QList<ResourceEvent> &events)
{
    QStringList out;
    for (const ResourceEvent &e : events)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(e.flow == ResourceFlow::Source ? "source" : "sink", e.currency)
                   .arg(e.amount)
                   .arg(e.itemType, e.itemId);
    return out.join(" | ");
}

} // namespace

// One fake server lives for the whole run and answers from m_sessionReply and
// m_clientInfoFailures. A test sets these under m_mutex, signs in, waits for the refresh to
// finish, and compares the preferences, the memory in UserData, the recorded points, pages and
// analytics events. init() gives each test a fresh data directory and resets the shared state;
// cleanup() lets the network come to rest.
class TestAccountManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    platform::MemorySecretStore m_secrets;
    // Collects events over the whole run; init() and refreshWith() empty it before the part they
    // want to observe.
    platform::RecordingAnalytics m_analytics;
    std::unique_ptr<FakeServer> m_server;
    // Guards the reply, the failure count and the two request counters, which the server's handler
    // uses while a test is running.
    std::mutex m_mutex;
    QByteArray m_sessionReply; // empty: the server closes without a reply
    // With 20 requests left unanswered, the 21st is the first to get a reply.
    static constexpr int kClientInfoUnanswered = 20;
    int m_clientInfoFailures = 0; // client-information requests to leave unanswered first
    int m_clientInfoRequests = 0;
    int m_sessionRequests = 0;
    // One entry per call of the points listener: old tickets, new tickets, old coins, new coins.
    // "3,8,100,250" means that tickets went from 3 to 8 and coins from 100 to 250.
    QStringList m_points;
    QStringList m_pages;
    // Records the requested pages instead of opening them. It writes through a pointer into
    // m_pages, so init() can empty the list without touching the recorder.
    struct PageRecorder : PageSelector
    {
        QStringList *pages;
        explicit PageRecorder(QStringList *p)
            : pages(p)
        {
        }
        void selectPage(const QString &page) override { *pages << page; }
    } m_pageRecorder { &m_pages };
    // The shell's texts are not part of these tests.
    struct NoTexts : LocalizedTexts
    {
        void load(const QString &) override { }
    } m_texts;
    // The handle by which cleanup() removes the listener again.
    int m_listener = 0;

    // Being signed in takes a user id and a stored credential. The prefix "c-" matters: the fake
    // server answers a session request only if its credential begins that way, so a reply also
    // proves that the saved credential was sent.
    void signIn(int userId)
    {
        AccountManager::SetUserId(userId);
        Crypto::SaveCredential(userId, QStringLiteral("c-%1").arg(userId));
    }

    // Takes the lock because late retries may still be counted while the test reads.
    int clientInfoRequests()
    {
        std::lock_guard lock(m_mutex);
        return m_clientInfoRequests;
    }

private slots:
    void initTestCase()
    {
        installTestEnvironment();
        Crypto::SetSecretStore(&m_secrets);
        platform::Analytics::setInstance(&m_analytics);
        Service<PageSelector>::install(&m_pageRecorder);
        Service<LocalizedTexts>::install(&m_texts);
        // The handler serves one frame per connection and sends at most one reply. A request for
        // the client information has its own branch; any other request counts as a session
        // request.
        m_server = std::make_unique<FakeServer>([this](FakeConnection &c) {
            const std::optional<QByteArray> body = c.readFrame();
            if (!body)
                return;
            const auto request = JsonHelper::GetObject<DataClass>(*body);
            QByteArray reply;
            {
                // The lock covers the choice of the reply and ends before the frame is written, so
                // a slow write can't hold up a test that wants the counters.
                std::lock_guard lock(m_mutex);
                if (request->subRequest == Codes::REQUEST_SYNCHRONIZE_USER_INFO) {
                    ++m_clientInfoRequests;
                    // Counts down the requests to be ignored. While it is above zero the reply
                    // stays empty, and the client sees a connection that closes without an answer.
                    if (m_clientInfoFailures > 0)
                        --m_clientInfoFailures;
                    else
                        reply = R"({"response":201,"client":{"uuid":"device-9"}})";
                } else {
                    ++m_sessionRequests;
                    // A wrong or missing credential leaves the reply empty, which the client can't
                    // tell from a lost connection.
                    if (request->account->credential.startsWith("c-"))
                        reply = m_sessionReply;
                }
            }
            if (!reply.isEmpty())
                c.writeFrame(reply);
        });
    }

    void init()
    {
        useShortTimings();
        // The link state belongs to the class, not to an object, and would carry failures from one
        // test into the next.
        TransportDriver::resetLinkState();
        // Replacing the pointer deletes the previous directory with its files, so preferences and
        // pictures of an earlier test are gone.
        m_dir = std::make_unique<QTemporaryDir>();
        // Set ahead of the data sources and SetAppData() below, so they are set up with the
        // temporary directory already in place.
        SharedData::DataDirectoryOverride = m_dir->path();
        // UserData is static and outlives the test. The new directory doesn't reset it, so the
        // fields that tests compare are put back by hand.
        UserData::UserId = 0;
        UserData::Coins = 0;
        UserData::Tickets = 0;
        UserData::Uuid = QString();
        UserData::GamerTag = QStringLiteral("...");
        installSharedDataSources();
        SharedData::SetAppData();
        Crypto::SetSecretStore(&m_secrets);
        environment() = NetEnvironment {};
        environment().debug = true;
        environment().serverPort = m_server->port();
        // The link points to a port other than the fake server's, so the handler above sees no
        // request made through it.
        environment().serverLink = QStringLiteral("http://127.0.0.1:%1/v1/").arg(FakeServer::closedPort());
        m_analytics.events.clear();
        m_points.clear();
        m_pages.clear();
        // Held to the end of the function, covering the reset of everything the handler reads.
        std::lock_guard lock(m_mutex);
        m_clientInfoFailures = 0;
        m_clientInfoRequests = 0;
        m_sessionRequests = 0;
        // Without a scripted reply a session request goes unanswered; a test that needs an answer
        // has to set one.
        m_sessionReply.clear();
        m_listener
            = AccountManager::AddOnPointsChangeListener([this](int oldT, int newT, int oldC, int newC) {
                  m_points << QStringLiteral("%1,%2,%3,%4").arg(oldT).arg(newT).arg(oldC).arg(newC);
              });
    }

    // The order matters: first the listener goes, so that late changes are no longer recorded,
    // then the connection is closed, and then its readers and the pending calls run out.
    void cleanup()
    {
        AccountManager::RemoveOnPointsChangeListener(m_listener);
        DataTransportDriver::Disconnect();
        // A reader still running could deliver into the next test, so cleanup waits until none is
        // left.
        QVERIFY(waitUntil([] { return DataTransportDriver::RunningReaders() == 0; }));
        // Runs the calls that are already queued; otherwise they would be executed during the next
        // test's frames.
        stepFramesUntil([] { return !Dispatcher::HasPending(); });
    }

    void cleanupTestCase()
    {
        // The server goes first because its handler uses members of this object. Afterwards the
        // global pointers to the members are cleared.
        m_server.reset();
        platform::Analytics::setInstance(nullptr);
        Crypto::SetSecretStore(nullptr);
        SharedData::DataDirectoryOverride.clear();
    }

    // The first column is a small command: its beginning picks the branch in the test, and the
    // rest, if any, is the value to set.
    void preferenceEdgeCases_data()
    {
        QTest::addColumn<QString>("edgeCase");
        QTest::addColumn<QString>("result");
        QTest::newRow("sound never set") << "sound-unset"
                                         << "false";
        // The stored setting is a number, not a plain flag: 1 means on, while 2 means off although
        // it isn't zero.
        QTest::newRow("sound on after the first start") << "sound-1"
                                                        << "true";
        QTest::newRow("sound off in the settings") << "sound-2"
                                                   << "false";
        // The stored text is the word null, which has to read as no permissions and not as a
        // permission of that name.
        QTest::newRow("permissions stored as null") << "permissions-null"
                                                    << "";
        QTest::newRow("permissions stored empty") << "permissions-empty"
                                                  << "";
        QTest::newRow("permissions round trip") << "permissions-set"
                                                << "ADMIN,MODERATOR";
        QTest::newRow("phone number 0 is stored as 0") << "phone-0"
                                                       << "0";
        // The wire's number drops the leading zero; the player sees what they typed.
        QTest::newRow("phone number as typed") << "phone-typed:09121234567"
                                               << "09121234567";
        QTest::newRow("phone number typed in Persian digits") << QStringLiteral("phone-typed:۰۹۱۲۱۲۳۴۵۶۷")
                                                              << QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷");
        // The typed text counts only while it belongs to the stored number. Once 9350000000
        // replaces 9121234567, the old text is dropped and the bare number is shown.
        QTest::newRow("phone number changed elsewhere since") << "phone-changed:09121234567"
                                                              << "9350000000";
        QTest::newRow("language before one is chosen") << "language"
                                                       << "EN";
        // The result joins two values: "0" is the time still in memory, the long number is the
        // manual clock's time as stored in the preferences.
        QTest::newRow("asset check time kept, memory unchanged") << "assets-time"
                                                                 << "0 1700000000000";
    }
    void preferenceEdgeCases()
    {
        QFETCH(QString, edgeCase);
        const QString sound = AccountManager::Keys::CanPlaySound;
        auto yes = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
        // A set has no fixed order, so the names are sorted before joining. MODERATOR and ADMIN
        // give "ADMIN,MODERATOR" on every run.
        auto names = [] {
            QStringList list = AccountManager::GetPermissions().values();
            list.sort();
            return list.join(',');
        };
        QString result;
        if (edgeCase == "sound-unset") {
            result = yes(AccountManager::GetBoolPrefs(sound));
        } else if (edgeCase.startsWith("sound-")) {
            // Cuts off the six characters of "sound-" and leaves the number, so "sound-2" sets 2.
            AccountManager::SetCanPlaySound(edgeCase.mid(6).toInt());
            result = yes(AccountManager::GetBoolPrefs(sound));
        } else if (edgeCase == "permissions-null") {
            SharedPreferences::SetString(AccountManager::Keys::Permissions, "null");
            result = names();
        } else if (edgeCase == "permissions-empty") {
            SharedPreferences::SetString(AccountManager::Keys::Permissions, "");
            result = names();
        } else if (edgeCase == "permissions-set") {
            AccountManager::SetPermissions(StringSet { "MODERATOR", "ADMIN" });
            result = names();
        } else if (edgeCase.startsWith("phone-typed:")) {
            // The prefix "phone-typed:" is 12 characters long; what follows is passed on as the
            // player's own text beside the number.
            AccountManager::SetPhoneNumber(9121234567, edgeCase.mid(12));
            result = AccountManager::GetPhoneNumber();
        } else if (edgeCase.startsWith("phone-changed:")) {
            AccountManager::SetPhoneNumber(9121234567, edgeCase.mid(14));
            AccountManager::SetPhoneNumber(9350000000); // the account read again from the server
            result = AccountManager::GetPhoneNumber();
        } else if (edgeCase == "phone-0") {
            AccountManager::SetPhoneNumber(0);
            result = AccountManager::GetPhoneNumber();
        } else if (edgeCase == "language") {
            result = AccountManager::GetLanguage();
        } else if (edgeCase == "assets-time") {
            ManualClock clock;
            // The clock is a local object, so it has to be taken out again before this branch
            // ends.
            Clock::setInstance(&clock);
            AccountManager::SetLastAssetsCheckTime();
            Clock::setInstance(nullptr);
            result = UserData::LastAssetsCheckTime + " "
                + SharedPreferences::GetString(AccountManager::Keys::LastAssetsCheckTime);
        }
        QTEST(result, "result");
    }

    // A stored language wins in both directions. Without one, a Persian system gives FA and the
    // other two systems give EN.
    void firstStartSpeaksTheSystemLanguage_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::newRow("Persian system, nothing stored") << "fa_IR"
                                                        << ""
                                                        << "FA";
        QTest::newRow("English system, nothing stored") << "en_GB"
                                                        << ""
                                                        << "EN";
        QTest::newRow("other system: the default") << "de_DE"
                                                   << ""
                                                   << "EN";
        QTest::newRow("stored English wins over Persian") << "fa_IR"
                                                          << "EN"
                                                          << "EN";
        QTest::newRow("stored Persian wins over English") << "en_US"
                                                          << "FA"
                                                          << "FA";
    }
    void firstStartSpeaksTheSystemLanguage()
    {
        QFETCH(QString, system);
        QFETCH(QString, stored);
        // The default locale applies to the whole process. It is kept here and put back before the
        // comparison, because a failing QTEST leaves the function at once.
        const QLocale before;
        QLocale::setDefault(QLocale(system));
        // An empty column stands for "nothing stored". Calling the setter with an empty text would
        // be a different case.
        if (!stored.isEmpty())
            AccountManager::SetLanguage(stored);
        const QString language = AccountManager::GetLanguage();
        QLocale::setDefault(before);
        QTEST(language, "language");
    }

    // Each row gives the server's answer and the state expected after it. All rows start with 3
    // tickets and 100 coins, so those numbers mean "unchanged", while 8 and 250 come from the
    // reply.
    void refresh_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("coins");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<bool>("clientInfo");

        const QStringList taken { "3,8,100,250" };
        QTest::newRow("100: taken over") << sessionReply(100) << true << 250 << 8 << taken << false;
        QTest::newRow("200: taken over, client information sent")
            << sessionReply(200) << true << 250 << 8 << taken << true;
        // This reply carries a message in place of the account. The listener is still called, with
        // zeros for old and new values alike.
        QTest::newRow("-100002: signed out") << sessionReply(-100002, R"("message":"expired")") << false << 0
                                             << 0 << QStringList { "0,0,0,0" } << false;
        // The reply contains the full account, yet none of it may be used: the response code
        // decides, not the presence of the data.
        QTest::newRow("-100: nothing changes")
            << sessionReply(-100) << true << 100 << 3 << QStringList() << false;
        QTest::newRow("no reply: nothing changes")
            << QByteArray() << true << 100 << 3 << QStringList() << false;
    }
    // Runs one refresh against one answer while a second, lasting connection is open, so that the
    // effect on that connection can be seen too.
    void refresh()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, signedIn);
        QFETCH(int, coins);
        QFETCH(int, tickets);
        QFETCH(QStringList, points);
        QFETCH(bool, clientInfo);
        {
            std::lock_guard lock(m_mutex);
            m_sessionReply = reply;
            // The client information is retried without a limit: answered only after many tries.
            m_clientInfoFailures = kClientInfoUnanswered;
        }
        signIn(11);
        // The zeros are the last seen charge and spending totals. In the rows where nothing
        // changes they must still be 0 afterwards.
        AccountManager::SetCoins(100, 0, 0);
        AccountManager::SetTickets(3, 0);
        // A second server for the lasting connection. It reads until the connection is closed and
        // never answers, so the connection changes only through what the client does.
        FakeServer pipe([](FakeConnection &c) { c.readFramesUntilClosed(); });
        environment().serverPort = pipe.port();
        DataTransportDriver::SetupNetwork(DataClass {});
        // The port is changed just for SetupNetwork(). The refresh that follows must reach
        // m_server, where the scripted reply waits.
        environment().serverPort = m_server->port();
        QVERIFY(waitUntil([] { return DataTransportDriver::IsConnected(); }));

        // Blocks until the refresh has finished, so the comparisons below need no polling.
        QCoro::waitFor(AccountManager::RefreshAccountInfo());

        QCOMPARE(m_points, points);
        QCOMPARE(AccountManager::IsLoggedIn(), signedIn);
        QCOMPARE(AccountManager::GetCoins(), coins);
        QCOMPARE(AccountManager::GetTickets(), tickets);
        // Signing out closes the lasting connection; every other answer, and a missing one, leaves
        // it open.
        QCOMPARE(DataTransportDriver::IsConnected(), signedIn);
        // Signing out leads to the splash screen exactly once, and no other row selects a page.
        QCOMPARE(m_pages, signedIn ? QStringList() : QStringList { Config::PAGE_SPLASH_SCREEN });
        QCOMPARE(UserData::UserId, 11); // sign-out leaves the memory as it is
        // 250 coins mark the rows in which the account was taken over, so memory and preferences
        // must both hold the reply's values.
        if (coins == 250) {
            QCOMPARE(UserData::Coins, 250);
            QCOMPARE(UserData::Tickets, 8);
            QCOMPARE(AccountManager::GetGamerTag(), QStringLiteral("sara"));
            QCOMPARE(AccountManager::GetPhoneNumber(), QStringLiteral("989121234567"));
            QCOMPARE(AccountManager::GetEmail(), QStringLiteral("s@x.example"));
            QCOMPARE(AccountManager::GetBio(), QStringLiteral("hi"));
            QCOMPARE(AccountManager::GetAge(), 30);
            QCOMPARE(AccountManager::GetSex(), 2);
            QCOMPARE(AccountManager::GetPermissions(), QSet<QString> { "MODERATOR" });
        } else if (signedIn) {
            // Reached by the two rows without a usable answer. Totals left at 0 and no events show
            // that the refused account wasn't taken over in part.
            QCOMPARE(SharedPreferences::GetInt(AccountManager::Keys::LastCoinChargeAmount), 0);
            QCOMPARE(SharedPreferences::GetInt(AccountManager::Keys::LastTicketChargeAmount), 0);
            QVERIFY(m_analytics.events.isEmpty());
        } else {
            // Signed out on disk means that both halves of signIn() are gone, the credential and
            // the user id.
            QVERIFY(!Crypto::CredentialFileExists());
            QVERIFY(!SharedPreferences::Contains(AccountManager::Keys::UserID));
        }

        if (clientInfo) {
            // The client information is retried apart from the refresh, so it may arrive after
            // waitFor() has returned and has to be waited for.
            QVERIFY(waitUntil([] { return UserData::Uuid == QLatin1String("device-9"); }));
            // 20 unanswered requests and the answered one make 21. An exact match also rules out
            // further requests up to this point.
            QCOMPARE(clientInfoRequests(), kClientInfoUnanswered + 1);
            QCOMPARE(SharedPreferences::GetString(AccountManager::Keys::UUID), QStringLiteral("device-9"));
        } else {
            // There is no event to wait for when nothing should happen, so a stray request gets 50
            // milliseconds to show up.
            QTest::qWait(50);
            QCOMPARE(clientInfoRequests(), 0);
        }
    }

    // A refresh sets many values, but they have to reach the file in a single write.
    void refreshWritesThePreferencesOnce()
    {
        {
            std::lock_guard lock(m_mutex);
            m_sessionReply = sessionReply(100);
        }
        signIn(11);
        // Taken after signIn(), whose own writes must not be counted.
        const int before = SharedPreferences::writeCount();
        QCoro::waitFor(AccountManager::RefreshAccountInfo());
        QCOMPARE(SharedPreferences::writeCount() - before, 1);
        // The next start finds everything the refresh took over in the file.
        QFile file(SharedPreferences::FilePath());
        // Reads the file directly and not through SharedPreferences, which could answer from
        // memory without anything having been saved.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(stored.value(AccountManager::Keys::AccountCoins).toInt(), 250);
        QCOMPARE(stored.value(AccountManager::Keys::Tickets).toInt(), 8);
        QCOMPARE(stored.value(AccountManager::Keys::GamerTag).toString(), QStringLiteral("sara"));
        QCOMPARE(stored.value(AccountManager::Keys::Bio).toString(), QStringLiteral("hi"));

        // The same account again changes no value, so the file is not written.
        QCoro::waitFor(AccountManager::RefreshAccountInfo());
        // Still measured from the same starting point, so 1 means that the second refresh added no
        // write.
        QCOMPARE(SharedPreferences::writeCount() - before, 1);
    }

    // init() leaves the user id at 0 and the directory empty, and signIn() isn't called. The
    // listener still gets its call, so a waiting display is updated, but the server is not asked.
    void signedOutRefreshAsksNothing()
    {
        QCoro::waitFor(AccountManager::RefreshAccountInfo());
        QCOMPARE(m_points, QStringList { "0,0,0,0" });
        std::lock_guard lock(m_mutex);
        QCOMPARE(m_sessionRequests, 0);
    }

    // The server's running totals reach the analytics service as what grew since last seen.
    void runningTotalsReportTheirGrowth()
    {
        signIn(11);
        // Runs one refresh with the given totals and returns the analytics events of that refresh
        // alone.
        const auto refreshWith = [this](int charged, int spent, int cupsCharged) {
            {
                std::lock_guard lock(m_mutex);
                // arg() fills the lowest remaining number first, not the first place in the text.
                // So charged goes to %1, spent to %2 and cupsCharged to %3, although %3 stands in
                // front.
                m_sessionReply = sessionReply(100,
                    QStringLiteral(
                        R"("account":{"coins":1,"lastTicketChargeAmount":%3,"lastCoinChargeAmount":%1,"lastCoinSpentAmount":%2})")
                        .arg(charged)
                        .arg(spent)
                        .arg(cupsCharged)
                        .toUtf8());
            }
            // Drops the events of the previous call, which would otherwise appear in this result
            // again.
            m_analytics.events.clear();
            QCoro::waitFor(AccountManager::RefreshAccountInfo());
            return describe(m_analytics.events);
        };
        // Nothing has been seen before, so the totals are reported in full: growth from 0 to 4, to
        // 500 and to 30.
        QCOMPARE(refreshWith(500, 30, 4),
            "source Ticket 4 Recharge Server | source Coin 500 Recharge Server | sink Coin 30 Consume "
            "WebGame");
        // The coin total grew from 500 to 520, which gives one event of 20. The other two totals
        // stayed the same and produce none.
        QCOMPARE(refreshWith(520, 30, 4), "source Coin 20 Recharge Server");
        QCOMPARE(refreshWith(520, 30, 4), "");
    }

    // Creates one trace of each kind, preferences and a picture beside the credential, and checks
    // that none is left. The memory is the exception: the user id stays 11 there.
    void logoutDeletesEverythingOnDisk()
    {
        signIn(11);
        AccountManager::SetRulesAgree();
        AccountManager::SetCanPlayMusic(1);
        const QString picture = m_dir->filePath("MyProfile/Avatar.jpg");
        // Opening a file for writing doesn't create its directory, so that has to exist first.
        QDir().mkpath(QFileInfo(picture).path());
        // The temporary object creates an empty file and closes it at the end of the statement.
        QFile(picture).open(QIODevice::WriteOnly);
        // Proves the starting state; without it the check after Logout() could pass for an account
        // that was never signed in.
        QVERIFY(AccountManager::IsLoggedIn());

        AccountManager::Logout();
        QVERIFY(!AccountManager::IsLoggedIn());
        QCOMPARE(UserData::UserId, 11);
        QVERIFY(!QFile::exists(picture));
        QVERIFY(!AccountManager::GetRulesAgree());
        QVERIFY(!AccountManager::GetBoolPrefs(AccountManager::Keys::CanPlayMusic));
    }
};

// Runs with a plain core application, since nothing here needs a window system.
QTEST_GUILESS_MAIN(TestAccountManager)
#include "tst_accountmanager.moc"
