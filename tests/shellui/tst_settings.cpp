// The settings page (what it shows when it opens, what saving stores, the restart through the
// splash page, the reset button) and the about page's links.

#include "support/ShellUiFakes.h"

#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "shell/settings/AboutUsEventManager.h"
#include "shell/settings/SettingEventManager.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QtTest>

using namespace lumeno;
using namespace lumeno::test;
using S = SharedResources;
using L = LocalizationManager;

// Drives the settings and about page controllers without any QML: tests set fields and call
// methods as a view would, then read the outcome from shared state and from the fakes in env. A
// fresh environment with the settings page current is built before each data row and removed after
// it. Table-driven cases pair a _data function with the slot of the same name. Some effects, such
// as the page change after save, arrive only with the next step, so the order of step calls and
// checks matters.
class TestSettings : public QObject
{
    Q_OBJECT

    ShellUiEnvironment env;
    // Languages passed to load since init, in call order.
    QStringList reloads;
    // Takes the place of the text loader: it records the language asked for and loads nothing. It
    // keeps its own pointer to the list because a nested struct has no implicit access to the
    // outer object's members.
    struct Reloader : LocalizedTexts
    {
        QStringList *reloads;
        explicit Reloader(QStringList *r)
            : reloads(r)
        {
        }
        void load(const QString &language) override { *reloads << language; }
    } reloader { &reloads };

private slots:
    void init()
    {
        env.setUp();
        reloads.clear();
        Service<LocalizedTexts>::install(&reloader);
        S::OnPageSelected(Config::PAGE_SETTINGS);
        step();
    }
    void cleanup()
    {
        // The recorder is withdrawn before the environment goes down, so nothing that runs during
        // tearDown can reach it.
        Service<LocalizedTexts>::install(nullptr);
        env.tearDown();
    }

