#pragma once
// The state of the current match that the lobby, the result screens and the game pages share:
// seats and the own position, gamer tags and ids, the board description, the prices and the
// result. One object for the run; SharedData's match fields are names for its members, and
// SharedData::SetData, ResetData and SetResult announce their changes. Main thread only.

#include "protocol/WireTypes.h"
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

    int LOBBY_ID = 0;
    int position = -1;
    List<QString> gamerTags;
    List<QString> playerNames;
    List<int> ids;
    List<int> scores;
    QString lobbyName;
    List<Question> questions;
    List<Position> playerPositions;
    List<int> playerIDs;
    List<int> playerScores;
    int gameDimension = 0;
    List<int> numbers;
    QString gameRule;
    Grid gameMatrix;
    Grid CollectableMatrix;
    int WinnerCoins = 0;
    int EntryCoins = 0;
    int WinnerTickets = 0;
    int WinnerScore = 0;
    int LoserScore = 0;
    IntMap PowerUpPrice;
    int Team = -1;
    int Winner = -1;
    int GivenCoins = 0;
    int GivenScore = 0;
    // The game the main menu started last (its catalogue key), and whether the player asked from
    // the result to play it again: the main menu opens it once the lobby has closed. Neither is
    // part of the match settings, so ResetData leaves both.
    QString startedGame;
    bool playAgain = false;

    int yourPosition() const { return position; }
    QString currentLobbyName() const { return lobbyName; }
    int winner() const { return Winner; }
    int givenScore() const { return GivenScore; }
    int givenCoins() const { return GivenCoins; }

signals:
    // The match settings were taken over or cleared (SharedData::SetData, ResetData).
    void settingsChanged();
    // The match result arrived (SharedData::SetResult) or was cleared.
    void resultChanged();

private:
    MatchState() = default;
};

} // namespace lumeno
