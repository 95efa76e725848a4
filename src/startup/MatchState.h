#pragma once
// The state of the current match that the lobby, the result screens and the game pages share:
// seats and the own position, gamer tags and ids, the board description, the prices and the
// result. One object for the run, and the only place these values change: every setter
// announces its change (settingsChanged for the description of the match, resultChanged for
// the outcome, nextGameChanged for the game to open after the lobby), so pages connect to it
// instead of looking every frame. SharedData's match names read its members. Main thread only.

#include "protocol/WireTypes.h"
#include "protocol/records/GameSettings.h"
#include "protocol/records/Position.h"
#include "protocol/records/Question.h"

#include <QObject>
#include <QString>

namespace lumeno {

class MatchState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int position READ yourPosition NOTIFY settingsChanged)
    Q_PROPERTY(QString lobbyName READ currentLobbyName NOTIFY settingsChanged)
    Q_PROPERTY(int winner READ winner NOTIFY resultChanged)
    Q_PROPERTY(int givenScore READ givenScore NOTIFY resultChanged)
    Q_PROPERTY(int givenCoins READ givenCoins NOTIFY resultChanged)

public:
    static MatchState &instance();

    // Takes over a match description: its arrays move in (pass the record with std::move to
    // hand them over without a copy). The gamer tags and seat positions come only with the
    // player ids, so a description without ids keeps the ones the lobby collected.
    void takeSettings(GameSettings settings);
    // Clears everything a match set, before a new match; the game to open next stays.
    void reset();
    // The outcome of the match: the winner's seat, the score and coins given.
    void setResult(int winner, int givenScore, int givenCoins);

    // A player the lobby learnt of one at a time, and a seat that was left.
    void seatPlayer(int seat, int id, const QString &gamerTag, int score);
    void emptySeat(int seat);

    // Single values, for the pages that learn one piece of the match at a time and for tests
    // that set up a match piece by piece.
    void setLobbyId(int id);
    void setPosition(int seat);
    void setGamerTags(List<QString> tags);
    void setPlayerIDs(List<int> ids);
    void setPlayerScores(List<int> scores);
    void setLobbyName(const QString &name);
    void setQuestions(List<Question> questions);
    void setGameDimension(int dimension);
    void setNumbers(List<int> numbers);
    void setPowerUpPrice(IntMap prices);
    void setPrizes(int winnerCoins, int entryCoins, int winnerTickets, int winnerScore, int loserScore);
    void setWinner(int seat);

    // The game the main menu started last (its catalogue key), and whether the player asked from
    // the result to play it again: the main menu opens it once the lobby has closed. Neither is
    // part of the match settings, so reset leaves both.
    void setStartedGame(const QString &gameKey);
    void setPlayAgain(bool again);
    // Reads the wish to play again and clears it, so it is acted on once.
    bool takePlayAgain();

    // Going back to a match whose pipeline was lost while it ran: the server keeps the seat for
    // the rest of the match. Offered: the main menu asks; Trying: the player said yes and the
    // pipeline is being opened again; NoConnection: that pipeline could not reach the server,
    // and the menu asks again. Reset leaves it: the match goes on without the client.
    enum class Return { None, Offered, Trying, NoConnection };
    void setReturn(Return step, const QString &gameKey = {});
    // What the server says of running matches (the game in which the account holds a seat, or
    // none): an offer for a match that has ended is gone.
    void matchRunning(const QString &gameKey);
    Return returnStep() const { return m_return; }
    // The game's page is being handed again what its seat was sent before the pipeline came
    // back: set by the settings of a return, cleared when the server says the page is caught
    // up (or the match state is reset).
    void setCatchingUp(bool catchingUp);
    bool catchingUp() const { return m_catchingUp; }
    const QString &returnGame() const { return m_returnGame; }

    const int &lobbyId() const { return m_lobbyId; }
    const int &position() const { return m_position; }
    const List<QString> &gamerTags() const { return m_gamerTags; }
    const List<QString> &playerNames() const { return m_playerNames; }
    const List<int> &ids() const { return m_ids; }
    const List<int> &scores() const { return m_scores; }
    const QString &lobbyName() const { return m_lobbyName; }
    const List<Question> &questions() const { return m_questions; }
    const List<Position> &playerPositions() const { return m_playerPositions; }
    const List<int> &playerIDs() const { return m_playerIDs; }
    const List<int> &playerScores() const { return m_playerScores; }
    const int &gameDimension() const { return m_gameDimension; }
    const List<int> &numbers() const { return m_numbers; }
    const QString &gameRule() const { return m_gameRule; }
    const Grid &gameMatrix() const { return m_gameMatrix; }
    const Grid &collectableMatrix() const { return m_collectableMatrix; }
    const int &winnerCoins() const { return m_winnerCoins; }
    const int &entryCoins() const { return m_entryCoins; }
    const int &winnerTickets() const { return m_winnerTickets; }
    const int &winnerScore() const { return m_winnerScore; }
    const int &loserScore() const { return m_loserScore; }
    const IntMap &powerUpPrice() const { return m_powerUpPrice; }
    const int &team() const { return m_team; }
    const int &winner() const { return m_winner; }
    const int &givenCoins() const { return m_givenCoins; }
    const int &givenScore() const { return m_givenScore; }
    const QString &startedGame() const { return m_startedGame; }
    bool playAgain() const { return m_playAgain; }

    int yourPosition() const { return m_position; }
    QString currentLobbyName() const { return m_lobbyName; }

signals:
    // The description of the match (seats, ids, tags, board, prices) changed or was cleared.
    void settingsChanged();
    // The outcome of the match arrived or was cleared.
    void resultChanged();
    // The game to open after the lobby, or the wish to play it again, changed.
    void nextGameChanged();
    // The offer to go back to a running match changed.
    void returnChanged();
    void catchingUpChanged();

private:
    MatchState() = default;

    int m_lobbyId = 0;
    int m_position = -1;
    List<QString> m_gamerTags;
    List<QString> m_playerNames;
    List<int> m_ids;
    List<int> m_scores;
    QString m_lobbyName;
    List<Question> m_questions;
    List<Position> m_playerPositions;
    List<int> m_playerIDs;
    List<int> m_playerScores;
    int m_gameDimension = 0;
    List<int> m_numbers;
    QString m_gameRule;
    Grid m_gameMatrix;
    Grid m_collectableMatrix;
    int m_winnerCoins = 0;
    int m_entryCoins = 0;
    int m_winnerTickets = 0;
    int m_winnerScore = 0;
    int m_loserScore = 0;
    IntMap m_powerUpPrice;
    int m_team = -1;
    int m_winner = -1;
    int m_givenCoins = 0;
    int m_givenScore = 0;
    QString m_startedGame;
    bool m_playAgain = false;
    Return m_return = Return::None;
    bool m_catchingUp = false;
    QString m_returnGame;
};

} // namespace lumeno
