#pragma once
// Small helpers shared by many pages: placeholder filling of localized texts, short forms of
// names and numbers, count-down texts, Persian calendar names and dates, animated numbers and
// bars, integer parsing that never throws, and file and MD5 helpers. The file and digest helpers
// are safe on any thread; everything else belongs to the main thread.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumeno {

class TextValueLerp;
class ValueLerp;

class Utilities
{
public:
    // Replaces "$i" (i in ASCII digits, or in the digits of the current language) by values[i].
    // Values are inserted unchanged: a value that itself contains "$1" is not filled again.
    static QString Fulfill(const QString &message, const QStringList &values);
    static QString Fulfill(const QString &message, const QString &value);
    // The localized text of `key` with "$0" filled by `value`.
    static QString LocalizedFulfill(const QString &key, const QString &value);

    // `text` when it is shorter than `length` UTF-16 code units, otherwise its first seven units
    // followed by "...".
    static QString SummarizeTheText(const QString &text, int length);
    // Three significant digits with a unit letter (1.23K, 99.9K, 123M), or the number with
    // thousands separators below 1,000. ASCII digits.
    static QString SummarizeTheNumber(qint64 n);

    // Count-down to `finishEpochMs` from the clock's now: "<days> <DaysLeft>" from one day on,
    // otherwise hh:mm:ss, all in localized digits. A finishing time already past reads 00:00:00.
    static QString GetFormattedTime(qint64 finishEpochMs);

    // Localized name of month 1..12 of the Persian calendar; empty for any other number.
    static QString GetIranianMonthName(int month);
    // Solar Hijri date of a moment given as milliseconds after 1970-01-01, taken as UTC:
    // "<year> <month name> <day>", year and day in ASCII digits.
    static QString GetIranianDate(qint64 epochMs);

    // A numeric character in the Unicode sense for every character (Persian digits count); true
    // for the empty text.
    static bool IsNumeric(const QString &text);

    // The whole file, or no value when it does not exist or cannot be read.
    static std::optional<QByteArray> ReadFileBytes(const QString &path);
    // Writes base/folder/name.
    static bool WriteFileBytes(
        const QString &base, const QString &folder, const QString &name, const QByteArray &bytes);
    // Creates `dir` when missing and replaces dir/name as a whole. `name` must be a plain file
    // name: separators, "." and ".." are refused.
    static bool WriteFileBytes(const QString &dir, const QString &name, const QByteArray &bytes);
    // MD5 digest (16 bytes) of the file, or no value when it cannot be read.
    static std::optional<QByteArray> GetMd5Hash(const QString &path);
    static std::optional<QByteArray> GetMd5Hash(const QByteArray &bytes);

    class Lerp
    {
    public:
        // Starts counting the number shown from `from` to `to` over two seconds of frame time;
        // the returned object belongs to `owner` (the page) and its `text` feeds the view.
        static TextValueLerp *LerpTextValue(QObject *owner, int from, int to, bool isSigned);
        // The same for a bar; the bar binds the returned object's `value`.
        static ValueLerp *LerpSliderValue(QObject *owner, int from, int to);

        // from + (to - from) * (3t² - 2t³), t clamped to 0..1.
        static double SmoothStep(double from, double to, double t);
    };

    class Numbers
    {
    public:
        // A decimal 32-bit integer (surrounding blanks and a sign allowed); 0, with a console
        // line, for anything else: empty text, letters, non-ASCII digits, out of range.
        static int ParseNumber(const QString &text);
    };
};

} // namespace lumeno
