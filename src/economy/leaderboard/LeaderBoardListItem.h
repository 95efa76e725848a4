#pragma once
// What one leaderboard row view shows once it is bound to its index: the player part (gamer
// tag, rank, score, trophy) or the separator, its background and whether a tap opens the player
// card. Rows are bound again each time the list gives a row view an index.

#include <QColor>
#include <QString>

namespace lumeno {

class LeaderBoardListItem
{
public:
    enum class Background { None, Dark, Light, Own };

    void SetGamerTag(const QString &text) { m_gamerTag = text; }
    void SetRank(const QString &text) { m_rank = text; }
    void SetScore(const QString &text) { m_score = text; }
    void SetBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    void SetBackgroundResources(Background picture) { m_background = picture; }
    void SetTrophyColor(const QColor &color) { m_trophyColor = color; }
    // true: the player part shows and the separator hides; false: the reverse.
    void SetAsItem(bool isItem) { m_isItem = isItem; }
    // The id whose player card a tap opens; -1 for no action.
    void SetOnClickListener(int playerId) { m_clickPlayer = playerId; }

    QString gamerTag() const { return m_gamerTag; }
    QString rank() const { return m_rank; }
    QString score() const { return m_score; }
    QColor backgroundColor() const { return m_backgroundColor; }
    Background background() const { return m_background; }
    QColor trophyColor() const { return m_trophyColor; }
    bool isItem() const { return m_isItem; }
    int clickPlayer() const { return m_clickPlayer; }

private:
    QString m_gamerTag;
    QString m_rank;
    QString m_score;
    QColor m_backgroundColor = Qt::white;
    Background m_background = Background::None;
    QColor m_trophyColor = Qt::white;
    bool m_isItem = true;
    int m_clickPlayer = -1;
};

} // namespace lumeno
