// The own profile and the player card against the server inside the app: a guest completes the
// profile (gamer tag, password, age and gender), changes the bio, and opens the own player card
// from the lobby's seat; then the profile page and the card once more in Persian.

#include "AppDriver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QtTest>

#include <functional>

class TestProfileEndToEnd : public QObject
{
    Q_OBJECT

    // Opens the one-field window from `field`, types `value` and saves it.
    static bool enter(AppDriver &app, const QString &field, const QString &value)
    {
        if (!app.click(field) || !app.waitForVisible(QStringLiteral("DialogSubmitInfo/InputField Info")))
            return false;
        app.send({ { "cmd", "type" }, { "name", "DialogSubmitInfo/InputField Info" }, { "text", value } });
        return app.click(QStringLiteral("DialogSubmitInfo/Button Save"))
            && AppDriver::eventually([&] { return !app.visible(QStringLiteral("DialogSubmitInfo")); });
    }

    static bool openProfile(AppDriver &app)
    {
        QTest::qWait(400); // the page's fade-in ends
        return app.click(QStringLiteral("Profile")) && app.waitForPage(QStringLiteral("profile"))
            && app.waitForVisible(QStringLiteral("ProfilePage/GamerTag"));
    }

    // Starts a Dots and Boxes match and opens the own card from the lobby's first seat.
    static bool ownCardFromLobby(AppDriver &app)
    {
        QTest::qWait(400);
        if (!app.click(QStringLiteral("Lumeno")) || !app.waitForPage(QStringLiteral("main_menu")))
            return false;
        QTest::qWait(400);
        return app.enterLobby(QStringLiteral("DotsAndBoxes"), AppDriver::Rules::IfShown)
            && app.waitForVisible(QStringLiteral("GridList/0")) && app.click(QStringLiteral("GridList/0"))
            && app.waitForVisible(QStringLiteral("ProfileDialog")) && AppDriver::eventually([&] {
                   return app.text(QStringLiteral("ProfileDialog/GamerTag")) != QLatin1String("...");
               });
    }

