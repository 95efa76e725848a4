/*
 * Checks the helpers of Utilities against tables of inputs and expected results: placeholder
 * filling, shortened texts and numbers, countdowns, Iranian dates, number parsing and file access.
 * Qt Test runs a test function once for each row its _data twin adds, and QFETCH reads the columns
 * by name. Two pieces of state outlive a single row. The loaded language is global, so tests whose
 * result depends on it load their own before calling the helper. The manual clock is installed
 * before the first test and withdrawn after the last, and the countdown test sets its time itself.
 */
#include "protocol/Clock.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/Utilities.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace lumeno;
using L = LocalizationManager;

namespace {

QString fa(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Built in UTC, so the result does not depend on the time zone of the machine: utcMs(2024, 3, 20)
// is 1'710'892'800'000 everywhere.
qint64 utcMs(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc()).toMSecsSinceEpoch();
}

} // namespace

class TestUtilities : public QObject
{
    Q_OBJECT

    ManualClock m_clock;

private slots:
    void initTestCase() { Clock::setInstance(&m_clock); }
    // The clock is a member of this object, so its address must not stay installed once the object
    // is gone.
    void cleanupTestCase() { Clock::setInstance(nullptr); }

    void fulfill_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("filled");
        QTest::newRow("FA ascii $0") << "FA" << fa("$0 سکه بردی!") << QStringList { fa("۵۰") }
                                     << fa("۵۰ سکه بردی!");
        QTest::newRow("FA persian-digit $0")
            << "FA" << fa("$۰ سکه بردی!") << QStringList { fa("۵۰") } << fa("۵۰ سکه بردی!");
        QTest::newRow("EN every occurrence") << "EN"
                                             << "$0 and $0" << QStringList { "x" } << "x and x";
        // The number picks the value, not the position in the text: $1 comes first here and still
        // takes "b".
        QTest::newRow("EN two values") << "EN"
                                       << "$1 of $0" << QStringList { "a", "b" } << "b of a";
        // A placeholder whose index has no value stays in the text as it is, rather than turning
        // into an empty string.
        QTest::newRow("EN index without value stays") << "EN"
                                                      << "$0 $1" << QStringList { "a" } << "a $1";
        QTest::newRow("EN bare dollar") << "EN"
                                        << "$ 5$" << QStringList { "a" } << "$ 5$";
        // Filling is a single pass: the "$1" that came in as the value of $0 is not looked at
        // again, so the result is "$1-b" and not "b-b".
        QTest::newRow("EN value is not filled again") << "EN"
                                                      << "$0-$1" << QStringList { "$1", "b" } << "$1-b";
        QStringList eleven;
        // Makes the values "a" to "k", so index 10 is "k" and index 1 is "b".
        for (int i = 0; i < 11; ++i)
            eleven << QString(QChar('a' + i));
        QTest::newRow("EN $10 is index ten") << "EN"
                                             << "$10 $1" << eleven << "k b";
        // With two values there is no index 10, so the shorter index 1 is taken and the 0 stays as
        // text: "b" followed by "0". Together with the row above, this means the longest index
        // that has a value wins.
        QTest::newRow("EN $10 with two values") << "EN"
                                                << "$10" << QStringList { "a", "b" } << "b0";
        QTest::newRow("FA persian digit two") << "FA" << fa("$۱/$۰") << QStringList { "a", "b" } << "b/a";
        // Persian digits count as an index only while Persian is loaded; the same "$۰" is filled
        // in the second row of this table.
        QTest::newRow("EN persian digit is text") << "EN" << fa("$۰") << QStringList { "a" } << fa("$۰");
    }
    void fulfill()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QStringList, values);
        QFETCH(QString, filled);
        L::LoadLocalizedText(code);
        QCOMPARE(Utilities::Fulfill(message, values), filled);
    }

    void localizedFulfill_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("filled");
        QTest::newRow("EN") << "EN"
                            << "PowerUp"
                            << "Do you want to use this power up for 25 coins?";
        // The value goes in as passed: "25" keeps its ASCII digits in the Persian text, so a
        // caller that wants Persian digits must convert the number first.
        QTest::newRow("FA") << "FA"
                            << "buyCups" << fa("25 فنجون خریدی مبارکت باشه");
        // An unknown key yields "...", which holds no placeholder, so the value is dropped.
        QTest::newRow("missing key") << "EN"
                                     << "NoSuchKey"
                                     << "...";
    }
    void localizedFulfill()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, filled);
        L::LoadLocalizedText(code);
        QCOMPARE(Utilities::LocalizedFulfill(key, QStringLiteral("25")), filled);
    }

    // The length decides only whether to cut: a text shorter than it is kept, while one of equal
    // or greater length becomes its first seven characters plus "...". A cut text can thus end up
    // longer than it was, as with 7 of 7.
    void summarizeTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("summary");
        QTest::newRow("12 of 13 kept") << "abcdefghijkl" << 13 << "abcdefghijkl";
        QTest::newRow("13 of 13 cut") << "abcdefghijklm" << 13 << "abcdefg...";
        QTest::newRow("cut to seven whatever the length") << "abcdefghijk" << 11 << "abcdefg...";
        QTest::newRow("7 of 7 cut") << "abcdefg" << 7 << "abcdefg...";
        QTest::newRow("6 of 7 kept") << "abcdef" << 7 << "abcdef";
        QTest::newRow("empty") << "" << 8 << "";
        // The emoji takes two UTF-16 units, at indexes 6 and 7. A cut after seven units would
        // leave half of it, so the cut moves back to six.
        QTest::newRow("surrogate pair not split")
            << QString::fromUtf8("abcdef\U0001F600xyz") << 8 << "abcdef...";
    }
    void summarizeTheText()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, summary);
        QCOMPARE(Utilities::SummarizeTheText(text, length), summary);
    }

    // From 1,000 up, three significant digits are kept and the rest is cut, not rounded; zeros at
    // the end of the fraction are dropped. So 1,234 gives 1.23K, and 1,009 gives 1.00 and then 1K.
    void summarizeTheNumber_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1,000") << qint64(1'000) << "1K";
        QTest::newRow("1,234") << qint64(1'234) << "1.23K";
        QTest::newRow("1,009 cut") << qint64(1'009) << "1K";
        QTest::newRow("1,050") << qint64(1'050) << "1.05K";
        QTest::newRow("12,345") << qint64(12'345) << "12.3K";
        // Rounding would give 100K here; cutting keeps 99.9K.
        QTest::newRow("99,999 cut first") << qint64(99'999) << "99.9K";
        QTest::newRow("100,000") << qint64(100'000) << "100K";
        QTest::newRow("123,456") << qint64(123'456) << "123K";
        QTest::newRow("999,999") << qint64(999'999) << "999K";
        QTest::newRow("1,000,000") << qint64(1'000'000) << "1M";
        QTest::newRow("1,234,567") << qint64(1'234'567) << "1.23M";
        QTest::newRow("99,999,999") << qint64(99'999'999) << "99.9M";
        QTest::newRow("100,000,000") << qint64(100'000'000) << "100M";
        QTest::newRow("123,456,789") << qint64(123'456'789) << "123M";
        // M is the largest unit, so the number before it grows instead: cut to three digits this
        // is 12,300,000,000, or 12300M without separators.
        QTest::newRow("12,345,678,901") << qint64(12'345'678'901) << "12300M";
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9220000000000M";
        // Negative numbers are not shortened at all, whatever their size.
        QTest::newRow("negative kept with separators") << qint64(-1'234'567) << "-1,234,567";
    }
    void summarizeTheNumber()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(Utilities::SummarizeTheNumber(n), text);
    }

    void formattedTime_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("remainingMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << "EN" << qint64(59'000) << "00:00:59";
        QTest::newRow("59.999 s truncates") << "EN" << qint64(59'999) << "00:00:59";
        QTest::newRow("3,725 s") << "EN" << qint64(3'725'000) << "01:02:05";
        QTest::newRow("3,725 s Persian") << "FA" << qint64(3'725'000) << fa("۰۱:۰۲:۰۵");
        QTest::newRow("36,000 s") << "EN" << qint64(36'000'000) << "10:00:00";
        QTest::newRow("just under a day") << "EN" << qint64(86'399'999) << "23:59:59";
        // From 86'400'000 ms on, the text switches from hours to whole days, and the remainder is
        // dropped: three days and five seconds still give 3.
        QTest::newRow("exactly one day") << "EN" << qint64(86'400'000) << "1 Days left";
        QTest::newRow("exactly one day Persian") << "FA" << qint64(86'400'000) << fa("۱ روز مونده");
        QTest::newRow("three days and more") << "FA" << qint64(3 * 86'400'000 + 5'000) << fa("۳ روز مونده");
        // A moment that has passed shows zeros, not a negative time.
        QTest::newRow("already past") << "EN" << qint64(-5'000) << "00:00:00";
    }
    void formattedTime()
    {
        QFETCH(QString, code);
        QFETCH(qint64, remainingMs);
        QFETCH(QString, text);
        L::LoadLocalizedText(code);
        // The odd 123 ms matter: the difference must be taken in milliseconds and only then cut to
        // seconds. For 59'999 ms the target ends in 060'122, and cutting both times first would
        // give 60 s instead of 59.
        m_clock.setEpochMs(1'700'000'000'123);
        QCOMPARE(Utilities::GetFormattedTime(m_clock.epochMs() + remainingMs), text);
    }

    void monthNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("name");
        QTest::newRow("EN 1") << "EN" << 1 << "Farvardin";
        QTest::newRow("EN 12") << "EN" << 12 << "Esfand";
        QTest::newRow("FA 1") << "FA" << 1 << fa("فروردین");
        QTest::newRow("FA 8") << "FA" << 8 << fa("آبان");
        // Months count from 1, and a number outside 1 to 12 gives an empty name instead of
        // failing.
        QTest::newRow("0") << "FA" << 0 << "";
        QTest::newRow("13") << "FA" << 13 << "";
        QTest::newRow("-1") << "EN" << -1 << "";
    }
    void monthNames()
    {
        QFETCH(QString, code);
        QFETCH(int, month);
        QFETCH(QString, name);
        L::LoadLocalizedText(code);
        QCOMPARE(Utilities::GetIranianMonthName(month), name);
    }

    // Known dates: Nowruz of 1402 and 1403, the last days of a common and of a leap year, 22
    // Bahman 1357, and the epoch (11 Dey 1348).
    void iranianDate_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("Nowruz 1403") << "EN" << utcMs(2024, 3, 20) << "1403 Farvardin 1";
        // Only the month name follows the language; year and day keep ASCII digits in Persian too.
        QTest::newRow("Nowruz 1403 Persian") << "FA" << utcMs(2024, 3, 20, 12) << fa("1403 فروردین 1");
        QTest::newRow("last day of 1402") << "EN" << utcMs(2024, 3, 19) << "1402 Esfand 29";
        // At 23:30 UTC it is already 03:00 on 20 March in Tehran, so a conversion to local time
        // would give 1 Farvardin 1403.
        QTest::newRow("UTC, not Tehran time") << "EN" << utcMs(2024, 3, 19, 23, 30) << "1402 Esfand 29";
        QTest::newRow("Nowruz 1402") << "EN" << utcMs(2023, 3, 21) << "1402 Farvardin 1";
        QTest::newRow("leap day 30 Esfand 1403") << "EN" << utcMs(2025, 3, 20) << "1403 Esfand 30";
        QTest::newRow("22 Bahman 1357") << "EN" << utcMs(1979, 2, 11) << "1357 Bahman 22";
        QTest::newRow("epoch") << "EN" << qint64(0) << "1348 Dey 11";
    }
    void iranianDate()
    {
        QFETCH(QString, code);
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        L::LoadLocalizedText(code);
        QCOMPARE(Utilities::GetIranianDate(ms), text);
    }

    // Text that can't be read gives 0, so the result alone does not tell a failure from a real
    // "0". The whole text has to be a number: "12ab" gives 0 and not 12.
    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::newRow("plain") << "2048" << 2048;
        QTest::newRow("negative") << "-17" << -17;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // One more than the largest int: it gives 0 and neither wraps round nor stops at the
        // limit.
        QTest::newRow("out of range") << "2147483648" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letters") << "12ab" << 0;
        QTest::newRow("decimal point") << "1.5" << 0;
        QTest::newRow("Persian digits") << fa("۱۲۳") << 0;
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QCOMPARE(Utilities::Numbers::ParseNumber(text), n);
    }

    // This check is wider than ParseNumber(): empty text and Persian digits pass here, yet parse
    // to 0. A true result therefore does not promise a usable number.
    void isNumeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("ascii") << "0123456789" << true;
        QTest::newRow("Persian") << fa("۲۵") << true;
        QTest::newRow("Arabic-Indic") << fa("٣٤") << true;
        QTest::newRow("superscript two") << fa("²") << true;
        // This digit lies outside the basic plane and takes two UTF-16 units, so it is recognised
        // only when the pair is read as one code point.
        QTest::newRow("mathematical digit") << QString::fromUtf8("\U0001D7D9") << true;
        QTest::newRow("sign") << "-5" << false;
        QTest::newRow("blank") << "1 2" << false;
        QTest::newRow("letter") << "12a" << false;
    }
    void isNumeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(Utilities::IsNumeric(text), numeric);
    }

    void filesAndDigests()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The length is given because of the zero byte in the middle; without it the array would
        // end there and the test would miss binary content.
        const QByteArray bytes("avatar bytes\n\0tail", 18);
        // The Avatars folder does not exist in the fresh temporary directory, so the write has to
        // create it.
        QVERIFY(
            Utilities::WriteFileBytes(tmp.path(), QStringLiteral("Avatars"), QStringLiteral("7.jpg"), bytes));
        const QString path = tmp.path() + QStringLiteral("/Avatars/7.jpg");
        QCOMPARE(Utilities::ReadFileBytes(path), std::optional<QByteArray>(bytes));
        // A shorter second write replaces the file as a whole.
        QVERIFY(Utilities::WriteFileBytes(
            tmp.path() + QStringLiteral("/Avatars"), QStringLiteral("7.jpg"), "ab"));
        // Writing over the old 18 bytes without truncating would leave their tail behind "ab".
        QCOMPARE(Utilities::ReadFileBytes(path), std::optional<QByteArray>("ab"));
        // Given a path, the digest is that of the file's content; given a byte array, as below,
        // that of the bytes themselves. Both return the raw 16 bytes, not hex text.
        QCOMPARE(Utilities::GetMd5Hash(path),
            std::optional<QByteArray>(QByteArray::fromHex("187ef4436122d1cc2f40dc2b92f0eba0")));
        QCOMPARE(Utilities::GetMd5Hash(QByteArray()),
            std::optional<QByteArray>(QByteArray::fromHex("d41d8cd98f00b204e9800998ecf8427e")));

        // A missing file and a directory give nullopt, which keeps a failed read apart from an
        // empty file.
        QCOMPARE(Utilities::ReadFileBytes(tmp.path() + QStringLiteral("/missing")), std::nullopt);
        QCOMPARE(Utilities::GetMd5Hash(tmp.path() + QStringLiteral("/missing")), std::nullopt);
        QCOMPARE(Utilities::ReadFileBytes(tmp.path()), std::nullopt);
    }

    void writeRefusesPathNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "..";
        QTest::newRow("current") << ".";
        QTest::newRow("empty") << "";
        QTest::newRow("climbs out") << "../escaped";
        QTest::newRow("absolute") << "/tmp/escaped";
        QTest::newRow("backslash") << "..\\escaped";
    }
    void writeRefusesPathNames()
    {
        QFETCH(QString, name);
        QTemporaryDir tmp;
        // The target is one level below the temporary directory, so "../escaped" would land inside
        // it, where the last check looks.
        const QString dir = tmp.path() + QStringLiteral("/Assets");
        QVERIFY(!Utilities::WriteFileBytes(dir, name, "x"));
        QVERIFY(!QFile::exists(tmp.path() + QStringLiteral("/escaped")));
    }

    void writeFailsWhereNoDirectoryCanBe()
    {
        QTemporaryDir tmp;
        QVERIFY(Utilities::WriteFileBytes(tmp.path(), QStringLiteral("file"), "x"));
        // The first write made "file" a regular file, so no directory of that name can be created,
        // and the write must report failure.
        QVERIFY(
            !Utilities::WriteFileBytes(tmp.path() + QStringLiteral("/file"), QStringLiteral("inner"), "y"));
    }
};

QTEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
