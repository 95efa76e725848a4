#pragma once
// What one friends-list row view shows once it is bound to its index: gamer tag, activity line,
// the online-status dot, whether Accept and Reject show, and the player its taps act on. Row
// views are re-used while the list scrolls, so a binding starts from what the view showed
// before (the dot and the buttons keep their state where a status leaves them unchanged).

#include <QColor>
#include <QString>

namespace lumeno {

class FriendsListItem
{
public:
    // What a tap on a part of the row reports.
    enum class ClickActions { DEFAULT = 0, OPEN_PROFILE = 1, ACCEPT_REQUEST = 2, REJECT_REQUEST = 3 };

    // The row template's dot and buttons, before any binding.
    static QColor templateDotColor() { return QColor::fromRgbF(0.16f, 0.17f, 0.16f); }

    void SetGamerTag(const QString &text) { m_gamerTag = text; }
    void SetActivity(const QString &text) { m_activity = text; }
    // Colours the dot: offline dark grey, online green, away orange; busy and any other value
    // leave the colour as it was.
    void SetOnlineStatus(qint64 onlineStatus);
    // Accept and Reject show for a request the other player sent, hide for a request the player
    // sent and for friends; the other states leave them as they were.
    void SetStatus(int status);
    // The player the row body, Accept and Reject act on (replacing any earlier binding).
    void SetOnClickListener(int playerId) { m_playerId = playerId; }

    QString gamerTag() const { return m_gamerTag; }
    QString activity() const { return m_activity; }
    QColor dotColor() const { return m_dotColor; }
    bool buttonsVisible() const { return m_buttonsVisible; }
    int playerId() const { return m_playerId; }

private:
    QString m_gamerTag;
    QString m_activity;
    QColor m_dotColor = templateDotColor();
    bool m_buttonsVisible = false;
    int m_playerId = -1;
};

} // namespace lumeno
