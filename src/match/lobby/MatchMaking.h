#pragma once
// The matchmaking lobby page: one cell per seat filled and emptied by the server, the lobby's
// name, the server-driven loading bar, the status line, and the result dialog after a match.

#include "SeatModel.h"
#include "match/common/MatchServices.h"
#include "match/common/MatchPlayerCard.h"
#include "match/common/StatusDots.h"
#include "shell/utilities/TextValueLerp.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

struct DataClass;

class MatchMaking : public QObject, public QQmlParserStatus, public MatchServices::Listener
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(SeatModel *seats READ seats CONSTANT)
    Q_PROPERTY(int columns READ columns NOTIFY cellsChanged)
    Q_PROPERTY(bool cellsCreated READ cellsCreated NOTIFY cellsChanged)
    Q_PROPERTY(QString lobbyName READ lobbyName NOTIFY lobbyNameChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString statusDots READ statusDots NOTIFY statusChanged)
    Q_PROPERTY(double fill READ fill NOTIFY fillChanged)
    Q_PROPERTY(bool dialogVisible READ dialogVisible NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogStatus READ dialogStatus NOTIFY dialogChanged)
    // "won", "lost" or "draw": how the dialog looks.
    Q_PROPERTY(QString dialogOutcome READ dialogOutcome NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogGamerTag READ dialogGamerTag NOTIFY dialogChanged)
    Q_PROPERTY(bool effectsVisible READ effectsVisible NOTIFY dialogChanged)
    Q_PROPERTY(bool loadingCircleVisible READ loadingCircleVisible NOTIFY dialogChanged)
    Q_PROPERTY(QUrl winnerAvatar READ winnerAvatar NOTIFY dialogChanged)
    Q_PROPERTY(TextValueLerp *cupText READ cupText CONSTANT)
    Q_PROPERTY(TextValueLerp *coinText READ coinText CONSTANT)
    Q_PROPERTY(MatchPlayerCard *card READ card CONSTANT)
    // The result's "play again": offered when the main menu started the match; once chosen the
    // main menu opens the same game again after the lobby closes.
    Q_PROPERTY(bool playAgainAvailable READ playAgainAvailable NOTIFY dialogChanged)
    Q_PROPERTY(bool playAgainChosen READ playAgainChosen NOTIFY dialogChanged)

public:
    static constexpr int kMaxSeats = 25;
    static constexpr double kRemoveRetrySeconds = 0.033;
    static constexpr double kDialogSeconds = 15.0;

    explicit MatchMaking(QObject *parent = nullptr);
    ~MatchMaking() override;

    void classBegin() override { }
    void componentComplete() override;

    void OnMessageReceived(const QByteArray &message) override;

    Q_INVOKABLE void tapSeat(int seat);
    Q_INVOKABLE void back();
    Q_INVOKABLE void playAgain();
    // The two game-mode choices; no message fills them yet.
    Q_INVOKABLE void SetModeNames(const QString &name1, const QString &name2);
    Q_INVOKABLE void SetVotesCount(int vote1, int vote2);

    SeatModel *seats() { return &m_seats; }
    // -1: the layout's own column count.
    int columns() const { return m_columns; }
    bool cellsCreated() const { return !m_onceTime; }
    QString lobbyName() const { return m_lobbyName; }
    // The server's text without its own trailing ellipsis: the animated dots follow it.
    QString status() const { return StatusDots::withoutEllipsis(m_status); }
    QString statusDots() const { return m_statusDots; }
    double fill() const { return m_fill; }
    double progress() const { return m_progress; }
    int targetProgress() const { return m_targetProgress; }
    bool dialogVisible() const { return m_dialogVisible; }
    QString dialogStatus() const { return m_dialogStatus; }
    QString dialogOutcome() const { return m_dialogOutcome; }
    QString dialogGamerTag() const { return m_dialogGamerTag; }
    bool effectsVisible() const { return m_effectsVisible; }
    bool loadingCircleVisible() const { return m_loadingCircle; }
    QUrl winnerAvatar() const { return m_winnerAvatar; }
    TextValueLerp *cupText() { return &m_cup; }
    TextValueLerp *coinText() { return &m_coin; }
    MatchPlayerCard *card() { return &m_card; }
    bool playAgainAvailable() const;
    bool playAgainChosen() const;

    // The column rule of the seat grid: 25 -> 3, 4 -> 2, 2 -> 1, anything else -1.
    static int columnsFor(int seats);

signals:
    void cellsChanged();
    void lobbyNameChanged();
    void statusChanged();
    void fillChanged();
    void dialogChanged();
    void modesChanged(const QString &name1, const QString &name2, int vote1, int vote2);

private:
    void HandleRequest(const QByteArray &message);
    void createCells(int count);
    void setSeatEmpty(int seat);
    void setSeatPlayer(int seat, int playerId, const QString &status);
    void SetAvatarPicture(int userId, int position, bool thenCheck);
    void onFrame(double dt);
    void onSettingsChanged();
    void onResultChanged();
    void showResult();

    SeatModel m_seats;
    MatchPlayerCard m_card;
    TextValueLerp m_cup;
    TextValueLerp m_coin;
    int m_columns = -1;
    bool m_onceTime = true;
    bool m_playSound = true;
    QString m_lobbyName;
    QString m_status;
    QString m_statusDots;
    double m_statusStart = 0.0;
    double m_progress = 0.0;
    int m_targetProgress = 0;
    double m_fill = 0.0;
    bool m_dialogVisible = false;
    int m_dialogGeneration = 0;
    QString m_dialogStatus;
    QString m_dialogOutcome;
    QString m_dialogGamerTag;
    bool m_effectsVisible = false;
    bool m_loadingCircle = false;
    QUrl m_winnerAvatar;
    QString m_mode1, m_mode2;
    int m_vote1 = 0, m_vote2 = 0;
};

} // namespace lumeno
