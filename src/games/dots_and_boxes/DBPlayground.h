#pragma once
// The Dots and Boxes page: builds the board from the match settings, sends the local player's
// taps when it is their turn, and draws what the server answers: lines with their blink, won
// boxes, scores, the turn's countdown bars, the bomb and the chat.

#include "DBBoard.h"
#include "match/chat/ChatSendDetector.h"
#include "match/common/GamePage.h"
#include "match/common/MatchPlayerCard.h"

#include <QColor>
#include <QPointF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

struct DB_Data;

class DBPlayground : public lumeno::GamePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DBBoard *board READ board CONSTANT)
    Q_PROPERTY(double boardWidth READ boardWidth WRITE setBoardWidth NOTIFY boardChanged)
    Q_PROPERTY(double boardHeight READ boardHeight WRITE setBoardHeight NOTIFY boardChanged)
    Q_PROPERTY(int currentTurn READ currentTurn NOTIFY turnChanged)
    Q_PROPERTY(bool myTurn READ myTurn NOTIFY turnChanged)
    Q_PROPERTY(QString scoreZero READ scoreZero NOTIFY scoresChanged)
    Q_PROPERTY(QString scoreOne READ scoreOne NOTIFY scoresChanged)
    Q_PROPERTY(QString playerNameZero READ playerNameZero CONSTANT)
    Q_PROPERTY(QString playerNameOne READ playerNameOne CONSTANT)
    // Each seat's avatar, and its turn's countdown bar, shown while it is that seat's turn.
    Q_PROPERTY(QUrl avatarSeatZero READ avatarSeatZero NOTIFY avatarsChanged)
    Q_PROPERTY(QUrl avatarSeatOne READ avatarSeatOne NOTIFY avatarsChanged)
    Q_PROPERTY(double progressSeatZero READ progressSeatZero NOTIFY barsChanged)
    Q_PROPERTY(double progressSeatOne READ progressSeatOne NOTIFY barsChanged)
    Q_PROPERTY(bool progressSeatZeroVisible READ progressSeatZeroVisible NOTIFY barsChanged)
    Q_PROPERTY(bool progressSeatOneVisible READ progressSeatOneVisible NOTIFY barsChanged)
    Q_PROPERTY(bool powerUpPanelVisible READ powerUpPanelVisible NOTIFY bombChanged)
    // The panel's text: the price question until it is confirmed, then how to aim.
    Q_PROPERTY(QString powerUpText READ powerUpText NOTIFY bombChanged)
    Q_PROPERTY(bool powerUpConfirmed READ powerUpConfirmed NOTIFY bombChanged)
    Q_PROPERTY(bool markerVisible READ markerVisible NOTIFY bombChanged)
    Q_PROPERTY(QRectF markerRect READ markerRect NOTIFY bombChanged)
    Q_PROPERTY(QColor markerColor READ markerColor NOTIFY markerColorChanged)
    Q_PROPERTY(bool explosionVisible READ explosionVisible NOTIFY bombChanged)
    Q_PROPERTY(QRectF explosionRect READ explosionRect NOTIFY bombChanged)
    Q_PROPERTY(double explosionAge READ explosionAge NOTIFY markerColorChanged)
    Q_PROPERTY(int bombPrice READ bombPrice CONSTANT)
    // The local player's bombs left in this match, -1 when the match sets no bound.
    Q_PROPERTY(int bombsLeft READ bombsLeft NOTIFY bombChanged)
    Q_PROPERTY(QString bombsLeftText READ bombsLeftText NOTIFY bombChanged)
    Q_PROPERTY(ChatSendDetector *chat READ chat CONSTANT)
    Q_PROPERTY(MatchPlayerCard *card READ card CONSTANT)

