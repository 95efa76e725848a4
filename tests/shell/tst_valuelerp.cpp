/*
 * Checks the number animations by stepping the shared frame clock by hand, so results depend on
 * summed frame time and not on real time. Each test hangs a lerp on a page object, steps
 * quarter-second frames and compares the value or text at chosen moments. The page owns the lerp,
 * so the end of a test also ends its animation. The loaded language is shared state, which is why
 * the test that switches it loads English again at its end.
 */
#include "protocol/FrameClock.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/TextValueLerp.h"
#include "shell/utilities/Utilities.h"

#include <QSignalSpy>
#include <QTest>

using namespace lumeno;

namespace {

void frames(int count, double dt)
{
    for (int i = 0; i < count; ++i)
        FrameClock::instance().step(dt);
}

} // namespace

class TestValueLerp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LocalizationManager::LoadLocalizedText(QStringLiteral("EN")); }

    // Equal ends leave nothing to animate: one text is shown, and the lerp finishes within 0.75 s
    // instead of the usual two seconds.
    void zeroToZeroShowsOnceAndStops()
    {
        QObject page;
        auto *lerp = new TextValueLerp(&page);
        // Both spies are connected before start(), so that signals sent from inside it are counted
        // too.
        QSignalSpy texts(lerp, &TextValueLerp::textChanged);
        QSignalSpy finished(lerp, &ValueLerp::finished);
        lerp->start(0, 0);
        QCOMPARE(lerp->text(), QStringLiteral("0"));
        frames(3, 0.25);
        QCOMPARE(texts.count(), 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!lerp->running());
    }

    // Endpoints on a stepped clock: the start value at once, the smooth step's middle at one
    // second, the end value at two seconds, then it stops.
    void endpoints_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("isSigned");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("beforeEnd");
        QTest::addColumn<QString>("last");
        // Values are cut toward zero, not rounded. At 1.75 s t is 0.875 and the smooth step gives
        // 0.957, so this row stands at 19.57 and shows 19.
        QTest::newRow("10 to 20") << "EN" << 10 << 20 << false << "10"
                                  << "15"
                                  << "19"
                                  << "20";
        QTest::newRow("down 20 to 10") << "EN" << 20 << 10 << false << "20"
                                       << "15"
                                       << "10"
                                       << "10";
        QTest::newRow("signed through zero") << "EN" << -4 << 6 << true << "-4"
                                             << "+1"
                                             << "+5"
                                             << "+6";
        // At 1.75 s the value is 3 - 4 * 0.957 = -0.83, which is cut to a 0 without a sign.
        QTest::newRow("to -1 is still shown") << "EN" << 3 << -1 << true << "+3"
                                              << "+1"
                                              << "0"
                                              << "-1";
        QTest::newRow("Persian digits")
            << "FA" << 100 << 300 << false << QString::fromUtf8("۱۰۰") << QString::fromUtf8("۲۰۰")
            << QString::fromUtf8("۲۹۱") << QString::fromUtf8("۳۰۰");
    }
    void endpoints()
    {
        QFETCH(QString, code);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, isSigned);
        QFETCH(QString, first);
        QFETCH(QString, middle);
        QFETCH(QString, beforeEnd);
        QFETCH(QString, last);
        LocalizationManager::LoadLocalizedText(code);
        QObject page;
        TextValueLerp *lerp = Utilities::Lerp::LerpTextValue(&page, from, to, isSigned);
        QCOMPARE(lerp->text(), first);
        frames(4, 0.25);
        QCOMPARE(lerp->text(), middle);
        frames(3, 0.25);
        QCOMPARE(lerp->text(), beforeEnd);
        frames(1, 0.25);
        QCOMPARE(lerp->text(), last);
        QCOMPARE(lerp->value(), to);
        // The end value shows at two seconds; running() is only checked one frame later.
        frames(1, 0.25);
        QVERIFY(!lerp->running());
        LocalizationManager::LoadLocalizedText(QStringLiteral("EN"));
    }

    void sliderReachesTargetAndRestarts()
    {
        QObject page;
        ValueLerp *bar = Utilities::Lerp::LerpSliderValue(&page, 0, 100);
        QCOMPARE(bar->value(), 0);
        // Half a second of two is t = 0.25, and 3 * 0.0625 - 2 * 0.015625 = 0.156, which puts the
        // bar at 15 of 100.
        frames(2, 0.25);
        QCOMPARE(bar->value(), 15); // smooth step at t = 0.25
        // A new target takes over from where the bar is.
        bar->start(bar->value(), 40);
        frames(8, 0.25);
        QCOMPARE(bar->value(), 40);
        frames(1, 0.25);
        QVERIFY(!bar->running());
    }

    void pageGoneStopsTheAnimation()
    {
        auto *page = new QObject;
        QPointer<ValueLerp> bar = Utilities::Lerp::LerpSliderValue(page, 0, 100);
        // Deleting the parent deletes the lerp and so clears the QPointer. The frames stepped
        // afterwards would reach a dead object if the clock still held it.
        delete page;
        QVERIFY(bar.isNull());
        frames(2, 0.25);
    }
};

QTEST_MAIN(TestValueLerp)
#include "tst_valuelerp.moc"
