// The app from a first start, offscreen, with the reference server inside it.

#include "AppDriver.h"

#include <QImage>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void firstStartShowsTheSplash()
    {
        AppDriver app;
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(app.waitForPage(QStringLiteral("splash_screen")), qPrintable(app.log()));
        const QImage shot(app.screenshot(QStringLiteral("startup-splash")));
        QCOMPARE(shot.size(), QSize(360, 640));
        app.quit();
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_e2e_startup.moc"
