/*
 * Gathers the fields of several messages in one record, so one message need not fill them all.
 * Strings, lists, grids and the map can be marked absent, but an int left at 0 looks the same as
 * one set to 0. The struct lives in TolvaneLibrary and a using-declaration at the end also makes
 * it lumeno::GameSettings: one type under two names. A forward declaration must therefore use the
 * inner namespace.
 */
#pragma once
// Match description (pipeline request 2000), match result (2001) and the list of open games (entrance reply).

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/Question.h"
#include "protocol/records/Position.h"

namespace lumeno::TolvaneLibrary {

struct GameSettings
{
    int lobbyID = 0;
    int position = 0;
    List<QString> gamerTags;
    List<int> ids;
    List<int> scores;
    QString lobbyName;
    int state = 0;
    int loadingPercent = 0;
    List<QString> playerNames;
    List<int> playerScores;
    QString message;
    List<QString> chatSentences;
    List<int> numbers;
    List<int> playerIDs;
    List<QString> playerColors;
    Grid gameMatrix;
    Grid bombMatrix;
    Grid sawMatrix;
    Grid collectableMatrix;
    List<QStringList> honors;
    // QMap iterates in key order, so insertion order is lost: adding "b" and then "a" yields "a",
    // "b".
    IntMap powerUpPrice;
    int gameDimension = 0;
    QString gameRule;
    QString gamerTag;
    int requestCode = 0;
    int response = 0;
    QString responseMessage;
    List<Question> questions;
    int yourPosition = 0;
    int gameRequest = 0;
    int gameState = 0;
    int currentTurn = 0;
    // Float points: JsonWriter::number writes an x of 3 as 3.0, where an integer field gives 3.
    List<Position> winningPoints;
    int winner = 0;
    int battlingWith = 0;
    int battlingFor = 0;
    int fillColumn = 0;
    int fillRow = 0;
    int fillWith = 0;
    QString gameID;
    List<Position> playerPositions;
    List<int> teamA;
    List<int> teamB;
    // The capital letter is part of the JSON key, since keyOf() drops nothing but a trailing
    // underscore.
    int WinnerCoins = 0;
    int EntryCoins = 0;
    int WinnerTickets = 0;
    int WinnerScore = 0;
    int LoserScore = 0;
    int givenScore = 0;
    int givenCoins = 0;
    List<QString> availableGames;

    LUMENO_RECORD(GameSettings, lobbyID, position, gamerTags, ids, scores, lobbyName, state, loadingPercent, playerNames, playerScores, message, chatSentences, numbers, playerIDs, playerColors, gameMatrix, bombMatrix, sawMatrix, collectableMatrix, honors, powerUpPrice, gameDimension, gameRule, gamerTag, requestCode, response, responseMessage, questions, yourPosition, gameRequest, gameState, currentTurn, winningPoints, winner, battlingWith, battlingFor, fillColumn, fillRow, fillWith, gameID, playerPositions, teamA, teamB, WinnerCoins, EntryCoins, WinnerTickets, WinnerScore, LoserScore, givenScore, givenCoins, availableGames)
};

} // namespace lumeno::TolvaneLibrary

namespace lumeno {
using TolvaneLibrary::GameSettings;
} // namespace lumeno
