#pragma once
// One match of one game from gathering to result: seats humans as they arrive, fills the rest
// with bots after the bot wait, sends the lobby messages in the order the client expects
// (state and loadingPercent in each, the settings before any seat change, seat changes, the
// playing state, the game's messages, the result, state 4, state 5), starts the engine when
// every human is ready, and replaces a lost player by a bot so the others can finish.

#include "hub/GameEngine.h"
#include "hub/PipeInfo.h"
#include "protocol/DataClass.h"
#include "rating/MatchRatings.h"
#include "store/Store.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QVector>

#include <memory>
#include <optional>

class QTimer;

namespace lumeno::server {

class Hub;
struct ServerOptions;

class Lobby : public QObject, public MatchContext
{
    Q_OBJECT
public:
    // Awarding: the match is over and its awards are being stored; the result follows.
    enum class Phase { Gathering, WaitingReady, Playing, Awarding, Finished, Closed };

    Lobby(Hub &hub, int id, const QString &gameKey, std::unique_ptr<GameEngine> engine);
    ~Lobby() override;

    int id() const { return m_id; }
    const QString &gameKey() const { return m_gameKey; }
    Phase phase() const { return m_phase; }
    bool accepts(int userId) const;
    // Seats a human; returns the seat.
    int seatHuman(const PipeInfo &info);
    void onMessage(int seat, const QByteArray &body);
    void onLost(int seat);
    DataClass base() const;
    // The mean rating of the people seated, and how far from it a newcomer may be rated to be
    // seated here: the window widens with the time the lobby has been gathering.
    double tableRating() const;
    double ratingWindow(qint64 nowMs) const;
    qint64 createdMs() const { return m_createdMs; }

    // Two lobbies of one game gathering apart: the people of the one whose bot wait has not
    // run out may move to another that has room for all of them and none of them yet.
    bool onlyPeopleWaiting() const;
    bool hasRoomFor(const Lobby &other) const;
    // Moves every person seated here to `other` (whose seats and settings they get, with their
    // entry fees, ratings and pipelines) and ends this lobby without a word to anyone. Returns
    // each moved pipeline and its seat in `other`.
    QList<QPair<quint64, int>> moveInto(Lobby &other);

    // MatchContext
    int seatCount() const override { return int(m_seats.size()); }
    bool isBot(int seat) const override;
    int playerId(int seat) const override;
    QString gamerTag(int seat) const override;
    QString language(int seat) const override;
    void sendTo(int seat, const QByteArray &body) override;
    void broadcast(const QByteArray &body) override;
    void startTimer(int timerId, int ms) override;
    void cancelTimer(int timerId) override;
    void scheduleBotMove(int seat, int ms = -1) override;
    void finish(int winnerSeat) override;
    void spendCoins(int seat, int coins, std::function<void(bool paid)> done) override;
    double botStrength(int seat) const override;
    quint32 random(quint32 bound) override;
    qint64 nowMs() const override;

private:
    struct Seat
    {
        enum Kind { Empty, Human, Bot } kind = Empty;
        quint64 pipe = 0;
        int userId = 0;
        QString tag;
        QString language;
        int score = 0;
        int cupsPaid = 0;
        bool settingsSent = false;
        bool gameReady = false;
        glicko2::Rating rating; // a person's, in this game
        bool left = false; // a person who left the match; a bot plays on in their place
        double strength = 0.5; // a bot's dial
    };

    int lobbyState() const;
    int loadingPercent() const;
    void sendSettings(int seat);
    void seatChanged(int seat, bool added);
    void fillWithBots();
    void scheduleNextBot();
    void checkFull();
    void beginMatch();
    void maybeStart();
    void startEngine();
    void close();
    void abandon();
    bool anyHuman() const;
    void refreshKeepAlive();
    void relayChat(int seat, const QString &text);
    void sendEnvelope(int seat, const DataClass &msg);
    bool hasFreeSeat() const;
    // Tells the hub whether this lobby still takes players.
    void updateOpen();
    void sendResults(bool stored);
    // Seats a person who gathered in another lobby; their page is open when it had the
    // settings there, and then it gets this lobby's at once.
    int seatMoved(const Seat &person, const std::optional<FeeKey> &fee);
    // The settings go out when the lobby page of `seat` says it is open, or after a short wait.
    void awaitLobbyPage(int seat);
    // Sets the dial of every bot that sits in for no player from the people's ratings.
    void setBotStrengths();
    // The seats as the ratings see them, with `ranks` from the engine; players who left last.
    QList<RatedSeat> ratedSeats(const QVector<int> &ranks) const;

    Hub &m_hub;
    // The settings in force when the lobby opened: its match keeps them whatever a reload does.
    const std::shared_ptr<const ServerOptions> m_settings;
    const ServerOptions &m_options;
    int m_id;
    QString m_gameKey;
    std::unique_ptr<GameEngine> m_engine;
    QVector<Seat> m_seats;
    Phase m_phase = Phase::Gathering;
    qint64 m_createdMs = 0;
    QTimer *m_botTimer = nullptr;
    QTimer *m_fullTimer = nullptr; // the full lobby's moment on screen
    bool m_botsArriving = false; // the bot wait is over: empty seats take bots
    QTimer *m_readyTimer = nullptr;
    QHash<int, QTimer *> m_engineTimers;
    int m_winner = -1;
    QHash<int, Award> m_awards; // by seat, from the end of the match until they are announced
    // The pipelines whose entry fee this match settles, in seating order.
    QHash<quint64, FeeKey> m_fees;
};

} // namespace lumeno::server
