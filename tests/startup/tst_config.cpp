// Build configuration: the market table and the cache directories.

#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QtTest>

#include <stdexcept>

using namespace lumeno;

// Checks that choosing a build configuration fills Config's static market fields, and that a bad
// name changes none of the fields checked. Config is global to the process, so the tests share it:
// SetBuildConfiguration writes the fields, the test compares them, and cleanup puts the default
// build back. The last two tests read the cache directories and the fragment list, which they
// expect regardless of market.
class TestConfig : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row. Without it, the version 12
    // set by markets would still be there when unknownMarket expects GooglePlay and 10.
    void cleanup() { Config::SetBuildConfiguration(QStringLiteral("GooglePlay"), 10); }

    void defaultBuild()
    {
        Config::Prepare();
        QCOMPARE(Config::MARKET_NAME, QStringLiteral("GooglePlay"));
        QCOMPARE(Config::APP_VERSION, 10);
        QCOMPARE(Config::DEFAULT_LANGUAGE_CODE, QStringLiteral("EN"));
        QCOMPARE(Config::MARKET_INTENT_URI_PAGE, QStringLiteral("market://details?id="));
    }

    void markets_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("intentPage");
        QTest::newRow("GooglePlay") << "GooglePlay" << "EN" << "market://details?id=";
        QTest::newRow("CafeBazaar") << "CafeBazaar" << "FA" << "bazaar://details?id=";
        QTest::newRow("Myket") << "Myket" << "FA" << "myket://details?id=";
        QTest::newRow("IranApps") << "IranApps" << "FA" << "iranapps://app/";
        // Both store-less rows expect the intent page to equal this constant, read while the table
        // is built, before markets changes the configuration.
        QTest::newRow("AppStore") << "AppStore" << "EN" << Config::APP_STORE_PAGE;
        QTest::newRow("Web") << "Web" << "EN" << Config::APP_STORE_PAGE;
    }
    void markets()
    {
        QFETCH(QString, config);
        QFETCH(QString, language);
        QFETCH(QString, intentPage);
        Config::SetBuildConfiguration(config, 12);
        QCOMPARE(Config::MARKET_NAME, config);
        QCOMPARE(Config::DEFAULT_LANGUAGE_CODE, language);
        QCOMPARE(Config::MARKET_INTENT_URI_PAGE, intentPage);
        QCOMPARE(Config::APP_VERSION, 12);
    }

    void unknownMarket_data()
    {
        QTest::addColumn<QString>("config");
        QTest::newRow("lower case") << "web";
        QTest::newRow("unknown") << "Steam";
        QTest::newRow("empty") << "";
    }
    void unknownMarket()
    {
        QFETCH(QString, config);
        try {
            // Version 11 differs from the 10 in force, so a version stored before the name was
            // rejected would show up below.
            Config::SetBuildConfiguration(config, 11);
            QFAIL("no error raised");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Undefined build config"));
        }
        QCOMPARE(Config::MARKET_NAME, QStringLiteral("GooglePlay"));
        QCOMPARE(Config::APP_VERSION, 10);
    }

    void directoriesFollowTheDataDirectory()
    {
        SharedData::ApplicationPersistentDataPath = QStringLiteral("/data/one");
        QCOMPARE(Config::Directories::ASSETS().Path(), QStringLiteral("/data/one/Assets/"));
        // Moving the root between the two reads shows that directory paths are not fixed at
        // start-up.
        SharedData::ApplicationPersistentDataPath = QStringLiteral("/data/two");
        QCOMPARE(Config::Directories::AVATARS().Path(), QStringLiteral("/data/two/Avatars/"));
    }

    void gameFragmentsInOrder()
    {
        // List comparison covers length and order, so adding, dropping or moving a fragment fails
        // here.
        QCOMPARE(Config::GAME_FRAGMENTS,
                 QStringList({"matchmaking", "playground_dots_and_boxes", "connect_four", "playground_tap_fast",
                              "playground_mensch", "playground_battle_brains", "playground_quiz_wars",
                              "playground_word_eater", "winners"}));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
