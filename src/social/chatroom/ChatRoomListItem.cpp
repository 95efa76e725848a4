/*
 * Turns the colour strings that come with a chat message into QColor values. A string starting
 * with # is read as hex digits, and other text is looked up in a fixed name table. Failure is an
 * empty optional, which lets each setter choose its own fallback.
 */
#include "ChatRoomListItem.h"

#include <QHash>

namespace lumeno {

namespace {

// Keys are lower case, so a lookup must lower its text first. Returning a reference to the one
// static table also lets the caller compare an iterator from one call with the end from another.
const QHash<QString, QColor> &namedColors()
{
    static const QHash<QString, QColor> names {
        { QStringLiteral("red"), QColor(255, 0, 0) },
        { QStringLiteral("cyan"), QColor(0, 255, 255) },
        { QStringLiteral("blue"), QColor(0, 0, 255) },
        { QStringLiteral("darkblue"), QColor(0, 0, 160) },
        { QStringLiteral("lightblue"), QColor(173, 216, 230) },
        { QStringLiteral("purple"), QColor(128, 0, 128) },
        { QStringLiteral("yellow"), QColor(255, 255, 0) },
        { QStringLiteral("lime"), QColor(0, 255, 0) },
        { QStringLiteral("fuchsia"), QColor(255, 0, 255) },
        { QStringLiteral("white"), QColor(255, 255, 255) },
        { QStringLiteral("silver"), QColor(192, 192, 192) },
        { QStringLiteral("grey"), QColor(128, 128, 128) },
        { QStringLiteral("black"), QColor(0, 0, 0) },
        { QStringLiteral("orange"), QColor(255, 165, 0) },
        { QStringLiteral("brown"), QColor(165, 42, 42) },
        { QStringLiteral("maroon"), QColor(128, 0, 0) },
        { QStringLiteral("green"), QColor(0, 128, 0) },
        { QStringLiteral("olive"), QColor(128, 128, 0) },
        { QStringLiteral("navy"), QColor(0, 0, 128) },
        { QStringLiteral("teal"), QColor(0, 128, 128) },
        { QStringLiteral("aqua"), QColor(0, 255, 255) },
        { QStringLiteral("magenta"), QColor(255, 0, 255) },
    };
    return names;
}

// Takes either letter case: both f and F give 15. Other characters give no value.
std::optional<int> hexDigit(QChar c)
{
    const int v = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
    return v < 0 ? std::nullopt : std::optional<int>(v);
}

} // namespace

std::optional<QColor> ChatRoomListItem::ParseHtmlColor(const QString &text)
{
    if (!text.startsWith(QLatin1Char('#'))) {
        const auto it = namedColors().constFind(text.toLower());
        return it == namedColors().cend() ? std::nullopt : std::optional<QColor>(*it);
    }
    const QStringView digits = QStringView(text).mid(1);
    const qsizetype n = digits.size();
    // Only these lengths split evenly into three or four channels; a lone # has none and is
    // refused here.
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return std::nullopt;
    QList<int> values;
    for (QChar c : digits) {
        const std::optional<int> v = hexDigit(c);
        if (!v)
            return std::nullopt;
        values.append(*v);
    }
    // Short forms repeat each digit; the alpha channel, when given, comes last.
    QList<int> channels;
    // Multiplying by 17 doubles a hex digit: in #f80, f is 15 and gives 255, 8 gives 136. In the
    // long form the pair 80 gives 8 * 16 + 0 = 128.
    if (n <= 4)
        for (int v : values)
            channels.append(v * 17);
    else
        for (qsizetype i = 0; i < n; i += 2)
            channels.append(values[i] * 16 + values[i + 1]);
    return QColor(channels[0], channels[1], channels[2], channels.size() == 4 ? channels[3] : 255);
}

void ChatRoomListItem::SetBackgroundResources(const QString &background)
{
    // Overwrites the tint even on failure, so a rebound item doesn't keep its previous bubble
    // colour.
    m_backgroundColor = ParseHtmlColor(background).value_or(QColor(0, 0, 0, 0));
}

} // namespace lumeno
