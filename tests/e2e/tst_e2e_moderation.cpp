// A moderator against the server inside the app: the player named with --local-moderator opens
// another player's card from a match, sees the moderation buttons and warns them, in English and
// then in Persian.

#include "AppDriver.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <functional>

namespace {
// The one tag is used three ways: given to --local-moderator, typed into the profile form, and
// compared with a card's tag to tell the moderator's own card from the other player's. The three
// must stay equal.
const QString kModerator = QStringLiteral("Mod2026");
}

// Each helper stops at its first failing step and returns false, so the slot can report the app's
// log. They depend on order: becomeModerator needs a fresh guest start, otherCardInMatch ends with
// the other player's card open, warn presses a button on that card, and leaveMatch expects the
// card still open and ends on the main menu.
class TestModerationEndToEnd : public QObject
{
    Q_OBJECT

    // Opens the one-field window from `field`, types `value` and saves it.
    static bool enter(AppDriver &app, const QString &field, const QString &value)
    {
        if (!app.click(field) || !app.waitForVisible(QStringLiteral("DialogSubmitInfo/InputField Info")))
            return false;
        app.send({ { "cmd", "type" }, { "name", "DialogSubmitInfo/InputField Info" }, { "text", value } });
        // The window must be gone before returning, since callers click the next field or button
        // on the page straight away.
        return app.click(QStringLiteral("DialogSubmitInfo/Button Save"))
            && AppDriver::eventually([&] { return !app.visible(QStringLiteral("DialogSubmitInfo")); });
    }

    // A guest who takes the moderator's gamer tag.
    static bool becomeModerator(AppDriver &app)
    {
        // The && chain keeps the order: a button is clicked only after the wait for it has
        // succeeded.
        if (!(app.waitForVisible(QStringLiteral("YesOrNoDialog/Confirm"))
                && app.click(QStringLiteral("YesOrNoDialog/Confirm"))
                && app.waitForVisible(QStringLiteral("DialogAuthentication/Button Start"))
                && app.click(QStringLiteral("DialogAuthentication/Button Start"))
                && app.waitForPage(QStringLiteral("main_menu"))))
            return false;
        QTest::qWait(400);
        if (!app.click(QStringLiteral("Profile")) || !app.waitForPage(QStringLiteral("profile"))
            || !app.waitForVisible(QStringLiteral("ProfilePage/GamerTag")))
            return false;
        // Save comes last in the chain, so the form is submitted only when every field was
        // entered. Both password fields get the same text.
        if (!enter(app, QStringLiteral("GamerTagField"), kModerator)
            || !enter(app, QStringLiteral("PasswordField"), QStringLiteral("secret12"))
            || !enter(app, QStringLiteral("ConfirmPasswordField"), QStringLiteral("secret12"))
            || !enter(app, QStringLiteral("AgeField"), QStringLiteral("31"))
            || !app.click(QStringLiteral("Male")) || !app.click(QStringLiteral("ProfilePage/Button Save")))
            return false;
        return AppDriver::eventually([&] { return app.visible(QStringLiteral("Completed View")); });
    }

    // Starts a Dots and Boxes match and opens the other player's card from the game's plates.
    static bool otherCardInMatch(AppDriver &app)
    {
        QTest::qWait(400);
        // Skipped when the app is already on the main menu, as after the restart; from any other
        // page the "Lumeno" tab leads there first.
        if (app.page() != QLatin1String("main_menu")
            && (!app.click(QStringLiteral("Lumeno")) || !app.waitForPage(QStringLiteral("main_menu"))))
            return false;
        QTest::qWait(400);
        if (!app.enterMatch(QStringLiteral("DotsAndBoxes"), QStringLiteral("playground_dots_and_boxes"),
                QStringLiteral("backGroundWoodRight"), AppDriver::Rules::IfShown))
            return false;
        // Which plate is the moderator's is not assumed. If the right one shows Mod2026, its card
        // is closed and the left one opened; if it shows another tag, the loop ends there with
        // that card open.
        for (const char *plate : { "backGroundWoodRight", "backGroundWoodLeft" }) {
            app.click(QLatin1String(plate));
            // An empty tag or "..." means the player's data has not arrived. Without this wait,
            // "..." would differ from Mod2026 and pass for the other player.
            if (!app.waitForVisible(QStringLiteral("ProfileDialog")) || !AppDriver::eventually([&] {
                    const QString tag = app.text(QStringLiteral("ProfileDialog/GamerTag"));
                    return !tag.isEmpty() && tag != QLatin1String("...");
                }))
                return false;
            if (app.text(QStringLiteral("ProfileDialog/GamerTag")) != kModerator)
                return true;
            app.click(QStringLiteral("ProfileDialog/Button Back"));
            if (!AppDriver::eventually([&] { return !app.visible(QStringLiteral("ProfileDialog")); }))
                return false;
        }
        return false;
    }

