// The request transport when the HTTP API misbehaves (an error status, no answer, a page of
// HTML) while the game server cannot be reached, and when only the game server is out of reach
// of a working HTTP API (the real server's). The account refresh stands for every request: a
// failed one leaves the stored account as it was, tells no listener and never hangs; a working
// HTTP API carries every request, and after six socket failures the socket is no longer tried.

#include "FakeServer.h"
#include "NetTestSupport.h"
#include "ServerFixture.h"

#include "net/TransportDriver.h"
#include "platform/Analytics.h"
#include "platform/SecretStore.h"
#include "protocol/Service.h"
#include "startup/AccountManager.h"
#include "startup/Crypto.h"
#include "startup/SharedData.h"
#include "startup/SharedPreferences.h"
#include "startup/SharedDataSources.h"

#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorotask.h>

using namespace lumeno;
using namespace lumeno::test;

namespace {

struct NoTexts : LocalizedTexts
{
    void load(const QString &) override { }
};

struct NoPages : PageSelector
{
    QStringList pages;
    void selectPage(const QString &page) override { pages << page; }
};

} // namespace

class TestFaultsHttp : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    platform::MemorySecretStore m_secrets;
    platform::RecordingAnalytics m_analytics;
    NoTexts m_texts;
    NoPages m_pages;
    QStringList m_points;
    int m_listener = 0;

    void signIn(int userId, const QString &credential, int coins)
    {
        AccountManager::SetUserId(userId);
        SharedData::UserData::UserId = userId;
        Crypto::SaveCredential(userId, credential);
        SharedPreferences::SetInt(QStringLiteral("AccountCoins"), coins);
        SharedData::UserData::Coins = coins;
    }

private slots:
    void initTestCase()
    {
        installTestEnvironment();
        Crypto::SetSecretStore(&m_secrets);
        platform::Analytics::setInstance(&m_analytics);
        Service<PageSelector>::install(&m_pages);
        Service<LocalizedTexts>::install(&m_texts);
    }

    void init()
    {
        useShortTimings();
        Timings &t = Timings::current();
        t.socketConnectTimeoutMs = 300;
        t.httpOverallTimeoutMs = 400;
        t.httpIoTimeoutMs = 400;
        t.clientInfoRetryMs = 60000;
        TransportDriver::resetLinkState();
        m_dir = std::make_unique<QTemporaryDir>();
        SharedData::DataDirectoryOverride = m_dir->path();
        installSharedDataSources();
        SharedData::SetAppData();
        environment() = NetEnvironment {};
        m_points.clear();
        m_pages.pages.clear();
        m_listener
            = AccountManager::AddOnPointsChangeListener([this](int oldT, int newT, int oldC, int newC) {
                  m_points << QStringLiteral("%1,%2,%3,%4").arg(oldT).arg(newT).arg(oldC).arg(newC);
              });
    }

    void cleanup() { AccountManager::RemoveOnPointsChangeListener(m_listener); }

    void cleanupTestCase()
    {
        platform::Analytics::setInstance(nullptr);
        Crypto::SetSecretStore(nullptr);
        SharedData::DataDirectoryOverride.clear();
    }

    // reply: what the HTTP API sends back to the request ("" for nothing at all); counted: whether
    // the HTTP link's failure is counted (an answer that is not an envelope is not a link failure).
    void failedHttpLeavesTheAccountAsItWas_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("counted");
        const QByteArray envelope = R"({"response":100,"account":{"coins":999,"tickets":9}})";
        QTest::newRow("500 with an envelope in the body")
            << "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope
            << 1;
        QTest::newRow("502 from a proxy")
            << QByteArray("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n") << 1;
        const QByteArray page = "<!DOCTYPE html><html><body><h1>Maintenance</h1></body></html>";
        QTest::newRow("200 with a page of HTML")
            << "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page
            << 0;
        QTest::newRow("no answer at all") << QByteArray() << 1;
        QTest::newRow("the body stalls half way")
            << "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(envelope.size()) + "\r\n\r\n" + envelope.left(10)
            << 1;
    }
    void failedHttpLeavesTheAccountAsItWas()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, counted);
        FakeServer http([&](FakeConnection &c) {
            if (!c.readHttpRequest())
                return;
            if (!reply.isEmpty())
                c.write(reply);
            c.waitForPeerClose(5000);
        });
        environment().serverPort = FakeServer::closedPort();
        environment().serverLink = QStringLiteral("http://127.0.0.1:%1/v1/").arg(http.port());
        signIn(11, QStringLiteral("c-11"), 250);

        QCoro::waitFor(AccountManager::RefreshAccountInfo());

        QCOMPARE(http.accepted(), 1);
        QCOMPARE(AccountManager::GetCoins(), 250);
        QCOMPARE(SharedData::UserData::Coins, 250);
        QCOMPARE(m_points, QStringList());
        QVERIFY(AccountManager::IsLoggedIn());
        QCOMPARE(m_pages.pages, QStringList());
        QCOMPARE(TransportDriver::socketTimeouts.load(), 1);
        QCOMPARE(TransportDriver::httpTimeouts.load(), counted);
    }

    // The game port refuses connections, or takes none at all (the connect waits for its
    // timeout); the real server's HTTP API answers.
    void unreachableGameServerFallsBackToHttp_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("game port refuses") << true;
        QTest::newRow("game port never answers") << false;
    }
    void unreachableGameServerFallsBackToHttp()
    {
        QFETCH(bool, refused);
        ServerFixture server;
        QVERIFY(server.start());
        const Account guest = server.guest();
        QVERIFY(guest.id != 0);
        const int coins = server.state(guest).coins;
        std::optional<UnansweredServer> unanswered;
        if (!refused)
            unanswered.emplace();
        environment().serverPort = refused ? FakeServer::closedPort() : unanswered->port();
        environment().serverLink = QStringLiteral("http://127.0.0.1:%1/v1/").arg(server.server.httpPort());
        signIn(guest.id, guest.credential, coins + 1);

        for (int i = 0; i < 8; ++i)
            QCoro::waitFor(AccountManager::RefreshAccountInfo());

        QCOMPARE(m_points.size(), 8);
        QVERIFY2(m_points.first().endsWith(QStringLiteral(",%1,%2").arg(coins + 1).arg(coins)),
            qPrintable(m_points.first()));
        QCOMPARE(AccountManager::GetCoins(), coins);
        QVERIFY(AccountManager::IsLoggedIn());
        // Six socket failures, then straight to HTTP.
        QCOMPARE(TransportDriver::socketTimeouts.load(), 6);
        QCOMPARE(TransportDriver::DEFAULT_LINK.load(), TransportDriver::LINK_HTTP);
        QCOMPARE(TransportDriver::httpTimeouts.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFaultsHttp)
#include "tst_faults_http.moc"