public:
    enum class ClickAction { FILL_LINE = 0, EXPLOSION = 1 };
    Q_ENUM(ClickAction)

    // The four steps of a new line's blink: shown, hidden, shown, hidden; then shown for good.
    static constexpr double kBlink[4] = { 0.5, 0.4, 0.3, 0.2 };
    static constexpr double kBombFuseSeconds = 1.0;
    static constexpr double kExplosionSeconds = 1.0;
    static constexpr double kBoardMargin = 150.0;

    explicit DBPlayground(QObject *parent = nullptr);
    ~DBPlayground() override;
    void componentComplete() override;

    void OnMessageReceived(const QByteArray &message) override;

    Q_INVOKABLE void tapCell(int row, int column);
    Q_INVOKABLE void handleClick(int row, int column, ClickAction action);
    Q_INVOKABLE void explosionPowerUp();
    // The chat panel closes first, as its own back button does.
    void back() override;
    Q_INVOKABLE void backPowerUp();
    // The panel's confirm button: the price is accepted and the next tap on the board aims.
    Q_INVOKABLE void confirmPowerUp();
    Q_INVOKABLE void tapPlate(int seat);

    DBBoard *board() { return &m_board; }
    double boardWidth() const { return m_width; }
    double boardHeight() const { return m_height; }
    void setBoardWidth(double w);
    void setBoardHeight(double h);
    int GameDimension() const { return m_dimension; }
    int currentTurn() const { return m_currentTurn; }
    bool myTurn() const;
    int playerScore(int seat) const { return m_scores.value(seat); }
    QString scoreZero() const;
    QString scoreOne() const;
    QString playerNameZero() const { return m_names[0]; }
    QString playerNameOne() const { return m_names[1]; }
    QUrl avatarSeatZero() const { return m_avatars[0]; }
    QUrl avatarSeatOne() const { return m_avatars[1]; }
    double progressSeatZero() const { return m_progress[0]; }
    double progressSeatOne() const { return m_progress[1]; }
    bool progressSeatZeroVisible() const { return m_progressVisible[0]; }
    bool progressSeatOneVisible() const { return m_progressVisible[1]; }
    bool powerUpPanelVisible() const { return m_powerUpPanel; }
    QString powerUpText() const;
    bool powerUpConfirmed() const { return m_powerUpConfirmed; }
    bool markerVisible() const { return m_bomb.markerShown; }
    QRectF markerRect() const { return m_bomb.rect; }
    QColor markerColor() const { return m_markerColor; }
    bool explosionVisible() const { return m_explosionVisible; }
    QRectF explosionRect() const { return m_explosionRect; }
    double explosionAge() const { return m_explosionAge; }
    int bombPrice() const;
    int bombsLeft() const;
    QString bombsLeftText() const;
    ChatSendDetector *chat() { return &m_chat; }
    MatchPlayerCard *card() { return &m_card; }
    int stateAt(int row, int column) const;
    qint64 timerFinishTimer() const { return m_timerFinish; }
    qint64 duration() const { return m_duration; }

signals:
    void boardChanged();
    void turnChanged();
    void scoresChanged();
    void avatarsChanged();
    void barsChanged();
    void bombChanged();
    void markerColorChanged();

protected:
    bool backKey() override;

private:
    struct Blink
    {
        int row;
        int column;
        double start;
        QString picture;
    };
    struct Bomb
    {
        bool active = false; // between the aim and the explosion
        bool markerShown = false;
        bool local = false; // aimed here, and the server has not answered yet
        int row = 0;
        int column = 0;
        double start = 0.0;
        QRectF rect;
        // Counts up with each bomb and is not reset, so a delayed call can tell whether its bomb
        // was replaced.
        int generation = 0;
    };

    void rebuild();
    void apply(const DB_Data &data);
    void BlipLine(int row, int column, int seat);
    void fillBlocks(const DB_Data &data);
    void explodeMessage(const DB_Data &data);
    void fireBomb(int row, int column, bool local);
    void explode();
    void resetCells(const QList<QPoint> &cells);
    void onFrame(double dt) override;
    void stepBlinks(double now);
    void stepBars(double dt);
    void DownloadAvatar(int playerId, int seat);
    void showScore(int seat);

    DBBoard m_board;
    ChatSendDetector m_chat;
    MatchPlayerCard m_card;
    double m_width = 360.0 + kBoardMargin;
    double m_height = 360.0 + kBoardMargin;
    int m_dimension = 0;
    QVector<int> m_state; // stateArray, (D + 1) x (D + 1)
    QVector<int> m_owners; // box owner by cell, -1 open
    QVector<int> m_scores;
    int m_currentTurn = 0;
    qint64 m_timerFinish = 0;
    qint64 m_duration = 0;
    QString m_names[2];
    QUrl m_avatars[2]; // by seat
    double m_progress[2] = { 0.0, 0.0 }; // by seat
    bool m_progressVisible[2] = { false, false };
    bool m_powerUpPanel = false;
    bool m_powerUpConfirmed = false;
    Bomb m_bomb;
    QColor m_markerColor;
    bool m_explosionVisible = false;
    QRectF m_explosionRect;
    double m_explosionStart = 0.0;
    double m_explosionAge = 0.0;
    int m_bombsUsed = 0; // the local player's bombs the server set off
    QVector<Blink> m_blinks;
};

} // namespace lumeno
