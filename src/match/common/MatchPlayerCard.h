#pragma once
// The player card of the match pages and the leaderboards. Show opens the shell's player card
// (PlayerCardDialog) when the app installed one; without it (a page on its own, in tests) it
// shows a small card of its own: the fetched gamer tag, level, score and bio, and a close button.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace lumeno {

class MatchPlayerCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a page controller")
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int playerId READ playerId NOTIFY changed)
    Q_PROPERTY(QString gamerTag READ gamerTag NOTIFY changed)
    Q_PROPERTY(int level READ level NOTIFY changed)
    Q_PROPERTY(int score READ score NOTIFY changed)
    Q_PROPERTY(QString bio READ bio NOTIFY changed)
public:
    explicit MatchPlayerCard(QObject *parent = nullptr);
    ~MatchPlayerCard() override;

    // `closeDialogAction` runs when the card's own close button closes it (not the back key).
    void Show(int playerId, std::function<void()> closeDialogAction = {});
    Q_INVOKABLE void close();
    bool Close(); // true when it was showing

    bool visible() const { return m_visible; }
    bool loading() const { return m_loading; }
    int playerId() const { return m_playerId; }
    QString gamerTag() const { return m_gamerTag; }
    int level() const { return m_level; }
    int score() const { return m_score; }
    QString bio() const { return m_bio; }

signals:
    void changed();

private:
    bool m_visible = false;
    bool m_shownByShell = false; // the app's card was opened from here
    bool m_loading = false;
    int m_playerId = -1;
    int m_request = 0;
    std::function<void()> m_closeAction;
    QString m_gamerTag;
    int m_level = 0;
    int m_score = 0;
    QString m_bio;
};

} // namespace lumeno
