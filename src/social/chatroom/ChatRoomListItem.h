#pragma once
// What one chat-room message view shows once it is bound: sender name, title, message, time and
// badge, and the sender's looks (name, title, message and bubble colours) with every colour
// checked first. An unreadable bubble colour gives a fully transparent tint; an unreadable text
// colour keeps the template's colour.

#include <QColor>
#include <QString>

#include <optional>

namespace lumeno {

class ChatRoomListItem
{
public:
    // An HTML colour: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or one of the common colour names;
    // no value for anything else.
    static std::optional<QColor> ParseHtmlColor(const QString &text);

    void SetGamerTag(const QString &text) { m_gamerTag = text; }
    void SetTitle(const QString &text) { m_title = text; }
    void SetMessage(const QString &text) { m_message = text; }
    // The number in decimal, unformatted.
    void SetTime(qint64 time) { m_time = QString::number(time); }
    // Tints the bubble with an HTML colour.
    void SetBackgroundResources(const QString &background);
    void SetTxtBadge(const QString &text) { m_badge = text; }
    void SetNameColor(const QString &color) { apply(m_nameColor, color); }
    void SetTitleColor(const QString &color) { apply(m_titleColor, color); }
    void SetMessageColor(const QString &color) { apply(m_messageColor, color); }
    void SetBadgeColor(const QString &color) { apply(m_badgeColor, color); }
    // The sender a tap on the row acts on (replacing any earlier binding).
    void setOnClickListener(int ownerId) { m_clickOwner = ownerId; }

    QString gamerTag() const { return m_gamerTag; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString time() const { return m_time; }
    QString badge() const { return m_badge; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor nameColor() const { return m_nameColor; }
    QColor titleColor() const { return m_titleColor; }
    QColor messageColor() const { return m_messageColor; }
    QColor badgeColor() const { return m_badgeColor; }
    int clickOwner() const { return m_clickOwner; }

    // The template's colours.
    static QColor defaultNameColor() { return QColor(0xFF, 0xB0, 0x20); }
    static QColor defaultTextColor() { return QColor(Qt::white); }
    static QColor defaultTitleColor() { return QColor(0xC8, 0xC3, 0xF2); }

private:
    static void apply(QColor &target, const QString &text)
    {
        if (const std::optional<QColor> c = ParseHtmlColor(text))
            target = *c;
    }

    QString m_gamerTag;
    QString m_title;
    QString m_message;
    QString m_time;
    QString m_badge;
    QColor m_backgroundColor = QColor(0, 0, 0, 0);
    QColor m_nameColor = defaultNameColor();
    QColor m_titleColor = defaultTitleColor();
    QColor m_messageColor = defaultTextColor();
    QColor m_badgeColor = defaultTextColor();
    int m_clickOwner = 0;
};

} // namespace lumeno
