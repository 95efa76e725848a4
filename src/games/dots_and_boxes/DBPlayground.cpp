/*
 * Runs a Dots and Boxes match on the page: taps become requests, and the server's messages decide
 * which lines, boxes and scores are shown. Each message is decoded and applied at once; m_state
 * and m_owners record the lines and owners next to the list model, because every rebuild empties
 * the model. Bombs go from panel to confirmation to tap, then burn a fuse whose end is a delayed
 * call tied to a generation number. onFrame() moves the line blinks, the turn bars and the bomb
 * colours.
 */
#include "DBPlayground.h"

#include "match/common/AvatarImages.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/DB_Data.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "shell/utilities/Utilities.h"
#include "startup/SharedData.h"

#include <QQmlEngine>

#include <cmath>

namespace lumeno {

namespace {

using Audio = SharedResources::Audio;

// t is clamped to 0..1, so a long frame cannot overshoot the target.
double lerp(double from, double to, double t)
{
    t = qBound(0.0, t, 1.0);
    return from + (to - from) * t;
}

// Ping-pong of t between 0 and 1.
double pingPong(double t)
{
    const double m = std::fmod(qMax(0.0, t), 2.0);
    return m <= 1.0 ? m : 2.0 - m;
}

} // namespace

// The scores get at least two entries and the board is built before gameReady(), so the page has
// its state in place when the match begins.
DBPlayground::DBPlayground(QObject *parent)
    : GamePage(parent)
{
    // Scores by seat and the board's size.
    m_scores.fill(0, SharedData::gamerTags ? qMax<int>(2, int(SharedData::gamerTags->size())) : 2);
    m_dimension = SharedData::gameDimension;
    rebuild();
    // The server starts the first turn once the board stands.
    gameReady();
    if (SharedData::playerIDs) {
        const QList<int> &ids = *SharedData::playerIDs;
        for (int seat = 0; seat < 2 && seat < ids.size(); ++seat)
            DownloadAvatar(ids[seat], seat);
    }
    for (int k = 0; k < 2; ++k)
        m_names[k] = Utilities::SummarizeTheText(gamerTag(k), 10);
    showScore(0);
    showScore(1);
    m_markerColor = QColor::fromRgbF(1.0f, 0.35f, 0.35f, 0.15f);
}

// Leaving while a fuse burns would otherwise let its ticking sound go on without the page.
DBPlayground::~DBPlayground()
{
    Audio::StopBombTimerSound();
}

bool DBPlayground::backKey()
{
    // The back key closes the bomb panel first, as its own back button does.
    if (!m_powerUpPanel)
        return false;
    m_powerUpPanel = false;
    emit bombChanged();
    return true;
}

// The QML engine is looked up here because an object created from QML has no engine to offer while
// its constructor runs.
void DBPlayground::componentComplete()
{
    AvatarImages::install(qmlEngine(this));
}

void DBPlayground::setBoardWidth(double w)
{
    if (qFuzzyCompare(w, m_width))
        return;
    m_width = w;
    rebuild();
}

void DBPlayground::setBoardHeight(double h)
{
    if (qFuzzyCompare(h, m_height))
        return;
    m_height = h;
    rebuild();
}

// Builds the model again for the current size, then paints the recorded lines and boxes back onto
// it. A box counts as taken when it has an owner, a line when its state is 1.
void DBPlayground::rebuild()
{
    const int D = m_dimension;
    // The grids are cleared when their size does not fit the dimension, as on the first call. A
    // plain resize leaves them alone, and the loop below draws from them.
    const bool fresh = m_state.size() != (D + 1) * (D + 1);
    if (fresh) {
        m_state.fill(0, (D + 1) * (D + 1));
        m_owners.fill(-1, (D + 1) * (D + 1));
    }
    m_board.build(D, m_width, m_height);
    // A resize keeps what was drawn.
    for (int r = 0; r <= D && !fresh; ++r) {
        for (int c = 0; c <= D; ++c) {
            const DBBoard::Element *e = m_board.at(r, c);
            if (!e)
                continue;
            if (e->kind == DBBoard::Kind::Box && m_owners[r * (D + 1) + c] >= 0) {
                const int owner = m_owners[r * (D + 1) + c];
                m_board.change(r, c, [owner](DBBoard::Element &x) {
                    x.opacity = 1.0;
                    x.picture = owner == 0 ? QStringLiteral("SquareA") : QStringLiteral("SquareB");
                });
            } else if (e->kind != DBBoard::Kind::Box && m_state[r * (D + 1) + c]) {
                const int owner = m_owners[r * (D + 1) + c];
                // The first letter is the owner and the second the direction, taken from the row's
                // parity: seat 1 at row 2 gives "B_h".
                const QString pic
                    = QStringLiteral("%1_%2").arg(owner == 0 ? "O" : "B", r % 2 == 0 ? "h" : "v");
                m_board.change(r, c, [pic](DBBoard::Element &x) {
                    x.picture = pic;
                    x.markerVisible = false;
                });
            }
        }
    }
    emit boardChanged();
}

bool DBPlayground::myTurn() const
{
    return m_currentTurn == SharedData::position;
}

int DBPlayground::stateAt(int row, int column) const
{
    const int D = m_dimension;
    if (row < 0 || column < 0 || row > D || column > D)
        return 0;
    return m_state[row * (D + 1) + column];
}

QString DBPlayground::scoreZero() const
{
    return LocalizationManager::GetLocalizedNumber(m_scores.value(0));
}

QString DBPlayground::scoreOne() const
{
    return LocalizationManager::GetLocalizedNumber(m_scores.value(1));
}

void DBPlayground::showScore(int)
{
    emit scoresChanged();
}

int DBPlayground::bombPrice() const
{
    return SharedData::PowerUpPrice ? SharedData::PowerUpPrice->value(QStringLiteral("Bomb"), 0) : 0;
}

// Gives -1 when the server set no limit, which callers must tell apart from 0, none left. A limit
// of 3 with one bomb used gives 2.
int DBPlayground::bombsLeft() const
{
    const QString key = QStringLiteral("BombsPerPlayer");
    if (!SharedData::PowerUpPrice || !SharedData::PowerUpPrice->contains(key))
        return -1;
    return qMax(0, SharedData::PowerUpPrice->value(key) - m_bombsUsed);
}

QString DBPlayground::bombsLeftText() const
{
    const int left = bombsLeft();
    if (left < 0)
        return QString();
    return Utilities::Fulfill(LocalizationManager::GetLocalizedValue(QStringLiteral("BombsLeft")),
        { LocalizationManager::GetLocalizedNumber(left) });
}

// An exception from decoding or from applying ends here as a reported error, and the page carries
// on with the next message.
void DBPlayground::OnMessageReceived(const QByteArray &message)
{
    try {
        const std::optional<DB_Data> data = JsonHelper::GetObject<DB_Data>(message);
        if (data)
            apply(*data);
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

// The checks are independent rather than a chain, so a chat text and a game action in the same
// message are both handled.
void DBPlayground::apply(const DB_Data &data)
{
    if (!data.message.isNull())
        m_chat.receiveChatListMessage(data.message, data.position);
    if (data.gameRequest == Codes::GAME_REQUEST_GB_SET_TIMER) {
        m_timerFinish = data.finishTime;
        // The full length is measured on arrival, so the bar's target starts at 1. With a finish
        // 30000 ms ahead, it is 0.5 after 15 seconds.
        m_duration = data.finishTime - Clock::instance().epochMs();
    }
    if (data.gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN && data.currentTurn != m_currentTurn) {
        m_currentTurn = data.currentTurn;
        emit turnChanged();
    }
    if (data.gameRequest == Codes::GAME_REQUEST_DB_FILL_LINE) {
        const int D = m_dimension;
        if (data.fillRow >= 0 && data.fillColumn >= 0 && data.fillRow <= D && data.fillColumn <= D) {
            // Recorded beside the model so that rebuild() can draw the line again after a resize.
            m_state[data.fillRow * (D + 1) + data.fillColumn] = 1;
            m_owners[data.fillRow * (D + 1) + data.fillColumn] = data.fillWith;
        }
        BlipLine(data.fillRow, data.fillColumn, data.fillWith);
        Audio::PlayDbClick();
    }
    if (data.request == Codes::GAME_REQUEST_DB_FILL_BLOCKS)
        fillBlocks(data);
    if (data.gameRequest == Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS)
        explodeMessage(data);
}

// Shows a line in its owner's picture and starts its blink. A seat other than 0 or 1, a box or a
// cell without an element is ignored.
void DBPlayground::BlipLine(int row, int column, int seat)
{
    if (seat != 0 && seat != 1)
        return;
    const DBBoard::Element *e = m_board.at(row, column);
    if (!e || e->kind == DBBoard::Kind::Box)
        return;
    const QString picture = QStringLiteral("%1_%2").arg(seat == 0 ? "O" : "B", row % 2 == 0 ? "h" : "v");
    m_board.change(row, column, [&](DBBoard::Element &x) {
        x.markerVisible = false;
        x.markerStriped = false;
        x.picture = picture;
        x.opacity = 1.0;
    });
    // A second blink on the same line would fight the first over its opacity, so the old one goes.
    m_blinks.erase(std::remove_if(m_blinks.begin(), m_blinks.end(),
                       [&](const Blink &b) { return b.row == row && b.column == column; }),
        m_blinks.end());
    m_blinks.append({ row, column, FrameClock::instance().time(), picture });
}

// Each blink runs through the four durations of kBlink: steps 0 and 2 show the line, steps 1 and 3
// hide it. Past the last one no step matches, so the line ends fully visible and the blink is
// dropped.
void DBPlayground::stepBlinks(double now)
{
    for (int i = 0; i < m_blinks.size();) {
        const Blink &b = m_blinks[i];
        const double t = now - b.start;
        double edge = 0.0;
        double opacity = 1.0;
        bool done = true;
        for (int step = 0; step < 4; ++step) {
            edge += kBlink[step];
            if (t < edge) {
                opacity = step % 2 == 0 ? 1.0 : 0.0;
                done = false;
                break;
            }
        }
        const DBBoard::Element *e = m_board.at(b.row, b.column);
        // Writing just the changes spares the views a refresh on every frame.
        if (e && e->opacity != opacity)
            m_board.change(b.row, b.column, [opacity](DBBoard::Element &x) { x.opacity = opacity; });
        // Removal pulls the next blink into slot i, so i moves on only when nothing was removed.
        if (done)
            m_blinks.removeAt(i);
        else
            ++i;
    }
}

// Adds one point per closed box to the seat's score and paints the boxes. explodeMessage() in
// contrast overwrites the scores with the server's totals. In fillPoints x is the row and y the
// column.
void DBPlayground::fillBlocks(const DB_Data &data)
{
    const int seat = data.fillWith;
    if (seat < 0 || !data.fillPoints)
        return;
    if (seat >= m_scores.size())
        m_scores.resize(seat + 1);
    m_scores[seat] += int(data.fillPoints->size());
    showScore(seat);
    const int D = m_dimension;
    for (const Point &p : *data.fillPoints) {
        if (p.x >= 0 && p.y >= 0 && p.x <= D && p.y <= D)
            m_owners[p.x * (D + 1) + p.y] = seat;
        m_board.change(p.x, p.y, [seat](DBBoard::Element &x) {
            x.opacity = 1.0;
            x.picture = seat == 0 ? QStringLiteral("SquareA") : QStringLiteral("SquareB");
        });
        Audio::PlayFillSquareDbSound();
    }
}

// Dots have no entry in the lookup, so a tap on their cells ends at the first check. A box reacts
// just to an armed bomb, while a line takes either a bomb or a fill request.
void DBPlayground::tapCell(int row, int column)
{
    const DBBoard::Element *e = m_board.at(row, column);
    if (!e)
        return;
    // While the panel still asks the price, a tap on the board answers "No": the panel closes
    // and nothing is sent. Only a confirmed bomb is aimed by a tap.
    if (m_powerUpPanel && !m_powerUpConfirmed) {
        m_powerUpPanel = false;
        emit bombChanged();
        return;
    }
    if (e->kind == DBBoard::Kind::Box) {
        if (m_powerUpPanel)
            handleClick(row, column, ClickAction::EXPLOSION);
        return;
    }
    handleClick(row, column, m_powerUpPanel ? ClickAction::EXPLOSION : ClickAction::FILL_LINE);
}

void DBPlayground::handleClick(int row, int column, ClickAction action)
{
    if (!myTurn()) {
        toast(LocalizationManager::GetLocalizedValue(QStringLiteral("ItsNotYourTurn")), 3.0);
        return;
    }
    if (action == ClickAction::FILL_LINE) {
        DB_Data d;
        d.gameRequest = Codes::GAME_REQUEST_DB_FILL_LINE;
        d.fillRow = row;
        d.fillColumn = column;
        // Nothing is drawn yet: the line appears when the server's fill message reaches apply().
        send(d);
        return;
    }
    fireBomb(row, column, true);
}

void DBPlayground::explosionPowerUp()
{
    if (!myTurn()) {
        toast(LocalizationManager::GetLocalizedValue(QStringLiteral("ItsNotYourTurn")), 3.0);
        return;
    }
    // A result of -1 means no limit and passes this test.
    if (bombsLeft() == 0) {
        toast(bombsLeftText(), 3.0);
        return;
    }
    Audio::PlayTabButtonSound();
    m_powerUpPanel = true;
    // Cleared on each opening, since firing a bomb closes the panel but leaves the flag set from
    // the last time.
    m_powerUpConfirmed = false;
    emit bombChanged();
}

void DBPlayground::confirmPowerUp()
{
    if (!m_powerUpPanel || m_powerUpConfirmed)
        return;
    Audio::PlayTabButtonSound();
    m_powerUpConfirmed = true;
    emit bombChanged();
}

QString DBPlayground::powerUpText() const
{
    if (m_powerUpConfirmed)
        return LocalizationManager::GetLocalizedValue(QStringLiteral("TapToDropTheBomb"));
    return Utilities::Fulfill(LocalizationManager::GetLocalizedValue(QStringLiteral("PowerUp")),
        { LocalizationManager::GetLocalizedNumber(bombPrice()) });
}

// Starts the fuse for a bomb of either player. With local set, the request goes out as well, and
// the flag stays up until explodeMessage() sees the server's answer.
void DBPlayground::fireBomb(int row, int column, bool local)
{
    const DBBoard::Element *e = m_board.at(row, column);
    m_powerUpPanel = false;
    m_bomb.active = true;
    m_bomb.markerShown = true;
    m_bomb.local = local;
    m_bomb.row = row;
    m_bomb.column = column;
    m_bomb.start = FrameClock::instance().time();
    // The rectangle is copied because the element pointer would not survive a rebuild during the
    // fuse.
    m_bomb.rect = e ? e->rect : QRectF();
    // Delayed calls are not cancelled but outdated: each keeps the number it was started with. If
    // bomb 1 is refused and the number moves to 2, the first fuse still fires, finds 1 against 2
    // and does nothing.
    const int generation = ++m_bomb.generation;
    Audio::PlayBombTimerSound();
    if (local) {
        DB_Data d;
        d.gameRequest = Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
        d.fillRow = row;
        d.fillColumn = column;
        send(d);
    }
    emit bombChanged();
    FrameClock::instance().after(kBombFuseSeconds, this, [this, generation] {
        if (generation == m_bomb.generation)
            explode();
    });
}

void DBPlayground::explode()
{
    // The fuse has run out: the blast is drawn over the board, which already shows what the
    // server cleared (or, for a bomb the server has not answered yet, what it still holds).
    m_bomb.markerShown = false;
    m_bomb.active = false;
    Audio::StopBombTimerSound();
    Audio::PlayExplosionSound();
    m_explosionVisible = true;
    m_explosionRect = m_bomb.rect;
    m_explosionStart = FrameClock::instance().time();
    const int generation = m_bomb.generation;
    emit bombChanged();
    FrameClock::instance().after(kExplosionSeconds, this, [this, generation] {
        if (generation != m_bomb.generation)
            return;
        m_explosionVisible = false;
        emit bombChanged();
    });
}

// Handles the server's word on a bomb. A refusal stops our own fuse; otherwise the scores and
// cells are taken over at once, and the fuse is started here unless our own tap already did so.
void DBPlayground::explodeMessage(const DB_Data &data)
{
    if (data.response == Codes::RESPONSE_NOK) {
        // Our bomb was refused (the turn had moved, no coins, none left): nothing goes off and
        // the next bomb, ours or the opponent's, starts from a clean state. The shell shows the
        // server's reason.
        if (!m_bomb.local)
            return;
        m_bomb.local = false;
        // If the fuse has already burnt down there is nothing left to stop, and clearing the local
        // flag is enough.
        if (m_bomb.active) {
            m_bomb.active = false;
            m_bomb.markerShown = false;
            ++m_bomb.generation; // the fuse's explosion is off
            Audio::StopBombTimerSound();
            emit bombChanged();
        }
        return;
    }
    QList<QPoint> cells;
    if (data.fillPoints) {
        for (const Point &p : *data.fillPoints)
            cells.append(QPoint(p.x, p.y));
    }
    if (data.playerScores) {
        // Both sizes bound the loop, so a shorter or longer list from the server cannot run past
        // either end.
        for (int s = 0; s < data.playerScores->size() && s < m_scores.size(); ++s)
            m_scores[s] = data.playerScores->at(s);
        emit scoresChanged();
    }
    // Counted on the server's acceptance rather than on the tap, so a refused bomb does not use up
    // the allowance.
    if (data.fillWith == SharedData::position)
        ++m_bombsUsed;
    // The board is the server's at once; the fuse and the blast are only drawn over it.
    resetCells(cells);
    if (m_bomb.local && data.fillWith == SharedData::position) {
        m_bomb.local = false; // our own bomb: its fuse is burning or has burnt
        emit bombChanged();
        return;
    }
    fireBomb(data.fillRow, data.fillColumn, false);
}

// Empties the given cells in the records and in the model. Both are needed: a cell cleared in the
// model alone would come back with the next rebuild().
void DBPlayground::resetCells(const QList<QPoint> &cells)
{
    const int D = m_dimension;
    for (const QPoint &p : cells) {
        const DBBoard::Element *e = m_board.at(p.x(), p.y());
        if (!e)
            continue;
        // No range check is needed here, since at() finds elements solely for rows and columns
        // within 0..D.
        m_state[p.x() * (D + 1) + p.y()] = 0;
        m_owners[p.x() * (D + 1) + p.y()] = -1;
        // A blink still running would set the opacity back to 1 on a later frame.
        m_blinks.erase(std::remove_if(m_blinks.begin(), m_blinks.end(),
                           [&](const Blink &b) { return b.row == p.x() && b.column == p.y(); }),
            m_blinks.end());
        const bool box = e->kind == DBBoard::Kind::Box;
        m_board.change(p.x(), p.y(), [box](DBBoard::Element &x) {
            // A line's picture is hidden and its striped marker takes over until BlipLine()
            // restores both; a box just turns invisible until it is won again.
            x.opacity = 0.0;
            if (!box) {
                x.picture.clear();
                x.markerStriped = true;
                x.markerVisible = true;
            }
        });
    }
}

void DBPlayground::onFrame(double dt)
{
    const double now = FrameClock::instance().time();
    stepBlinks(now);
    stepBars(dt);
    if (m_bomb.markerShown) {
        // A full pulse takes half a second: the alpha climbs from 0.15 to 0.3 in the first 0.25 s
        // and falls back in the next.
        const double f = pingPong(4.0 * (now - m_bomb.start));
        m_markerColor = QColor::fromRgbF(1.0f, 0.35f, 0.35f, float(lerp(0.15, 0.3, f)));
        emit markerColorChanged();
    }
    if (m_explosionVisible) {
        m_explosionAge = now - m_explosionStart;
        emit markerColorChanged();
    }
}

// Eases the bar of the player on turn towards the share of time left and empties the other. Once
// the finish time has passed, the bars stay as they are.
void DBPlayground::stepBars(double dt)
{
    const qint64 now = Clock::instance().epochMs();
    if (m_timerFinish < now)
        return;
    const double remaining = double(m_timerFinish - now);
    const double target = m_duration > 0 ? remaining / double(m_duration) : 0.0;
    // The bar covers this share of its remaining distance per frame: at dt = 0.016 it is 3.2
    // percent, and from dt = 0.5 on it jumps straight to the target.
    const double factor = 2.0 * dt;
    // Any turn value other than 0 shows the bar of seat 1.
    if (m_currentTurn != 0) {
        m_progressVisible[1] = true;
        m_progressVisible[0] = false;
        m_progress[0] = 0.0;
        m_progress[1] = qBound(0.0, lerp(m_progress[1], target, factor), 1.0);
    } else {
        m_progressVisible[0] = true;
        m_progressVisible[1] = false;
        m_progress[1] = 0.0;
        m_progress[0] = qBound(0.0, lerp(m_progress[0], target, factor), 1.0);
    }
    emit barsChanged();
}

void DBPlayground::DownloadAvatar(int playerId, int seat)
{
    fetchAvatar(playerId, QStringLiteral("db-%1").arg(seat), [this, seat](const QUrl &url) {
        m_avatars[seat] = url;
        emit avatarsChanged();
    });
}

// An open chat panel takes the first back press; the page's own back follows with the next.
void DBPlayground::back()
{
    if (m_chat.closePanel())
        return;
    GamePage::back();
}

// Closes the bomb panel if it is open, whether or not the bomb was confirmed, and otherwise asks
// whether to quit the match.
void DBPlayground::backPowerUp()
{
    if (m_powerUpPanel) {
        m_powerUpPanel = false;
        emit bombChanged();
        return;
    }
    Audio::PlayTabButtonSound();
    askToQuit();
}

void DBPlayground::tapPlate(int seat)
{
    Audio::PlayTabButtonSound();
    // The seat is checked against the list of ids, so a plate without a player opens no card.
    if (SharedData::playerIDs && seat >= 0 && seat < SharedData::playerIDs->size())
        m_card.Show(SharedData::playerIDs->at(seat));
}

} // namespace lumeno
