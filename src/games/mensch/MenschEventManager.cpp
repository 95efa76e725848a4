/*
 * Turns the server's Mensch messages into a running board and sends the local player's taps back.
 * The constructor computes the coordinates of the board's places once, rotated for the local seat;
 * after that, incoming messages change state through apply, and onFrame advances the dice and the
 * pawns. Pawn records are indexed by player and pawn, while the pawn model, home slots and end
 * squares use the flat index 3 * player + pawn. Delayed steps run on FrameClock and carry a
 * generation number, so a step scheduled before a newer call finds its number outdated and does
 * nothing.
 */
#include "MenschEventManager.h"

#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/MenschClass.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/Utilities.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QLineF>
#include <QVariantMap>

#include <cmath>

namespace lumeno {

namespace {

using Audio = SharedResources::Audio;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTrackRadius = 3.9;
// End squares run inward: index 0 is the outermost and index 2 the nearest to the centre.
constexpr double kEndRadius[3] = { 3.0, 2.2, 1.4 };
// Home slots along the corner's diagonal: distance from the centre and to the side.
constexpr double kHomeAlong[3] = { 5.3, 5.3, 6.2 };
// Two slots sit side by side, 1.24 units apart, and the third lies 0.9 units further out on the
// diagonal itself.
constexpr double kHomeAcross[3] = { -0.62, 0.62, 0.0 };

// Converts an angle and two offsets into board units, with the origin at the board's corner and y
// growing downwards. At 135 degrees and along 3.9 the result is about (2.24, 7.76), bottom left.
// The across offset is perpendicular to the diagonal.
QPointF polar(double degrees, double along, double across = 0.0)
{
    const double a = degrees * kPi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double half = MenschEventManager::kBoardUnits / 2.0;
    return { half + along * c - across * s, half + along * s + across * c };
}

} // namespace

MenschEventManager::MenschEventManager(QObject *parent)
    : GamePage(parent)
{
    // Must come before the pawns are placed, because they take their positions from the
    // coordinates filled in here.
    layOut();
    // Every pawn starts at home, in its own slot; every end-square light is off.
    for (int i = 0; i < MenschPawnModel::kCount; ++i)
        m_pawnModel.setAt(i, m_coordinates[0][i]);
    for (int seat = 0; seat < 4; ++seat) {
        const QString tag = gamerTag(seat);
        m_names.append(tag.isEmpty() ? QString() : Utilities::SummarizeTheText(tag, kNameLimit));
    }
    gameReady();
}

// A position outside 0 to 3 falls back to seat 0, so the layout and the light indices stay in
// range. myTurn compares the raw position instead, so such a player is never on turn.
int MenschEventManager::localSeat() const
{
    return SharedData::position >= 0 && SharedData::position < 4 ? SharedData::position : 0;
}

bool MenschEventManager::myTurn() const
{
    return m_currentTurn >= 0 && m_currentTurn == SharedData::position;
}

void MenschEventManager::layOut()
{
    // The track is a ring, walked clockwise; each player's entry square, end squares and home
    // slots lie on one diagonal, and the local player's diagonal points to the bottom left.
    const int local = localSeat();
    // The local player gets 135 degrees and each following seat 90 more. With local seat 1, player
    // 2 gets 225 degrees, and that player's entry square, 12, gets the same angle from 135 + 15 *
    // (12 - 6).
    const auto seatAngle = [local](int player) { return 135.0 + 90.0 * ((player - local + 4) % 4); };
    for (int s = 0; s < 24; ++s)
        m_coordinates[1][s] = polar(135.0 + 15.0 * (s - 6 * local), kTrackRadius);
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 3; ++k) {
            m_coordinates[0][3 * p + k] = polar(seatAngle(p), kHomeAlong[k], kHomeAcross[k]);
            m_coordinates[2][3 * p + k] = polar(seatAngle(p), kEndRadius[k]);
        }
    }
    const auto place = [this](int level, int index, int player) {
        const QPointF at = m_coordinates[level][index];
        return QVariantMap { { QStringLiteral("level"), level }, { QStringLiteral("index"), index },
            { QStringLiteral("x"), at.x() }, { QStringLiteral("y"), at.y() },
            { QStringLiteral("player"), player } };
    };
    for (int i = 0; i < 12; ++i)
        m_places.append(place(0, i, i / 3));
    // Every sixth square is a player's entry: square 12 belongs to player 2. The squares between
    // carry -1, no player.
    for (int s = 0; s < 24; ++s)
        m_places.append(place(1, s, s % 6 == 0 ? s / 6 : -1));
    for (int i = 0; i < 12; ++i)
        m_places.append(place(2, i, i / 3));
}

