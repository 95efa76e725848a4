// The rewarded-video waterfall on this platform.

#include "platform/RewardedVideo.h"

#include <QtTest>

using namespace lumeno::platform;
using Result = RewardedVideoProvider::Result;

// Drives the providers directly and catches what they pass to their callbacks in std::optional
// variables, so an answer that has not come is distinct from a negative one. Those variables are
// read straight after the call, with no event loop run in between, so load and show must answer
// before they return. The internal provider is one shared instance, and what a test sets on it
// stays there until it is cleared.
class TestRewardedVideo : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each data row as well as after each plain test. The player set
    // further down captures a local of its test by reference, so leaving it in the shared instance
    // would leave a dangling reference behind.
    void cleanup()
    {
        InternalVideoProvider::instance().setLink({});
        InternalVideoProvider::instance().setPlayer({});
    }

    void waterfallOrder()
    {
        QStringList keys;
        for (RewardedVideoProvider *p : RewardedVideoProvider::all())
            keys << p->key();
        QCOMPARE(keys, QStringList({ "AdMob", "Tapsell", "Internal" }));
        QVERIFY(!RewardedVideoProvider::byKey(QStringLiteral("Other")));
    }

    void networksFailAtLoadAtOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("AdMob") << "AdMob";
        QTest::newRow("Tapsell") << "Tapsell";
    }
    void networksFailAtLoadAtOnce()
    {
        QFETCH(QString, key);
        std::optional<bool> loaded;
        RewardedVideoProvider::byKey(key)->load([&](bool ok) { loaded = ok; });
        QCOMPARE(loaded, std::optional<bool>(false)); // no waiting: the waterfall moves on
    }

    void internalNeedsALinkAndAPlayer_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("player");
        QTest::addColumn<bool>("loads");
        QTest::newRow("nothing") << "" << false << false;
        QTest::newRow("link only") << "http://127.0.0.1/v.mp4" << false << false;
        QTest::newRow("player only") << "" << true << false;
        QTest::newRow("both") << "http://127.0.0.1/v.mp4" << true << true;
    }
    void internalNeedsALinkAndAPlayer()
    {
        QFETCH(QString, link);
        QFETCH(bool, player);
        QFETCH(bool, loads);
        auto &internal = InternalVideoProvider::instance();
        internal.setLink(link);
        QString played;
        if (player)
            internal.setPlayer([&](const QString &url, RewardedVideoProvider::Finished done) {
                played = url;
                done(Result::Completed);
            });
        std::optional<bool> loaded;
        internal.load([&](bool ok) { loaded = ok; });
        QCOMPARE(*loaded, loads);
        std::optional<Result> result;
        // Called even where load reported false: the result must then be Failed. In the "player
        // only" row a call to the player would report Completed instead.
        internal.show([&](Result r) { result = r; });
        QCOMPARE(*result, loads ? Result::Completed : Result::Failed);
        QCOMPARE(played, loads ? link : QString());
    }
};

QTEST_GUILESS_MAIN(TestRewardedVideo)
#include "tst_rewardedvideo.moc"
