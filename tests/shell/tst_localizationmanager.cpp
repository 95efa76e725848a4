/*
 * Checks the text table behind LocalizationManager: its answers before a load, which codes select
 * English or Persian, and how texts, digits, signed numbers and floats read in each. The table is
 * static and shared by the whole process, so each test after the first loads the language it
 * needs. Qt Test runs the slots in declaration order, so a slot that loads a language must stay
 * below beforeFirstLoad.
 */
#include "shell/localization/LocalizationManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace lumeno;
using L = LocalizationManager;

namespace {

QString fa(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// True at the first letter of Arabic script, in which Persian is written. Persian digits are not
// letters, so a text of digits and signs alone gives false, as does an empty one.
bool hasArabicLetter(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Arabic && c.isLetter())
            return true;
    }
    return false;
}

} // namespace

class TestLocalizationManager : public QObject
{
    Q_OBJECT

private slots:
    void beforeFirstLoad()
    {
        // Must run first: nothing has been loaded in this process yet.
        QVERIFY(!L::GetIsReady());
        // An unknown text reads as three dots and an unknown float piece as one. With no table
        // loaded every key is unknown, so the single digit of 7 gives three dots as well.
        QCOMPARE(L::GetLocalizedValue(QStringLiteral("Yes")), QStringLiteral("..."));
        QCOMPARE(L::GetLocalizedFloadValue(QStringLiteral("1")), QStringLiteral("."));
        QCOMPARE(L::GetLocalizedNumber(7), QStringLiteral("..."));
    }