    // Warn, confirmed, and the toast that follows.
    static bool warn(AppDriver &app, const QString &toast)
    {
        // The toast text comes from the caller because it depends on the language the app is in.
        return app.click(QStringLiteral("ProfileDialog/Button Warn"))
            && app.waitForVisible(QStringLiteral("YesOrNoDialog/Confirm"))
            && app.click(QStringLiteral("YesOrNoDialog/Confirm"))
            && AppDriver::eventually([&] { return app.texts().contains(toast); });
    }

    static bool leaveMatch(AppDriver &app)
    {
        // The first back key closes the card; the match is left only by a later step.
        app.send({ { "cmd", "key" }, { "key", "back" } });
        if (!AppDriver::eventually([&] { return !app.visible(QStringLiteral("ProfileDialog")); }))
            return false;
        // If the quit dialog is not up within a second, the comma expression sends another back
        // key, drops its reply and waits three seconds more. When neither wait finds the dialog
        // nothing is clicked, and reaching the main menu alone decides the result.
        if (app.waitForVisible(QStringLiteral("DialogQuitGame/Confirm"), 1000)
            || (app.send({ { "cmd", "key" }, { "key", "back" } }),
                app.waitForVisible(QStringLiteral("DialogQuitGame/Confirm"), 3000)))
            app.click(QStringLiteral("DialogQuitGame/Confirm"));
        return app.waitForPage(QStringLiteral("main_menu"), 15000);
    }

private slots:
    void moderatorWarnsAPlayer()
    {
        const QStringList asModerator { QStringLiteral("--local-moderator"), kModerator };
        AppDriver app;
        QVERIFY2(app.start(asModerator), qPrintable(app.log()));
        QVERIFY2(becomeModerator(app), qPrintable(app.log()));
        // The permissions come with the sign-in: the next start signs in as the moderator.
        app.quit();
        QVERIFY2(app.start(asModerator), qPrintable(app.log()));
        // No sign-in helper runs here: the account kept from the first start must lead to the main
        // menu by itself.
        QVERIFY2(app.waitForPage(QStringLiteral("main_menu"), 20000), qPrintable(app.log()));

        QVERIFY2(otherCardInMatch(app), qPrintable(app.log()));
        QVERIFY(app.visible(QStringLiteral("ProfileDialog/Button Warn")));
        QVERIFY(app.visible(QStringLiteral("ProfileDialog/Button Mute")));
        QVERIFY(!app.visible(QStringLiteral("ProfileDialog/Button Kick"))); // for admins only
        QCOMPARE(app.text(QStringLiteral("ProfileDialog/Button Warn")), QStringLiteral("Warn"));
        app.screenshot(QStringLiteral("card-moderator-en"));
        QVERIFY2(warn(app, QStringLiteral("Warning was successfully sent.")), qPrintable(app.log()));
        QVERIFY2(leaveMatch(app), qPrintable(app.log()));

        // Persian: every label of the card in Persian, the toast too.
        QVERIFY2(app.switchToPersian(), qPrintable(app.log()));
        QVERIFY2(otherCardInMatch(app), qPrintable(app.log()));
        QVERIFY(app.visible(QStringLiteral("ProfileDialog/Button Warn")));
        QCOMPARE(app.text(QStringLiteral("ProfileDialog/Button Warn")), QStringLiteral("اخطار"));
        // The label holds a zero-width non-joiner (U+200C) between its two parts. The comparison
        // is exact, so a plain space or nothing in its place would fail.
        QCOMPARE(app.text(QStringLiteral("ProfileDialog/Button Mute")), QStringLiteral("بی\u200cصدا"));
        QCOMPARE(app.text(QStringLiteral("ProfileDialog/Add Friend")), QStringLiteral("دوستش شو"));
        QCOMPARE(app.text(QStringLiteral("ProfileDialog/Block Friend")), QStringLiteral("بلاک"));
        QTest::qWait(300);
        app.screenshot(QStringLiteral("card-moderator-fa"));
        QVERIFY2(warn(app, QStringLiteral("اخطار با موفقیت ارسال شد.")), qPrintable(app.log()));
        QVERIFY2(leaveMatch(app), qPrintable(app.log()));
        app.quit();
    }
};

QTEST_MAIN(TestModerationEndToEnd)
#include "tst_e2e_moderation.moc"
