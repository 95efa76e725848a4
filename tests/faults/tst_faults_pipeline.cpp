// A pipeline peer that misbehaves after a match has started: the server closes in the middle of
// a frame, falls silent, sends a prefix above the bound, a body that is not JSON or a null for
// an integer. Whatever the fault, the player ends on the main menu, hears of it once, the
// account is refreshed once, the message that came before the fault was not lost, and no reader
// is left behind.

#include "FakeServer.h"
#include "NetTestSupport.h"
#include "RouterFakes.h"

#include "net/DataTransportDriver.h"
#include "protocol/Dispatcher.h"
#include "protocol/Frame.h"
#include "protocol/FrameClock.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"

#include <QtTest>

using namespace lumeno;
using namespace lumeno::test;

namespace {

QByteArray framed(const QByteArray &body)
{
    return frame::encode(body);
}

const QByteArray kPlaying = framed(R"({"state":3})");

// Ten prefix bytes holding the digit values of n, most significant first.
QByteArray prefixOf(quint64 n)
{
    const auto p = frame::encodePrefix(n);
    return QByteArray(p.data(), frame::kPrefixSize);
}

} // namespace

class TestFaultsPipeline : public QObject
{
    Q_OBJECT

    std::optional<RouterFakes> m_fakes;
    QStringList m_calls;
    QStringList m_pages;
    QMetaObject::Connection m_pageSpy;

    int count(const QString &call) const { return int(m_calls.count(call)); }

private slots:
    void initTestCase() { installTestEnvironment(); }

    void init()
    {
        useShortTimings();
        SharedResources::resetForTests();
        SharedResources *shell = SharedResources::instance();
        DataTransportDriver::SetMainMessageListener(shell);
        DataTransportDriver::SetMainConnectionStateListener(shell);
        m_fakes.emplace();
        m_calls.clear();
        m_pages.clear();
        m_fakes->toast
            = [this](const QString &m, double s) { m_calls << QStringLiteral("toast %1 %2").arg(m).arg(s); };
        m_fakes->refresh = [this]() -> QCoro::Task<> {
            m_calls << QStringLiteral("refresh");
            co_return;
        };
        SharedResources::OnPageSelected(QStringLiteral("main_menu"));
        m_pageSpy = connect(shell, &SharedResources::pageSelected, this,
            [this](const QString &, const QString &to) { m_pages << to; });
    }

    void cleanup()
    {
        disconnect(m_pageSpy);
        DataTransportDriver::SetMainConnectionStateListener(nullptr);
        DataTransportDriver::Disconnect();
        QVERIFY(waitUntil([] { return DataTransportDriver::RunningReaders() == 0; }));
        stepFramesUntil([] { return !Dispatcher::HasPending(); });
        DataTransportDriver::SetMainMessageListener(nullptr);
        m_fakes.reset();
    }

    // script: the bytes the server writes at once after the handshake (a match that has started,
    // then the fault); queued: the whole frames among them; hangUp: the server closes right after
    // them, otherwise it keeps the connection open; silenceMs: the client's silence bound; page:
    // where the player ends; told: whether the loss is worth a word to the player.
    void faultEndsTheMatchOnce_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("queued");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<int>("silenceMs");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("told");
        const QString menu = QStringLiteral("main_menu");

        QTest::newRow("closed after four prefix bytes")
            << kPlaying + QByteArray(4, '\0') << 1 << true << 20000 << menu << true;
        QTest::newRow("closed in the middle of a body")
            << kPlaying + prefixOf(100) + QByteArray(30, 'x') << 1 << true << 20000 << menu << true;
        QTest::newRow("silent for the silence bound") << kPlaying << 1 << false << 300 << menu << true;
        QTest::newRow("prefix one above the bound")
            << kPlaying + prefixOf(frame::kMaxBody + 1) << 1 << false << 20000 << menu << true;
        QTest::newRow("prefix far above the bound, body following") << kPlaying + prefixOf(9999999999ull)
                + QByteArray(64, '{') << 1 << false << 20000 << menu << true;
        QTest::newRow("body that is not JSON")
            << kPlaying + framed(R"({"state":)") << 2 << false << 20000 << menu << true;
        QTest::newRow("null for an integer field")
            << kPlaying + framed(R"({"state":null})") << 2 << false << 20000 << menu << true;
        QTest::newRow("the result and the close in one breath")
            << kPlaying + framed(R"({"request":2001,"gameSettings":{"winner":0,"givenScore":3}})")
                + framed(R"({"state":4})")
            << 3 << true << 20000 << menu << false;
        QTest::newRow("a good message after an undecodable one")
            << kPlaying + framed(R"({"state":null})") + framed(R"({"state":203})") << 3 << false << 20000
            << menu << true;
        QTest::newRow("the result after an undecodable one")
            << kPlaying + framed(R"({"toast":5})") + framed(R"({"state":4})") << 3 << false << 20000 << menu
            << true;
    }
    void faultEndsTheMatchOnce()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, queued);
        QFETCH(bool, hangUp);
        QFETCH(int, silenceMs);
        QFETCH(QString, page);
        QFETCH(bool, told);
        Timings::current().pipelineSilenceMs = silenceMs;

        std::atomic<bool> handshaken { false };
        std::atomic<bool> go { false };
        FakeServer server([&](FakeConnection &c) {
            if (!c.readFrame())
                return;
            handshaken.store(true);
            if (!waitUntil([&] { return go.load(); }))
                return;
            c.write(script);
            if (!hangUp)
                c.waitForPeerClose(30000);
        });
        environment().serverPort = server.port();
        DataClass handshake;
        handshake.request = 1009;
        handshake.subRequest = 1007;
        DataTransportDriver::SetupNetwork(handshake);
        QVERIFY(stepFramesUntil([&] { return handshaken.load() && DataTransportDriver::IsConnected(); }));
        QVERIFY(stepFramesUntil([] { return !Dispatcher::HasPending(); }));
        go.store(true);

        // Everything the reader makes of the script is in before the next frame runs, as when
        // the fault lands between two frames on a phone.
        const bool readerEnds = hangUp || silenceMs < 1000 || queued == 1;
        QVERIFY(waitUntil(
            [&] {
                return DataTransportDriver::PendingMessageCount() == queued
                    && (!readerEnds || Dispatcher::HasPending());
            },
            silenceMs + 5000));

        QVERIFY(stepFramesUntil([&] { return count(QStringLiteral("refresh")) > 0; }));
        QVERIFY(waitUntil([] { return DataTransportDriver::RunningReaders() == 0; }));
        for (int i = 0; i < 10; ++i)
            FrameClock::instance().step(1.0 / 60);

        const QString toast = QStringLiteral("toast %1 3")
                                  .arg(LocalizationManager::GetLocalizedValue(
                                      LocalizationManager::Keys::NoConnectionPleaseTryAgain));
        QCOMPARE(m_pages.value(0), QStringLiteral("playground_dots_and_boxes"));
        QCOMPARE(SharedResources::CURRENT_PAGE, page);
        QCOMPARE(count(toast), told ? 1 : 0);
        QCOMPARE(count(QStringLiteral("refresh")), 1);
        QVERIFY(!DataTransportDriver::IsConnected());
        QCOMPARE(DataTransportDriver::PendingMessageCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFaultsPipeline)
#include "tst_faults_pipeline.moc"
