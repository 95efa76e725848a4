/*
 * Fills placeholders in localized texts, formats numbers, count-downs and Persian dates, and
 * reads, hashes and writes files. The functions are static and keep no state of their own:
 * LocalizationManager supplies digits and words, Clock supplies the present moment. File failures
 * come back as an empty optional or false. The Lerp functions create animation objects and start
 * them at once, and those objects call back into SmoothStep for their curve.
 */
#include "shell/utilities/Utilities.h"

#include "protocol/Clock.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/ShellLogging.h"
#include "shell/utilities/TextValueLerp.h"
#include "shell/utilities/ValueLerp.h"

#include <QCalendar>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringView>
#include <QTimeZone>

#include <algorithm>
#include <array>

namespace lumeno {

using L = LocalizationManager;

namespace {

// Length of the placeholder index that starts at `at`, or 0. Both the ASCII and the localized
// spelling of the index count; the longest index wins, so "$10" is not read as "$1" then "0".
qsizetype matchIndex(QStringView rest, const QStringList &ascii, const QStringList &localized, int *index)
{
    qsizetype best = 0;
    for (int i = 0; i < ascii.size(); ++i) {
        for (const QString &form : { ascii[i], localized[i] }) {
            // With eleven values, "$10" first matches "1" and then the longer "10"; with ten
            // values it stays at index 1 and the 0 is left as plain text.
            if (!form.isEmpty() && form.size() > best && rest.startsWith(form)) {
                best = form.size();
                *index = i;
            }
        }
    }
    return best;
}

QString twoDigits(qint64 part)
{
    const QString digits = L::LocalizeCharacters(QString::number(part));
    // The digits are already localized here, so the padding zero is looked up by its own entry.
    return part < 10 ? L::GetLocalizedValue(QStringLiteral("0")) + digits : digits;
}

// value / unit with at most `decimals` decimals, trailing zeros dropped; exact for the
// three-digit values that SummarizeTheNumber formats.
QString scaled(qint64 value, qint64 unit, int decimals)
{
    // One step is the smallest amount shown: 1,230 with unit 1,000 and two decimals gives step 10
    // and q 123, which splits into "1" and "23".
    qint64 step = unit;
    for (int i = 0; i < decimals; ++i)
        step /= 10;
    const qint64 q = (value + step / 2) / step;
    qint64 tens = 1;
    for (int i = 0; i < decimals; ++i)
        tens *= 10;
    QString text = QString::number(q / tens);
    // Padding keeps inner zeros: 1,050 gives q 105 and the fraction "05", so the text is 1.05 and
    // not 1.5.
    QString fraction = QString::number(q % tens).rightJustified(decimals, QLatin1Char('0'));
    // With no decimals the fraction is a single "0", which is chopped here, so no point is added.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return text;
}

QString grouped(qint64 n)
{
    // Negating as unsigned gives the right magnitude even for the lowest qint64, whose positive
    // counterpart does not fit the signed type.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    QString digits = QString::number(magnitude);
    // Going from right to left keeps the remaining positions valid: 1234567 gets its commas at 4
    // and then at 1.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

int decimalDigits(qint64 n)
{
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

// Kept in calendar order, because GetIranianMonthName indexes it with month - 1.
const std::array<QLatin1String, 12> kMonthKeys {
    L::Keys::Farvardin,
    L::Keys::Ordibehesht,
    L::Keys::Khordad,
    L::Keys::Tir,
    L::Keys::Mordad,
    L::Keys::Shahrivar,
    L::Keys::Mehr,
    L::Keys::Aban,
    L::Keys::Azar,
    L::Keys::Dey,
    L::Keys::Bahman,
    L::Keys::Esfand,
};

// An embedded NUL is refused as well, since system calls would end the name there.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

QString Utilities::Fulfill(const QString &message, const QStringList &values)
{
    QStringList ascii, localized;
    for (int i = 0; i < values.size(); ++i) {
        ascii.append(QString::number(i));
        // Before a table is loaded the digits have no entries; only ASCII indexes count then.
        const QString local = L::GetIsReady() ? L::GetLocalizedNumber(i) : QString();
        // A localized spelling equal to the ASCII one is stored empty, as the ASCII form already
        // matches it. An entry is added either way, so both lists share their indexes with
        // `values`.
        localized.append(local == ascii.last() ? QString() : local);
    }
    QString out;
    out.reserve(message.size());
    for (qsizetype at = 0; at < message.size(); ++at) {
        int index = -1;
        const qsizetype length = message[at] == QLatin1Char('$')
            ? matchIndex(QStringView(message).mid(at + 1), ascii, localized, &index)
            : 0;
        // A "$" without a known index is ordinary text. Past this point matchIndex has set
        // `index`, so the lookup below stays in range.
        if (length == 0) {
            out += message[at];
            continue;
        }
        out += values[index];
        // Skips the index digits; the loop's own increment skips the "$".
        at += length;
    }
    return out;
}

QString Utilities::Fulfill(const QString &message, const QString &value)
{
    return Fulfill(message, QStringList { value });
}

QString Utilities::LocalizedFulfill(const QString &key, const QString &value)
{
    return Fulfill(L::GetLocalizedValue(key), value);
}

QString Utilities::SummarizeTheText(const QString &text, int length)
{
    if (text.size() < length)
        return text;
    qsizetype keep = 7;
    // Never leave half of a surrogate pair behind.
    if (text.size() > keep && text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep) + QStringLiteral("...");
}

QString Utilities::SummarizeTheNumber(qint64 n)
{
    // Cuts to three leading digits instead of rounding: for 99,999 p is 100 and n becomes 99,900,
    // which reads 99.9K and never jumps to 100K.
    if (n > 0) {
        qint64 p = 1;
        for (int i = 0; i < decimalDigits(n) - 3; ++i)
            p *= 10;
        n = (n / p) * p;
    }
    // There is no larger unit: 1,234,567,890 is cut to 1,230,000,000 and reads 1230M.
    if (n >= 100'000'000)
        return scaled(n, 1'000'000, 1) + QLatin1Char('M');
    if (n >= 1'000'000)
        return scaled(n, 1'000'000, 2) + QLatin1Char('M');
    if (n >= 100'000)
        return scaled(n, 1'000, 0) + QLatin1Char('K');
    if (n >= 1'000)
        return scaled(n, 1'000, 2) + QLatin1Char('K');
    // Zero and negative numbers also end here and are not shortened: -1234567 reads -1,234,567.
    return grouped(n);
}

QString Utilities::GetFormattedTime(qint64 finishEpochMs)
{
    const qint64 remaining = std::max<qint64>(0, finishEpochMs - Clock::instance().epochMs());
    const qint64 seconds = remaining / 1000;
    // Parts of a day are dropped: 90,000,000 ms, or 25 hours, counts as 1 day. Below this limit
    // the hours stay under 24, and 3,661,000 ms reads 01:01:01.
    if (remaining >= 86'400'000) {
        return L::LocalizeCharacters(QString::number(seconds / 86'400)) + QLatin1Char(' ')
            + L::GetLocalizedValue(L::Keys::DaysLeft);
    }
    const QString colon = QStringLiteral(":");
    return twoDigits(seconds / 3600) + colon + twoDigits((seconds % 3600) / 60) + colon
        + twoDigits(seconds % 60);
}

QString Utilities::GetIranianMonthName(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return L::GetLocalizedValue(kMonthKeys[month - 1]);
}

QString Utilities::GetIranianDate(qint64 epochMs)
{
    // UTC makes the resulting day independent of the time zone set on the device.
    const QDate date = QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc()).date();
    const QCalendar::YearMonthDay parts = QCalendar(QCalendar::System::Jalali).partsFromDate(date);
    if (!parts.isValid())
        return QString();
    return QStringLiteral("%1 %2 %3")
        .arg(QString::number(parts.year), GetIranianMonthName(parts.month), QString::number(parts.day));
}

bool Utilities::IsNumeric(const QString &text)
{
    // Whole code points are tested, because a digit outside the basic plane takes two UTF-16 units
    // and neither is a number by itself.
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(
        codePoints.begin(), codePoints.end(), [](uint c) { return QChar::isNumber(char32_t(c)); });
}

std::optional<QByteArray> Utilities::ReadFileBytes(const QString &path)
{
    QFile file(path);
    // A file that does not exist gives no value without a log line from here; the failures below
    // write one.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcShell) << "cannot read" << path << file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so only the error state tells whether the bytes
    // are complete.
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcShell) << "cannot read" << path << file.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool Utilities::WriteFileBytes(
    const QString &base, const QString &folder, const QString &name, const QByteArray &bytes)
{
    return WriteFileBytes(base + QLatin1Char('/') + folder, name, bytes);
}

bool Utilities::WriteFileBytes(const QString &dir, const QString &name, const QByteArray &bytes)
{
    if (!isPlainFileName(name)) {
        qCWarning(lcShell) << "refused to write a file named" << name;
        return false;
    }
    // QSaveFile does not create directories, so the path must exist first; mkpath also succeeds
    // when it already does.
    if (!QDir().mkpath(dir)) {
        qCWarning(lcShell) << "cannot create" << dir;
        return false;
    }
    QSaveFile file(dir + QLatin1Char('/') + name);
    // Flushed before the commit: QSaveFile's commit does not look at the result of the last
    // buffered write, so on a full disk it would put a cut-off file in place of the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || !file.commit()) {
        qCWarning(lcShell) << "cannot write" << file.fileName() << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

std::optional<QByteArray> Utilities::GetMd5Hash(const QString &path)
{
    // The file is held in memory as a whole while it is hashed.
    const std::optional<QByteArray> bytes = ReadFileBytes(path);
    if (!bytes) {
        qCWarning(lcShell) << "no digest for missing file" << path;
        return std::nullopt;
    }
    return GetMd5Hash(*bytes);
}

std::optional<QByteArray> Utilities::GetMd5Hash(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

TextValueLerp *Utilities::Lerp::LerpTextValue(QObject *owner, int from, int to, bool isSigned)
{
    auto *lerp = new TextValueLerp(owner);
    // Set before start, which shows the first value at once and already forms its text.
    lerp->setSigned(isSigned);
    // The first change signals are emitted inside this call, before the caller can connect, so the
    // caller must read the current state once itself.
    lerp->start(from, to);
    return lerp;
}

ValueLerp *Utilities::Lerp::LerpSliderValue(QObject *owner, int from, int to)
{
    auto *lerp = new ValueLerp(owner);
    lerp->start(from, to);
    return lerp;
}

double Utilities::Lerp::SmoothStep(double from, double to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // A t of 0.25 gives 0.0625 * 2.5 = 0.15625, so a run from 0 to 100 stands at 15.625 after a
    // quarter of its time.
    const double u = t * t * (3.0 - 2.0 * t);
    return from + (to - from) * u;
}

int Utilities::Numbers::ParseNumber(const QString &text)
{
    bool ok = false;
    // Overflow also clears `ok`: "2147483648" gives 0, which a caller cannot tell from a real "0".
    const int value = text.toInt(&ok, 10);
    if (!ok) {
        qCWarning(lcShell).noquote() << "not a 32-bit decimal number:" << text;
        return 0;
    }
    return value;
}

} // namespace lumeno
