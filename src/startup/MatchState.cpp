/*
 * Keeps the shared description and result of a match and tells listeners when they change. Bulk
 * data arrives through takeSettings, which reset reuses with an empty record, while the small
 * setters replace one piece and seatPlayer and emptySeat write into lists by seat. The steps of
 * going back to a running match are kept apart from the settings and have their own signal. Values
 * are stored before their signal goes out, so a directly connected slot reads the new state.
 */
#include "startup/MatchState.h"

#include "protocol/Codes.h"

#include <QSignalBlocker>

#include <utility>

namespace lumeno {

namespace {

// Writes one seat, first creating an unset list and padding it with T {}: seat 3 in a list of one
// entry adds three, then sets the last. Padded seats read as 0 or an empty string. The seat must
// not be negative, as the loop adds nothing for it.
template <class T> void storeAt(List<T> &list, int seat, const T &value)
{
    if (!list)
        list.emplace();
    while (list->size() <= seat)
        list->append(T {});
    (*list)[seat] = value;
}

} // namespace

MatchState &MatchState::instance()
{
    // Never destroyed: the shared names in SharedData refer to its members for the whole run.
    static MatchState *state = new MatchState();
    return *state;
}

void MatchState::takeSettings(GameSettings gs)
{
    m_lobbyId = gs.lobbyID;
    m_ids = std::move(gs.ids);
    m_scores = std::move(gs.scores);
    m_winner = gs.winner;
    m_lobbyName = std::move(gs.lobbyName);
    m_gameMatrix = std::move(gs.gameMatrix);
    m_numbers = std::move(gs.numbers);
    m_collectableMatrix = std::move(gs.collectableMatrix);
    m_position = gs.yourPosition;
    m_playerNames = std::move(gs.playerNames);
    const bool hasPlayerIds = gs.playerIDs.has_value();
    m_playerIDs = std::move(gs.playerIDs);
    m_questions = std::move(gs.questions);
    m_playerScores = std::move(gs.playerScores);
    m_gameDimension = gs.gameDimension;
    m_winnerCoins = gs.WinnerCoins;
    m_entryCoins = gs.EntryCoins;
    m_winnerScore = gs.WinnerScore;
    m_loserScore = gs.LoserScore;
    m_winnerTickets = gs.WinnerTickets;
    m_powerUpPrice = std::move(gs.powerUpPrice);
    // The ids were replaced either way: without new ones they end up unset, while the older tags
    // and positions stay.
    if (hasPlayerIds) {
        m_gamerTags = std::move(gs.gamerTags);
        m_playerPositions = std::move(gs.playerPositions);
    }
    emit settingsChanged();
    emit resultChanged();
}

void MatchState::reset()
{
    m_team = -1;
    // Runs before the blocker below, so catchingUpChanged still goes out if the flag was set.
    setCatchingUp(false);
    {
        const QSignalBlocker quiet(this); // one announcement, below
        takeSettings(GameSettings {});
    }
    // Has to follow takeSettings, which copies yourPosition from the empty record over it.
    m_position = -1;
    emit settingsChanged();
    emit resultChanged();
}

void MatchState::setResult(int winner, int givenScore, int givenCoins)
{
    m_winner = winner;
    m_givenScore = givenScore;
    m_givenCoins = givenCoins;
    emit resultChanged();
}

void MatchState::seatPlayer(int seat, int id, const QString &gamerTag, int score)
{
    storeAt(m_playerIDs, seat, id);
    storeAt(m_gamerTags, seat, gamerTag);
    storeAt(m_playerScores, seat, score);
    emit settingsChanged();
}

// Marks the seat through its id alone: the list does not shrink, so other seats keep their index,
// and the tag and score stay.
void MatchState::emptySeat(int seat)
{
    storeAt(m_playerIDs, seat, int(Codes::NO_PLAYER));
    emit settingsChanged();
}

void MatchState::setLobbyId(int id)
{
    m_lobbyId = id;
    emit settingsChanged();
}

void MatchState::setPosition(int seat)
{
    m_position = seat;
    emit settingsChanged();
}

void MatchState::setGamerTags(List<QString> tags)
{
    m_gamerTags = std::move(tags);
    emit settingsChanged();
}

void MatchState::setPlayerIDs(List<int> ids)
{
    m_playerIDs = std::move(ids);
    emit settingsChanged();
}

void MatchState::setPlayerScores(List<int> scores)
{
    m_playerScores = std::move(scores);
    emit settingsChanged();
}

void MatchState::setLobbyName(const QString &name)
{
    m_lobbyName = name;
    emit settingsChanged();
}

void MatchState::setQuestions(List<Question> questions)
{
    m_questions = std::move(questions);
    emit settingsChanged();
}

void MatchState::setGameDimension(int dimension)
{
    m_gameDimension = dimension;
    emit settingsChanged();
}

void MatchState::setNumbers(List<int> numbers)
{
    m_numbers = std::move(numbers);
    emit settingsChanged();
}

void MatchState::setPowerUpPrice(IntMap prices)
{
    m_powerUpPrice = std::move(prices);
    emit settingsChanged();
}

// Takes five ints in a row, so a swapped pair still compiles; one signal covers them together.
void MatchState::setPrizes(
    int winnerCoins, int entryCoins, int winnerTickets, int winnerScore, int loserScore)
{
    m_winnerCoins = winnerCoins;
    m_entryCoins = entryCoins;
    m_winnerTickets = winnerTickets;
    m_winnerScore = winnerScore;
    m_loserScore = loserScore;
    emit settingsChanged();
}

void MatchState::setWinner(int seat)
{
    m_winner = seat;
    emit resultChanged();
}

void MatchState::setStartedGame(const QString &gameKey)
{
    m_startedGame = gameKey;
    emit nextGameChanged();
}

void MatchState::setReturn(Return step, const QString &gameKey)
{
    // None clears the key, and an empty key keeps the current one: after Offered with "a", Trying
    // without a key still refers to "a".
    const QString game = step == Return::None ? QString() : gameKey.isEmpty() ? m_returnGame : gameKey;
    if (step == m_return && game == m_returnGame)
        return;
    m_return = step;
    m_returnGame = game;
    emit returnChanged();
}

void MatchState::setCatchingUp(bool catchingUp)
{
    if (m_catchingUp == catchingUp)
        return;
    m_catchingUp = catchingUp;
    emit catchingUpChanged();
}

void MatchState::matchRunning(const QString &gameKey)
{
    // Trying is left alone, as the pipeline is being opened then. An empty key differs from an
    // offered "a", so it withdraws the offer.
    if ((m_return == Return::Offered || m_return == Return::NoConnection) && gameKey != m_returnGame)
        setReturn(Return::None);
}

void MatchState::setPlayAgain(bool again)
{
    m_playAgain = again;
    emit nextGameChanged();
}

bool MatchState::takePlayAgain()
{
    if (!m_playAgain)
        return false;
    // Going through the setter announces the cleared wish before the caller gets true.
    setPlayAgain(false);
    return true;
}

} // namespace lumeno