// Levels are 0 home, 1 track and 2 end. Levels 0 and 2 fill just 12 of the 24 entries in their
// row, hence the smaller bound; a bad level or index returns the point (0, 0).
QPointF MenschEventManager::pawnPlaceCoordinates(int level, int index) const
{
    if (level < 0 || level > 2 || index < 0 || index >= (level == 1 ? 24 : 12))
        return {};
    return m_coordinates[level][index];
}

QVariantList MenschEventManager::endLights() const
{
    QVariantList out;
    for (bool lit : m_endLit)
        out.append(lit);
    return out;
}

QVariantList MenschEventManager::sliders() const
{
    QVariantList out;
    for (double v : m_slider)
        out.append(v);
    return out;
}

QVariantList MenschEventManager::seatCorners() const
{
    // Uses the same rotation as seatAngle in layOut, so names and bars match the pawns' corners.
    // For local seat 2 the list is 2, 3, 0, 1.
    QVariantList out;
    for (int p = 0; p < 4; ++p)
        out.append((p - localSeat() + 4) % 4);
    return out;
}

void MenschEventManager::OnMessageReceived(const QByteArray &message)
{
    // The try block also covers apply, so an exception thrown while handling a message is reported
    // here and does not reach the caller.
    try {
        const std::optional<MenschClass> m = JsonHelper::GetObject<MenschClass>(message);
        if (!m) {
            Events::Error(QStringLiteral("a Mensch message that does not decode was dropped"));
            return;
        }
        apply(*m);
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void MenschEventManager::apply(const MenschClass &m)
{
    switch (m.gameRequest) {
    case Codes::GAME_REQUEST_GB_SET_TIMER:
        setTimer(m.position);
        return;
    case Codes::GAME_REQUEST_GB_CANCEL_TIMER:
        cancelTimer(m.position);
        return;
    case Codes::GAME_REQUEST_GB_CHANGE_TURN:
        changeTurn(m.currentTurn);
        return;
    case Codes::GAME_REQUEST_MCH_MOVE_PAWN:
        // A move means the roll is over, so the dice tap is withdrawn before the paths are queued.
        m_diceTappable = false;
        emit diceChanged();
        queueMoves(m.pawnsMoves.value_or(QList<PawnPositionClass>()));
        return;
    case Codes::GAME_REQUEST_MCH_ROLL_DICE:
        rolled(m.diceValue, m.rollFor, m.movablePawns.value_or(QList<PawnPositionClass>()));
        return;
    case Codes::GAME_REQUEST_MCH_SHOW_WINNER:
        MatchState::instance().setWinner(m.winner);
        return;
    default:
        return;
    }
}

void MenschEventManager::setTimer(int seat)
{
    if (seat < 0 || seat >= 4)
        return;
    m_slider[seat] = 1.0;
    m_timerContinue = true;
    // A new countdown of a slider replaces the one it may still be running.
    const int generation = ++m_sliderGeneration[seat];
    emit slidersChanged();
    // The bar stays full for the first second; countdown then reschedules itself once a second.
    FrameClock::instance().after(1.0, this, [this, seat, generation] { countdown(seat, generation); });
}

void MenschEventManager::countdown(int seat, int generation)
{
    if (generation != m_sliderGeneration[seat] || !m_timerContinue || m_slider[seat] <= 0.0)
        return;
    // Each step removes 1 / 14.5, so about 0.03 is left after 14 steps and the fifteenth is
    // clamped to exactly zero, which ends the chain.
    m_slider[seat] = qMax(0.0, m_slider[seat] - kCountdownStep);
    emit slidersChanged();
    if (m_slider[seat] > 0.0)
        FrameClock::instance().after(1.0, this, [this, seat, generation] { countdown(seat, generation); });
}

void MenschEventManager::cancelTimer(int seat)
{
    // The flag is shared by the four seats and is cleared before the range check, so even a cancel
    // without a valid seat stops the pending countdowns; just the named seat's bar is emptied.
    m_timerContinue = false;
    if (seat < 0 || seat >= 4)
        return;
    m_slider[seat] = 0.0;
    emit slidersChanged();
}

void MenschEventManager::changeTurn(int turn)
{
    // Must be read before m_currentTurn is overwritten, and myTurn() below relies on the new
    // value.
    const bool already = m_currentTurn == turn; // the same seat rolls again (a six, a try)
    m_currentTurn = turn;
    removePawnActions();
    m_diceTappable = false;
    emit diceChanged();
    emit turnChanged();
    if (turn == -1)
        return;
    if (myTurn()) {
        // Once per turn, and short: it must be gone before the next player's turn can come.
        if (!already)
            toast(
                LocalizationManager::GetLocalizedValue(QStringLiteral("YOUR_TURN")), kYourTurnToastSeconds);
        lightEnds(true);
        m_diceTappable = true;
        emit diceChanged();
    } else {
        lightEnds(false);
    }
}

void MenschEventManager::lightEnds(bool on)
{
    // Outdates the steps still pending from an earlier call, so a late "on" step cannot relight a
    // square after the turn has gone.
    const int generation = ++m_lightGeneration;
    const int first = 3 * localSeat();
    for (int k = 0; k < 3; ++k) {
        // Captures by value, since two of the three steps run after this function has returned.
        // The first has no delay and runs at once.
        const auto set = [this, generation, place = first + k, on] {
            if (generation != m_lightGeneration || m_endLit[place] == on)
                return;
            m_endLit[place] = on;
            emit endLightsChanged();
        };
        const double delay = on ? kLightOn[k] : kLightOff[k];
        if (delay <= 0.0)
            set();
        else
            FrameClock::instance().after(delay, this, set);
    }
}

void MenschEventManager::removePawnActions()
{
    // A pawn that no tap can move does not glow either.
    for (int i = 0; i < MenschPawnModel::kCount; ++i)
        m_pawnModel.setGlow(i, false, false);
}

void MenschEventManager::startDiceAnimation()
{
    // A tap starts the animation before the server answers; when rolled calls this again, the
    // early return lets the spin continue without restarting its clock.
    if (m_diceRolling)
        return;
    m_diceRolling = true;
    m_diceClock = 0.0;
    emit diceChanged();
}

void MenschEventManager::rolled(int face, int rollFor, const QList<PawnPositionClass> &movable)
{
    // One roll a turn: a roll the server made for an idle player takes the dice's tap as well.
    m_diceTappable = false;
    startDiceAnimation();
    const int generation = ++m_rollGeneration;
    // The movable list is copied into the closure because landing may happen seconds later. The
    // turn and the pawn records are read at landing time.
    auto land = [this, generation, face, movable] {
        if (generation != m_rollGeneration)
            return;
        m_diceRolling = false;
        m_diceRotation = 0.0;
        m_diceScale = 1.0;
        m_diceFace = qBound(1, face, 6);
        emit diceChanged();
        if (!myTurn())
            return;
        const int me = m_currentTurn;
        if (me < 0 || me >= 4)
            return;
        for (int k = 0; k < 3; ++k) {
            const MenschMoveReader::Record r = m_pawns[me][k];
            for (const PawnPositionClass &p : movable) {
                // The server names pawns by level and position, not by number, so each is matched
                // against the records of the player on turn.
                if (p.level == r.level && p.position == r.position) {
                    m_pawnModel.setGlow(3 * me + k, true, true);
                    break;
                }
            }
        }
    };
    // Integer division keeps whole seconds: 1999 gives 1, and anything below 1000 lands the dice
    // immediately.
    const int seconds = qMax(0, rollFor) / 1000;
    if (seconds == 0)
        land();
    else
        FrameClock::instance().after(seconds, this, land);
}

void MenschEventManager::queueMoves(const QList<PawnPositionClass> &moves)
{
    for (const PawnMove &move : MenschMoveReader::read(m_pawns, moves)) {
        // Drops destinations that target() could not look up. Level 0 needs no upper bound,
        // because a pawn sent home goes to its own slot and desPos is not used as an index there.
        const bool valid = move.desPos >= 0
            && (move.desLvl == 0 || (move.desLvl == 1 && move.desPos < 24)
                || (move.desLvl == 2 && move.desPos < 12));
        if (valid)
            m_pawnMovesList.append(move);
    }
}

QPointF MenschEventManager::target(const PawnMove &move) const
{
    if (move.desLvl == 0)
        return m_coordinates[0][3 * move.player + move.index];
    return m_coordinates[move.desLvl][move.desPos];
}

void MenschEventManager::onFrame(double dt)
{
    if (m_diceRolling) {
        // The rolling dice spins, bounces and shows random faces until it lands.
        m_diceClock += dt;
        m_diceRotation = std::fmod(m_diceClock * 540.0, 360.0);
        m_diceScale = 1.0 + 0.12 * std::sin(m_diceClock * 16.0);
        // The face changes every 0.09 seconds in the fixed cycle 1, 6, 5, 4, 3, 2, since n * 5 % 6
        // runs 0, 5, 4, 3, 2, 1.
        m_diceFace = 1 + int(m_diceClock / 0.09) * 5 % 6;
        emit diceChanged();
    }
    // The next move is taken only in WAITING, so one pawn travels at a time. The three state
    // checks follow each other, so a short move can start, arrive and be reported within one
    // frame.
    if (m_pawnState == PawnStates::WAITING && !m_pawnMovesList.isEmpty()) {
        m_currentPawnMove = m_pawnMovesList.takeFirst();
        m_pawnState = PawnStates::MOVING_PAWN;
        m_pawnModel.setMoving(3 * m_currentPawnMove.player + m_currentPawnMove.index, true);
    }
    if (m_pawnState == PawnStates::MOVING_PAWN) {
        const PawnMove &move = m_currentPawnMove;
        const int i = 3 * move.player + move.index;
        const QPointF to = target(move);
        const QPointF from = m_pawnModel.at(i).at;
        // Covers a share of the remaining distance: a quarter per frame at 60 frames a second. The
        // upper bound stops a long frame from overshooting the target.
        QPointF at = from + (to - from) * qBound(0.0, kMoveSpeed * dt, 1.0);
        // Shrinking steps would never quite reach the target, so the pawn snaps to it within
        // kArrival. A step between neighbouring track squares, about 1.02 units, takes nine frames
        // at 60 a second.
        if (QLineF(at, to).length() < kArrival) {
            at = to;
            // The record changes on arrival, not when the move is queued, so tapPawn and the glow
            // matching see the place where the pawn was last drawn at rest.
            m_pawns[move.player][move.index] = MenschMoveReader::recordAfter(move);
            m_pawnModel.setMoving(i, false);
            m_pawnState = PawnStates::SEND_MOVING_FINISHED;
        }
        m_pawnModel.setAt(i, at);
    }
    if (m_pawnState == PawnStates::SEND_MOVING_FINISHED) {
        // Sent once the last queued move has arrived, and just by the client whose turn it is at
        // that moment.
        if (m_pawnMovesList.isEmpty() && myTurn())
            sendRequest(Codes::GAME_REQUEST_MCH_MOVE_PAWN_FINISHED);
        m_pawnState = PawnStates::WAITING;
    }
}

void MenschEventManager::sendRequest(int gameRequest)
{
    DataClass d;
    d.gameRequest = gameRequest;
    send(d);
}

void MenschEventManager::tapDice()
{
    if (!m_diceTappable)
        return;
    Audio::PlayTabButtonSound();
    // Cleared before the request goes out, so a second tap cannot ask for another roll. The dice
    // keeps spinning until the server's answer reaches rolled.
    m_diceTappable = false;
    startDiceAnimation();
    sendRequest(Codes::GAME_REQUEST_MCH_ROLL_DICE);
    emit diceChanged();
}

void MenschEventManager::tapPawn(int pawn)
{
    if (pawn < 0 || pawn >= MenschPawnModel::kCount || !m_pawnModel.at(pawn).tappable)
        return;
    Audio::PlayTabButtonSound();
    // Removing the glow from all pawns first limits the player to one choice per roll.
    removePawnActions();
    // The flat number splits back into player and pawn: 7 is player 2, pawn 1. The request carries
    // the pawn's level and position, and the pawn itself moves only when the server's move message
    // arrives.
    const MenschMoveReader::Record r = m_pawns[pawn / 3][pawn % 3];
    MenschClass m;
    m.gameRequest = Codes::GAME_REQUEST_MCH_MOVE_PAWN;
    PawnPositionClass &chosen = m.pawn.emplace();
    chosen.level = r.level;
    chosen.position = r.position;
    send(m);
}

} // namespace lumeno