    void opensWithTheCurrentSettings_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("music");
        QTest::newRow("English, all on") << "EN" << 1 << true << true;
        QTest::newRow("Persian, music off") << "FA" << 0 << true << false;
        // DE matches neither entry, so the index is 0, which is also the Persian position: after a
        // step FA is expected true and EN false.
        QTest::newRow("unknown language keeps the list") << "DE" << 0 << false << false;
    }

    void opensWithTheCurrentSettings()
    {
        QFETCH(QString, language);
        QFETCH(int, index);
        QFETCH(bool, sound);
        QFETCH(bool, music);
        SharedData::UserData::Language = language;
        SharedData::CanPlaySound = sound;
        SharedData::CanPlayMusic = music;
        SettingEventManager page;
        page.start();
        QCOMPARE(page.languageIndex(), index);
        QCOMPARE(page.toggleSound, sound);
        QCOMPARE(page.toggleMusic, music);
        // The list order fixes what an index means: 0 is FA and 1 is EN. It is read before the
        // first step, so start alone has to fill it.
        QCOMPARE(page.languageOptions(),
            (QStringList { L::GetLocalizedValue(L::Keys::FA), L::GetLocalizedValue(L::Keys::EN) }));
        step();
        QCOMPARE(page.FA, index == 0);
        QCOMPARE(page.EN, index == 1);
    }

    void saveStoresAndRestarts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("music");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<QString>("language");
        QTest::newRow("nothing changed") << 1 << true << true << true << "EN";
        QTest::newRow("to Persian") << 0 << true << true << true << "FA";
        QTest::newRow("sound and music off") << 1 << false << false << false << "EN";
    }

    void saveStoresAndRestarts()
    {
        QFETCH(int, index);
        QFETCH(bool, sound);
        QFETCH(bool, music);
        QFETCH(bool, notify);
        QFETCH(QString, language);
        SharedData::UserData::Language = "EN";
        SettingEventManager page;
        page.start();
        page.setLanguageIndex(index);
        page.toggleSound = sound;
        page.toggleMusic = music;
        page.toggleOnlineFriend = notify;
        page.toggleAcceptFreind = notify;
        page.toggleNewFriendRequest = notify;
        step();
        // Drops the cues logged while the page was opened and set up, so the checks below cover
        // save alone.
        env.cues.log.clear();

        page.save();
        QCOMPARE(env.account.language, language);
        QCOMPARE(SharedData::UserData::Language, language);
        // One load is expected even when the language stays EN; a second load, or none, fails the
        // comparison.
        QCOMPARE(reloads, QStringList { language });
        // On is stored as 1 and off as 2, so a key that was not written, read as 0, fails in both
        // cases.
        QCOMPARE(env.account.prefs.value("canPlaySound"), sound ? 1 : 2);
        QCOMPARE(env.account.prefs.value("canPlayMusic"), music ? 1 : 2);
        // These keys store off as 0, so the fallback is -1 to tell a stored off from a missing
        // key.
        for (const QString &tag : { Config::TAG_FRIENDSHIP_FRIEND_BECAME_ONLINE,
                 Config::TAG_FRIENDSHIP_ACCEPTED_YOUR_FRIENDSHIP, Config::TAG_FRIENDSHIP_NEW_FRIEND_REQUEST })
            QCOMPARE(env.account.prefs.value(tag, -1), notify ? 1 : 0);
        // Music off stops the main-menu music at once.
        QCOMPARE(env.cues.count("stop menuMusic"), music ? 0 : 1);
        QVERIFY(env.cues.log.contains("play tab"));

        // save only asks for the splash page; the settings page stays current until the next step.
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_SETTINGS);
        step();
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_SPLASH_SCREEN);
    }

    void optionTextsFollowTheTableEveryFrame()
    {
        SettingEventManager page;
        page.start();
        // Language names in both interfaces, never the codes.
        QCOMPARE(page.languageOptions(), (QStringList { "Persian", "English" }));
        // The table changes while the page is open, and the next step has to refresh the options
        // without another start.
        L::LoadLocalizedText("FA");
        step();
        QCOMPARE(page.languageOptions(),
            (QStringList { L::GetLocalizedValue(L::Keys::FA), L::GetLocalizedValue(L::Keys::EN) }));
        // Guards the table itself: if its Persian text were the English name or the bare code, the
        // comparison above would still pass.
        QVERIFY(page.languageOptions().first() != QString("Persian"));
        QVERIFY(page.languageOptions().first() != QString("FA"));
    }

    void resetOnlyInDevelopmentBuilds_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::newRow("release") << false;
        QTest::newRow("development") << true;
    }

    void resetOnlyInDevelopmentBuilds()
    {
        QFETCH(bool, debug);
        SharedData::Debug = debug;
        // Gives prefs an entry, so an empty map afterwards proves a wipe and a filled one proves
        // that nothing was removed.
        env.account.prefs["RulesAgree"] = 1;
        SettingEventManager page;
        page.start();
        QCOMPARE(page.resetVisible(), debug);
        // Called even when the button is hidden, because the method itself has to refuse outside
        // development: deletions stays 0 and the page does not change.
        page.resetApplication();
        step();
        QCOMPARE(env.account.deletions, debug ? 1 : 0);
        QCOMPARE(env.account.prefs.isEmpty(), debug);
        QCOMPARE(S::CURRENT_PAGE, debug ? Config::PAGE_SPLASH_SCREEN : Config::PAGE_SETTINGS);
    }

    void backGoesToTheMainMenu()
    {
        SettingEventManager page;
        page.start();
        page.backButton();
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_MAIN_MENU);
        QCOMPARE(env.cues.count("play tab"), 1);
    }

    void aboutLinks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("url");
        QTest::newRow("photos") << "openInstagram"
                                << "EN" << Config::INSTAGRAM_INTENT_URI;
        QTest::newRow("messages") << "openTelegram"
                                  << "FA" << Config::TELEGRAM_INTENT_URI;
        QTest::newRow("web, English") << "openWebsite"
                                      << "EN" << Config::WEBSITE_INTENT_URI + "en";
        QTest::newRow("web, Persian") << "openWebsite"
                                      << "FA" << Config::WEBSITE_INTENT_URI + "fa";
    }

    void aboutLinks()
    {
        QFETCH(QString, button);
        QFETCH(QString, language);
        QFETCH(QString, url);
        SharedData::UserData::Language = language;
        AboutUsEventManager page;
        QCOMPARE(page.textAboutUs(), L::GetLocalizedValue(L::Keys::textAboutUs));
        // invokeMethod returns false when no invokable method has this name, so a misspelt row
        // fails here and not as a missing link.
        QVERIFY(QMetaObject::invokeMethod(&page, button.toLatin1().constData()));
        QCOMPARE(env.links.opened, QStringList { url });
        QCOMPARE(env.cues.count("play tab"), 1);
    }

    void aboutShowsTheVersion_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << "EN"
                                 << "Version 1.4.20";
        QTest::newRow("Persian digits") << "FA" << QString::fromUtf8("نسخهٔ ۱.۴.۲۰");
    }
    void aboutShowsTheVersion()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        const QString before = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("1.4.20"));
        L::LoadLocalizedText(language);
        AboutUsEventManager page;
        // The page takes its text while it is constructed, so the table and the version can be put
        // back before the comparison. A failed QCOMPARE returns at once and would otherwise leave
        // both changed for later tests.
        L::LoadLocalizedText(QStringLiteral("EN"));
        QCoreApplication::setApplicationVersion(before);
        QCOMPARE(page.versionText(), text);
    }

    void aboutBackGoesToTheMainMenu()
    {
        S::OnPageSelected(Config::PAGE_ABOUT_US);
        AboutUsEventManager page;
        page.backButton();
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_MAIN_MENU);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