    void languageCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("yes");
        QTest::newRow("EN") << "EN"
                            << "EN"
                            << "Yes";
        QTest::newRow("FA") << "FA"
                            << "FA" << fa("بله");
        // Only the exact upper-case EN selects English. The other codes tried here fall back to
        // Persian, and LoadedLanguage then reports FA, not the code that was passed.
        QTest::newRow("lower-case en is not English") << "en"
                                                      << "FA" << fa("بله");
        QTest::newRow("fa") << "fa"
                            << "FA" << fa("بله");
        QTest::newRow("empty") << ""
                               << "FA" << fa("بله");
        QTest::newRow("other") << "DE"
                               << "FA" << fa("بله");
    }
    void languageCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, language);
        QFETCH(QString, yes);
        L::LoadLocalizedText(code);
        QVERIFY(L::GetIsReady());
        QCOMPARE(L::LoadedLanguage(), language);
        QCOMPARE(L::GetLocalizedValue(QStringLiteral("Yes")), yes);
        QCOMPARE(L::GetLocalizedValue(QStringLiteral("NoSuchKey")), QStringLiteral("..."));
        QCOMPARE(L::GetLocalizedValue(QStringLiteral("yes")), QStringLiteral("..."));
        QCOMPARE(L::GetLocalizedFloadValue(QStringLiteral("NoSuchKey")), QStringLiteral("."));
    }

    void secondLoadStartsEmpty()
    {
        L::LoadLocalizedText(QStringLiteral("FA"));
        const QStringList persian = L::LoadedKeys();
        L::LoadLocalizedText(QStringLiteral("EN"));
        // Had the second load appended to the first, this list would be longer than the saved
        // Persian one. Equality also shows that both languages carry the same keys in the same
        // order; the set below shows that no key is repeated.
        QCOMPARE(L::LoadedKeys(), persian);
        QCOMPARE(L::LoadedKeys().size(), QSet<QString>(persian.begin(), persian.end()).size());
        QCOMPARE(L::GetLocalizedValue(QStringLiteral("3")), QStringLiteral("3"));
        QCOMPARE(L::GetLocalizedValue(L::Keys::Ok), QStringLiteral("Ok"));
        QVERIFY(L::StorageForm(L::Keys::Ok).isEmpty());
    }

    // Both tables: the ten digits first, then exactly the keys of LocalizationKeys in order, and
    // a real text for each (Persian texts written in Persian).
    void tables_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("zero");
        QTest::newRow("EN") << "EN"
                            << "0";
        QTest::newRow("FA") << "FA" << fa("۰");
    }
    void tables()
    {
        QFETCH(QString, code);
        QFETCH(QString, zero);
        L::LoadLocalizedText(code);
        QStringList expected;
        for (int d = 0; d < 10; ++d)
            expected << QString::number(d);
        for (const QLatin1String key : L::Keys::All)
            expected << QString(key);
        QCOMPARE(L::LoadedKeys(), expected);
        // The digits follow one another in Unicode, so digit d is the code of zero plus d: in
        // Persian, U+06F0 + 7 is U+06F7, the digit ۷.
        for (int d = 0; d < 10; ++d)
            QCOMPARE(L::GetLocalizedValue(QString::number(d)), QString(QChar(zero[0].unicode() + d)));
        for (const QLatin1String key : L::Keys::All) {
            const QString text = L::GetLocalizedValue(key);
            // This key's text must be empty in both languages, so it leaves the loop before the
            // checks below, which would fail on it.
            if (key == L::Keys::hintHeaderScore) {
                QVERIFY(text.isEmpty());
                continue;
            }
            // Trimming makes a text of blanks alone count as missing. The key serves as the
            // message because the loop would not otherwise tell which text failed.
            QVERIFY2(!text.trimmed().isEmpty(), key.data());
            if (code == QLatin1String("FA")) {
                QVERIFY2(hasArabicLetter(text), key.data());
                QVERIFY2(!L::StorageForm(key).isEmpty(), key.data());
            }
        }
    }

    void texts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("EN no connection")
            << "EN"
            << "NoConnectionPleaseTryAgain" << QString::fromUtf8("No connection… Please try again later");
        QTest::newRow("FA no connection") << "FA"
                                          << "NoConnectionPleaseTryAgain" << fa("نت قطعه… دوباره امتحان کن.");
        QTest::newRow("EN line break") << "EN"
                                       << "YouWillLoseIfYouLeave"
                                       << "If you leave now\nyou will lose your score.";
        QTest::newRow("FA line break")
            << "FA"
            << "YouHaveNotEnoughCoin"
            << fa("دیگه فنجون برای ورود به بازی نداری!\nصبر کن تا فنجون هات شارژ بشه یا الان بریم فروشگاه با "
                  "سکه هات فنجون بخر.");
        // The blanks around the word are part of the text; a load that trimmed its values would
        // fail here.
        QTest::newRow("EN minute keeps its blanks") << "EN"
                                                    << "minute"
                                                    << " Minute ";
        QTest::newRow("FA second keeps its blanks") << "FA"
                                                    << "second" << fa(" ثانیه ");
        // The lookup takes no amount, so $0 comes back as it stands in both languages.
        QTest::newRow("EN placeholder") << "EN"
                                        << "YouWonCoin"
                                        << "You Won $0 Coins!";
        QTest::newRow("FA placeholder") << "FA"
                                        << "YouWonCoin" << fa("$0 سکه بردی!");
        QTest::newRow("EN copy of the warning text") << "EN"
                                                     << "UserWasTurnedToGhost"
                                                     << "Warning was successfully sent.";
        QTest::newRow("FA language name") << "FA"
                                          << "EN" << fa("انگلیسی");
        QTest::newRow("EN coins without conversion") << "EN"
                                                     << "CoinWithoutFaCanvert"
                                                     << "Coins";
    }
    void texts()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, text);
        L::LoadLocalizedText(code);
        QCOMPARE(L::GetLocalizedValue(key), text);
    }

    void persianForms_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("form");
        QTest::newRow("plain") << "YOUR_TURN"
                               << "plain";
        QTest::newRow("plain rules") << "HintQw"
                                     << "plain";
        QTest::newRow("one string") << "ClaimPrize"
                                    << "shaped";
        QTest::newRow("line by line") << "Yes"
                                      << "shaped-lines";
        QTest::newRow("month") << "Esfand"
                               << "shaped-lines";
    }
    // Compares only the name of the form. Yes is filed as shaped-lines, yet languageCodes reads it
    // back in ordinary letters, so the form does not show in what GetLocalizedValue returns.
    void persianForms()
    {
        QFETCH(QString, key);
        QFETCH(QString, form);
        L::LoadLocalizedText(QStringLiteral("FA"));
        QCOMPARE(L::StorageForm(key), form);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("signedText");
        QTest::newRow("EN 0") << "EN" << 0 << "0"
                              << "0";
        QTest::newRow("FA 0") << "FA" << 0 << fa("۰") << fa("۰");
        QTest::newRow("FA 2048") << "FA" << 2048 << fa("۲۰۴۸") << fa("+۲۰۴۸");
        QTest::newRow("EN 7") << "EN" << 7 << "7"
                              << "+7";
        // The plain form shows no minus: three dots stand in its place, the same answer an unknown
        // key gets. Only the signed form tells that the number is negative; it also puts a plus
        // before positive numbers and nothing before zero.
        QTest::newRow("FA -12") << "FA" << -12 << fa("...۱۲") << fa("-۱۲");
        // 2147483648 is one above the largest int, so negating this value as an int before taking
        // its digits would overflow.
        QTest::newRow("EN smallest int") << "EN" << std::numeric_limits<int>::min() << "...2147483648"
                                         << "-2147483648";
    }
    void numbers()
    {
        QFETCH(QString, code);
        QFETCH(int, n);
        QFETCH(QString, plain);
        QFETCH(QString, signedText);
        L::LoadLocalizedText(code);
        QCOMPARE(L::GetLocalizedNumber(n), plain);
        QCOMPARE(L::GetLocalizedSignedNumber(n), signedText);
    }

    void floats_data()
    {
        QTest::addColumn<QString>("code");
        // QTest checks each value against its column's type, so the rows need the f suffix; a
        // double literal would stop the test.
        QTest::addColumn<float>("f");
        QTest::addColumn<QString>("text");
        QTest::newRow("FA 12.25") << "FA" << 12.25f << fa("۱۲.۲۵");
        QTest::newRow("EN 12.25") << "EN" << 12.25f << "12.25";
        QTest::newRow("FA 1.5") << "FA" << 1.5f << fa("۱.۵");
        QTest::newRow("EN 0") << "EN" << 0.0f << "0";
        QTest::newRow("FA 0") << "FA" << 0.0f << fa("۰");
        // Widened to double, 1.1f is about 1.10000002384, and formatting that with double
        // precision would print the stray digits. The expected text is the shortest one that still
        // names the float.
        QTest::newRow("float digits, not double digits") << "EN" << 1.1f << "1.1";
    }
    void floats()
    {
        QFETCH(QString, code);
        QFETCH(float, f);
        QFETCH(QString, text);
        L::LoadLocalizedText(code);
        QCOMPARE(L::GetLocalizedNumber(f), text);
    }
};

// The moc file has to be included below because the Q_OBJECT class is defined in this .cpp and not
// in a header.
QTEST_MAIN(TestLocalizationManager)
#include "tst_localizationmanager.moc"
