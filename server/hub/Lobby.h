#pragma once
// One match of one game from gathering to result: seats humans as they arrive, fills the rest
// with bots after the bot wait, sends the lobby messages in the order the client expects
// (state and loadingPercent in each, the settings before any seat change, seat changes, the
// playing state, the game's messages, the result, state 4, state 5), starts the engine when
// every human is ready, and replaces a lost player by a bot so the others can finish.
//
// Coming back to a match: the seat of a person whose pipeline was lost stays theirs for the
// rest of the match while a bot plays it, and the match plays on even when every person has
// gone. A new pipeline of the same account for the same game rejoins it (the hub sends it here
// instead of to matchmaking; its handshake took no fee). The page is brought to the match's
// present by replay, the same way for every game: the lobby keeps, per person's seat,
// everything it sent that seat since the match began (the playing state on), also while the
// bot played it; the returning pipeline gets fresh match settings (2000), and once its page is
// open (the game-ready message, or the page's load time for a page that sends none) the kept
// messages in order, then the live ones. No game needs a snapshot of its own. The bot hands the
// seat back when the engine's seatOnTurn() is not that seat. A person who is back when the
// match is decided takes the seat's result and award, whoever made the moves; one who never
// came back gets no award and is rated behind everyone, as a player who left.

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
    // Seats a returning pipeline of an account that holds a seat in this running match; -1 when
    // the match holds none (any more). `replaced` is the pipeline that held the seat until now
    // (0 when the bot played it); the hub closes it: the newer pipeline wins.
    int rejoin(const PipeInfo &info, quint64 *replaced);
    void onMessage(int seat, const QByteArray &body);
    // The person at `seat` leaves for good (they said so, or a moderator removed them): the
    // seat is not kept for them to come back to.
    void giveUp(int seat);
    // `pipe` was the seat's pipeline; a pipeline the seat no longer has changes nothing.
    void onLost(int seat, quint64 pipe);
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
    bool listens(int seat) const override;
    void startTimer(int timerId, int ms) override;
    void cancelTimer(int timerId) override;
    void scheduleBotMove(int seat, int ms = -1) override;
    void finish(int winnerSeat) override;
    void spendCoins(int seat, int coins, std::function<void(bool paid)> done) override;
    void refundCoins(int seat, int coins) override;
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
        bool gaveUp = false; // the person said they leave for good: the seat is not kept for them
        double strength = 0.5; // a bot's dial
        // The pipeline gets what the seat is sent as it goes; not while a returning pipeline
        // waits for its page to open.
        bool live = true;
        // What the seat was sent since the match began, for a pipeline that comes back to it.
        QList<QByteArray> sent;

        bool person() const { return kind == Human || left; }
        bool reached() const { return person() && pipe != 0 && live; }
    };

    // Gives back coins spent on something the match did not deliver.
    static void returnCoins(Hub &hub, int userId, int coins);
    int lobbyState() const;
    int loadingPercent() const;
    void sendSettings(int seat);
    DataClass settingsFor(int seat) const;
    void seatChanged(int seat, bool added);
    void fillWithBots();
    void scheduleNextBot();
    void checkFull();
    void beginMatch();
    void maybeStart();
    void startEngine();
    void close();
    void abandon();
    // Whether any person still has a pipeline on this lobby.
    bool anyHuman() const;
    // A returning pipeline's page is open: it gets what the seat was sent, then the live messages.
    void catchUp(int seat);
    // Hands back every seat whose person is back and caught up, where the engine allows it now.
    void handBackDue();
    // The seats of the people are held in the hub's register while the match runs.
    void holdSeats();
    void releaseSeats();
    // The fees of a match every person has left are kept at once.
    void keepFees();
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
    // From the playing state on, what the people's seats are sent is kept.
    bool m_keeping = false;
    bool m_seatsHeld = false;
};

} // namespace lumeno::server
