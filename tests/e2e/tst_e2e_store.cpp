// The store and the lotteries page against the server inside the app, in English and then in
// Persian: cups bought with coins, the in-house video watched for coins (or, where it cannot
// play, the interface put back), and the running lottery with its countdown and prizes.

#include "AppDriver.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <functional>

class TestStoreEndToEnd : public QObject
{
    Q_OBJECT

    static bool eventually(const std::function<bool()> &condition, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (condition())
                return true;
            QTest::qWait(100);
        }
        return condition();
    }

    static QJsonObject find(AppDriver &app, const QString &name)
    {
        return app.send({ { "cmd", "find" }, { "name", name } });
    }
    static QString text(AppDriver &app, const QString &name)
    {
        return find(app, name).value("text").toString();
    }
    static bool visible(AppDriver &app, const QString &name)
    {
        return find(app, name).value("visible").toBool();
    }

    static bool toPersian(AppDriver &app)
    {
        // Through the main menu, as a player would: a page without a tab of its own leaves the
        // bar's tabs as the page before it set them.
        QTest::qWait(400);
        return app.click(QStringLiteral("Lumeno")) && app.waitForPage(QStringLiteral("main_menu"))
            && app.switchToPersian();
    }

    static bool openStore(AppDriver &app)
    {
        QTest::qWait(400); // the menu's fade-in ends
        return app.click(QStringLiteral("Store")) && app.waitForPage(QStringLiteral("store"))
            && app.waitForVisible(QStringLiteral("product-1"));
    }

    static bool openLotteries(AppDriver &app)
    {
        app.send({ { "cmd", "open" }, { "page", "lotteries" } });
        return app.waitForPage(QStringLiteral("lotteries"))
            && eventually([&] { return !text(app, QStringLiteral("Countdown")).isEmpty(); });
    }

private slots:
    void storeAndLotteries()
    {
        AppDriver app;
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(app.signInAsGuest(), qPrintable(app.log()));

        // Cups for coins: 3 cups for 30 coins, after the confirmation.
        QVERIFY2(openStore(app), qPrintable(app.log()));
        QTest::qWait(600);
        app.screenshot(QStringLiteral("store-en"));
        QCOMPARE(text(app, QStringLiteral("product-0/Item Price")), QStringLiteral("Free"));
        QCOMPARE(text(app, QStringLiteral("product-1/Item Title")), QStringLiteral("3 Coffee"));
        QCOMPARE(text(app, QStringLiteral("coins")), QStringLiteral("100"));
        QCOMPARE(text(app, QStringLiteral("tickets")), QStringLiteral("5"));
        QVERIFY(app.click(QStringLiteral("product-1")));
        QVERIFY(app.waitForVisible(QStringLiteral("YesOrNoDialog/Confirm")));
        app.screenshot(QStringLiteral("store-confirm-en"));
        QVERIFY(app.click(QStringLiteral("YesOrNoDialog/Confirm")));
        QVERIFY(eventually([&] { return app.texts().contains(QStringLiteral("You Received 3 Coffee")); }));
        QVERIFY(eventually([&] { return text(app, QStringLiteral("tickets")) == QLatin1String("8"); }));
        QVERIFY(eventually([&] { return text(app, QStringLiteral("coins")) == QLatin1String("70"); }));
        app.screenshot(QStringLiteral("store-bought-en"));

        // The in-house video: the page, header and bar make way for it and come back after.
        QVERIFY(app.click(QStringLiteral("product-0")));
        QVERIFY2(
            eventually([&] { return visible(app, QStringLiteral("VideoLayer")); }), qPrintable(app.log()));
        const bool played = eventually([&] { return !visible(app, QStringLiteral("BottomBar")); }, 5000);
        if (played)
            app.screenshot(QStringLiteral("store-video-en"));
        QVERIFY(eventually([&] { return !visible(app, QStringLiteral("VideoLayer")); }, 15000));
        QVERIFY(eventually([&] { return visible(app, QStringLiteral("BottomBar")); }));
        QVERIFY(visible(app, QStringLiteral("Canvas")));
        if (played) {
            // Watched to the end: the server credits the reward and the account is refreshed.
            QVERIFY(eventually([&] { return text(app, QStringLiteral("coins")) == QLatin1String("80"); }));
        }
        app.screenshot(QStringLiteral("store-after-video-en"));

        // The running lottery of a fresh server: five prizes not drawn yet, and no lotteries of
        // the player's own so far.
        QVERIFY2(openLotteries(app), qPrintable(app.log()));
        QCOMPARE(text(app, QStringLiteral("Prize Rows/0/Title")), QStringLiteral("Wireless headphones"));
        QCOMPARE(text(app, QStringLiteral("Prize Rows/4/Winner")), QStringLiteral("  ???  "));
        QVERIFY(eventually([&] { return visible(app, QStringLiteral("emptyView")); }));
        QVERIFY(text(app, QStringLiteral("Countdown")).contains(QLatin1Char(':')));
        QTest::qWait(600); // the fade ends
        app.screenshot(QStringLiteral("lotteries-en"));

        // Persian.
        QVERIFY2(toPersian(app), qPrintable(app.log()));
        QVERIFY2(openStore(app), qPrintable(app.log()));
        QTest::qWait(600);
        QCOMPARE(text(app, QStringLiteral("product-0/Item Price")), QStringLiteral("رایگان"));
        app.screenshot(QStringLiteral("store-fa"));
        QVERIFY2(openLotteries(app), qPrintable(app.log()));
        QVERIFY(text(app, QStringLiteral("Countdown")).contains(QStringLiteral("۰")));
        QTest::qWait(600);
        app.screenshot(QStringLiteral("lotteries-fa"));
        app.quit();
    }
};

QTEST_MAIN(TestStoreEndToEnd)
#include "tst_e2e_store.moc"