    // Leaves the card and the match: the back key closes the card, then the pipeline.
    static bool leaveMatch(AppDriver &app)
    {
        app.send({ { "cmd", "key" }, { "key", "back" } });
        if (!AppDriver::eventually([&] { return !app.visible(QStringLiteral("ProfileDialog")); }))
            return false;
        if (app.page() == QLatin1String("matchmaking")) {
            app.send({ { "cmd", "key" }, { "key", "back" } });
        } else if (app.waitForVisible(QStringLiteral("DialogQuitGame/Confirm"), 1000)
            || (app.send({ { "cmd", "key" }, { "key", "back" } }),
                app.waitForVisible(QStringLiteral("DialogQuitGame/Confirm"), 3000))) {
            app.click(QStringLiteral("DialogQuitGame/Confirm"));
        }
        return app.waitForPage(QStringLiteral("main_menu"), 15000);
    }

private slots:
    void profileAndCard()
    {
        AppDriver app;
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(app.signInAsGuest(), qPrintable(app.log()));

        // The bottom bar's "Profile" tab shows the completion form of a guest.
        QVERIFY2(openProfile(app), qPrintable(app.log()));
        QVERIFY(app.visible(QStringLiteral("Completion Form")));
        QVERIFY(!app.texts().contains(QStringLiteral("Coming soon!")));
        QTest::qWait(300);
        app.screenshot(QStringLiteral("profile-guest-en"));

        // A tag too short is refused before anything is sent.
        QVERIFY(enter(app, QStringLiteral("GamerTagField"), QStringLiteral("abc")));
        QVERIFY(app.click(QStringLiteral("ProfilePage/Button Save")));
        QVERIFY(AppDriver::eventually(
            [&] { return app.texts().contains(QStringLiteral("UserName you wrote is too short!")); }));

        // A password typed and abandoned (back key) does not wait in the next field.
        QVERIFY(app.click(QStringLiteral("PasswordField")));
        QVERIFY(app.waitForVisible(QStringLiteral("DialogSubmitInfo/InputField Info")));
        app.send({ { "cmd", "type" }, { "name", "DialogSubmitInfo/InputField Info" }, { "text", "hunter22" } });
        app.send({ { "cmd", "key" }, { "key", "back" } });
        QVERIFY(AppDriver::eventually([&] { return !app.visible(QStringLiteral("DialogSubmitInfo")); }));
        QVERIFY(app.click(QStringLiteral("GamerTagField")));
        QVERIFY(app.waitForVisible(QStringLiteral("DialogSubmitInfo/InputField Info")));
        QCOMPARE(app.text(QStringLiteral("DialogSubmitInfo/InputField Info")), QString());
        QVERIFY(app.click(QStringLiteral("DialogSubmitInfo/Button Close")));
        QVERIFY(AppDriver::eventually([&] { return !app.visible(QStringLiteral("DialogSubmitInfo")); }));

        QVERIFY(enter(app, QStringLiteral("GamerTagField"), QStringLiteral("Sara2026")));
        QVERIFY(enter(app, QStringLiteral("PasswordField"), QStringLiteral("secret12")));
        QVERIFY(enter(app, QStringLiteral("ConfirmPasswordField"), QStringLiteral("secret12")));
        QVERIFY(enter(app, QStringLiteral("AgeField"), QStringLiteral("27")));
        QVERIFY(app.click(QStringLiteral("Female")));
        QCOMPARE(app.text(QStringLiteral("AgeField/Text")), QStringLiteral("27"));
        app.screenshot(QStringLiteral("profile-form-filled-en"));
        QVERIFY(app.click(QStringLiteral("ProfilePage/Button Save")));
        QVERIFY2(AppDriver::eventually([&] { return app.visible(QStringLiteral("Completed View")); }),
            qPrintable(app.log()));
        QCOMPARE(app.text(QStringLiteral("ProfilePage/GamerTag")), QStringLiteral("Sara2026"));
        QVERIFY(!app.visible(QStringLiteral("ProfilePage/Button Save")));
        QCOMPARE(app.text(QStringLiteral("Bio/Text")), QStringLiteral("Write something about yourself"));

        // A new bio is saved and shown.
        QVERIFY(enter(app, QStringLiteral("Bio"), QStringLiteral("Dots and boxes every day")));
        QVERIFY(AppDriver::eventually([&] {
            return app.text(QStringLiteral("Bio/Text")) == QLatin1String("Dots and boxes every day");
        }));
        QVERIFY(AppDriver::eventually(
            [&] { return app.texts().contains(QStringLiteral("Your changes were saved successfully!")); }));
        // The phone number typed with its leading zero.
        QVERIFY(enter(app, QStringLiteral("Phone Number"), QStringLiteral("09121234567")));
        QVERIFY(AppDriver::eventually(
            [&] { return app.text(QStringLiteral("Phone Number/Text")) == QLatin1String("09121234567"); }));
        app.screenshot(QStringLiteral("profile-completed-en"));

        // The password, changed twice: each time the window opens empty, and the server takes
        // exactly what was typed the second time.
        for (const char *password : { "abcdef1", "newpass22" }) {
            QVERIFY(app.click(QStringLiteral("SetPassword")));
            QVERIFY(app.waitForVisible(QStringLiteral("DialogPassword/InputField Password")));
            for (const char *field : { "InputField Password", "InputField Password Repeat" }) {
                const QString name = QStringLiteral("DialogPassword/") + QLatin1String(field);
                QCOMPARE(app.text(name), QString());
                app.send({ { "cmd", "type" }, { "name", name }, { "text", password } });
            }
            QVERIFY(app.click(QStringLiteral("DialogPassword/Button Save")));
            QVERIFY2(AppDriver::eventually([&] { return !app.visible(QStringLiteral("DialogPassword")); }),
                qPrintable(app.log()));
        }
        auto signIn = [&](const char *password) {
            const auto reply = app.request({ { "request", 1008 },
                { "account", QJsonObject { { "gamerTag", "Sara2026" }, { "password", password } } } });
            return reply ? reply->value("response").toInt() : 0;
        };
        QCOMPARE(signIn("newpass22"), 100);
        QCOMPARE(signIn("abcdef1"), -100);

        // The avatar chooser: the server's avatar pictures; a tap uploads and caches one.
        QVERIFY(app.click(QStringLiteral("openAvatarsDialog")));
        QVERIFY2(app.waitForVisible(QStringLiteral("AvatarList/avatar-1")), qPrintable(app.log()));
        QTest::qWait(300);
        app.screenshot(QStringLiteral("profile-avatars-en"));
        QVERIFY(app.click(QStringLiteral("AvatarList/avatar-1")));
        QVERIFY(AppDriver::eventually([&] { return !app.visible(QStringLiteral("OpenAvatarsDialogs")); }));
        QVERIFY(AppDriver::eventually(
            [&] { return QFile::exists(app.dataDirectory() + QStringLiteral("/MyProfile/Avatar.jpg")); }));
        // Opened again, the chooser marks the picture worn now, and the back key closes it
        // without leaving the page.
        QTest::qWait(200);
        QVERIFY(app.click(QStringLiteral("openAvatarsDialog")));
        QVERIFY(AppDriver::eventually([&] { return app.visible(QStringLiteral("AvatarList/avatar-1/Current")); }));
        QVERIFY(!app.visible(QStringLiteral("AvatarList/avatar-0/Current")));
        app.screenshot(QStringLiteral("profile-avatars-current-en"));
        app.send({ { "cmd", "key" }, { "key", "back" } });
        QVERIFY(AppDriver::eventually([&] { return !app.visible(QStringLiteral("OpenAvatarsDialogs")); }));
        QCOMPARE(app.page(), QStringLiteral("profile"));
        QVERIFY(app.click(QStringLiteral("Tab Premium Button")));
        QVERIFY(app.waitForVisible(QStringLiteral("TryYourLuck")));
        app.screenshot(QStringLiteral("profile-premium-en"));

        // The own card from the lobby: the new tag and bio, no friendship or moderation buttons.
        QVERIFY2(ownCardFromLobby(app), qPrintable(app.log()));
        QCOMPARE(app.text(QStringLiteral("ProfileDialog/GamerTag")), QStringLiteral("Sara2026"));
        QVERIFY(AppDriver::eventually([&] {
            return app.text(QStringLiteral("ProfileDialog/Bio Text"))
                == QLatin1String("Dots and boxes every day");
        }));
        for (const char *button :
            { "Add Friend", "Remove Friend", "Block Friend", "Button Warn", "Button Kick" })
            QVERIFY2(!app.visible(QStringLiteral("ProfileDialog/") + QLatin1String(button)), button);
        QVERIFY(!app.visible(QStringLiteral("PlayerCard"))); // the small stand-in stays hidden
        QTest::qWait(400); // the lobby's fade ends
        app.screenshot(QStringLiteral("card-own-en"));

        // The other player's card from the game's plates: a stranger, then a sent request.
        app.send({ { "cmd", "key" }, { "key", "back" } });
        QVERIFY(AppDriver::eventually([&] { return !app.visible(QStringLiteral("ProfileDialog")); }));
        QVERIFY2(app.waitForPage(QStringLiteral("playground_dots_and_boxes"), 20000), qPrintable(app.log()));
        QVERIFY(app.waitForVisible(QStringLiteral("backGroundWoodRight")));
        QTest::qWait(400);
        bool other = false;
        for (const char *plate : { "backGroundWoodRight", "backGroundWoodLeft" }) {
            app.click(QLatin1String(plate));
            QVERIFY(app.waitForVisible(QStringLiteral("ProfileDialog")));
            QVERIFY(AppDriver::eventually(
                [&] { return app.text(QStringLiteral("ProfileDialog/GamerTag")) != QLatin1String("..."); }));
            if (app.text(QStringLiteral("ProfileDialog/GamerTag")) != QLatin1String("Sara2026")) {
                other = true;
                break;
            }
            app.click(QStringLiteral("ProfileDialog/Button Back"));
            QVERIFY(AppDriver::eventually([&] { return !app.visible(QStringLiteral("ProfileDialog")); }));
        }
        QVERIFY(other);
        QVERIFY(app.visible(QStringLiteral("ProfileDialog/Add Friend")));
        QVERIFY(app.visible(QStringLiteral("ProfileDialog/Block Friend")));
        QVERIFY(!app.visible(QStringLiteral("ProfileDialog/Button Warn")));
        app.screenshot(QStringLiteral("card-other-en"));
        QVERIFY(app.click(QStringLiteral("ProfileDialog/Add Friend")));
        QVERIFY(AppDriver::eventually(
            [&] { return app.texts().contains(QStringLiteral("Friend request sent!")); }));
        QVERIFY(AppDriver::eventually(
            [&] { return app.visible(QStringLiteral("ProfileDialog/Remove Friend")); }));
        QVERIFY(!app.visible(QStringLiteral("ProfileDialog/Add Friend")));
        QVERIFY(app.visible(QStringLiteral("ProfileDialog/FriendStatus")));
        app.screenshot(QStringLiteral("card-request-sent-en"));
        QVERIFY2(leaveMatch(app), qPrintable(app.log()));

        // Persian.
        QVERIFY2(app.switchToPersian(), qPrintable(app.log()));
        QVERIFY2(openProfile(app), qPrintable(app.log()));
        QVERIFY(app.visible(QStringLiteral("Completed View")));
        // Read again from the server, the number still reads as it was typed.
        QTest::qWait(500);
        QCOMPARE(app.text(QStringLiteral("Phone Number/Text")), QStringLiteral("09121234567"));
        app.screenshot(QStringLiteral("profile-completed-fa"));
        QVERIFY2(ownCardFromLobby(app), qPrintable(app.log()));
        QVERIFY(app.text(QStringLiteral("ProfileDialog/Text Level")).contains(QStringLiteral("سطح")));
        QTest::qWait(400); // the lobby's fade ends
        app.screenshot(QStringLiteral("card-own-fa"));
        QVERIFY2(leaveMatch(app), qPrintable(app.log()));
        app.quit();
    }
};

QTEST_MAIN(TestProfileEndToEnd)
#include "tst_e2e_profile.moc"
