#include "ConnectFourPlayGround.h"

#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/SharedData.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace lumeno {

namespace {

using Audio = SharedResources::Audio;

} // namespace

ConnectFourPlayGround::ConnectFourPlayGround(QObject *parent)
    : GamePage(parent)
{
    // The server starts the first turn without a game-ready message from this page. The cells
    // are laid out once the board has its width; no column has a landing row before the first
    // hints.
    m_landing.fill(-1);
    for (int seat = 0; seat < 2; ++seat)
        m_names[seat] = gamerTag(seat);
}

void ConnectFourPlayGround::setBoardWidth(double width)
{
    // The old width is zero before the first layout, hence the shift by one on both sides.
    if (qFuzzyCompare(width + 1.0, boardWidth() + 1.0))
        return;
    m_board.layout(width);
    // Landed discs follow their cells.
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            // Discs still falling are left out, since putting them on their cell would cut the
            // fall short; layout() has already scaled their height. The others need this step: a
            // disc that landed while the board had no width sits at 0, and the first layout does
            // not scale it.
            const bool falling = std::any_of(m_falling.cbegin(), m_falling.cend(),
                [&](const Dot &d) { return d.column == c && d.row == r; });
            if (m_board.cell(c, r).disc >= 0 && !falling)
                m_board.moveDisc(c, r, m_board.positionOf(c, r).y());
        }
    }
    emit boardWidthChanged();
}

int ConnectFourPlayGround::localSeat() const
{
    return SharedData::position;
}

bool ConnectFourPlayGround::myTurn() const
{
    return m_currentTurn == SharedData::position;
}

bool ConnectFourPlayGround::occupied(int row, int column) const
{
    return C4Board::inside(column, row) && m_occupied[row][column];
}

void ConnectFourPlayGround::tapColumn(int column)
{
    Audio::PlayTabButtonSound();
    if (!myTurn()) {
        toast(
            LocalizationManager::GetLocalizedValue(QStringLiteral("ItsNotYourTurn")), kNotYourTurnSeconds);
        return;
    }
    // A full column is sent too: the server refuses it.
    C4_data d;
    d.gameRequest = Codes::GAME_REQUEST_C4_FILL_COLUMN;
    d.fillColumn = column;
    send(d);
}

void ConnectFourPlayGround::OnMessageReceived(const QByteArray &message)
{
    // The lambda holds its own copy of the message and does not capture the page, so the task may
    // outlast it. A parse exception is turned into text here and reported later by drainDecoded().
    QFuture<Decoded> decoding = QtConcurrent::run([message] {
        Decoded out;
        try {
            out.data = JsonHelper::GetObject<C4_data>(message);
            if (!out.data)
                out.error = QStringLiteral("connect four: a message that is no record");
        } catch (const std::exception &e) {
            out.error = QStringLiteral("connect four: %1").arg(QString::fromUtf8(e.what()));
        }
        return out;
    });
    // Applied on a frame, once it and every message before it are decoded.
    m_decoding.push_back(decoding);
}

void ConnectFourPlayGround::waitForDecoding()
{
    // Once every future has finished, drainDecoded() meets none that it must wait for and empties
    // the queue.
    for (QFuture<Decoded> &f : m_decoding)
        f.waitForFinished();
    drainDecoded();
}

void ConnectFourPlayGround::drainDecoded()
{
    // Only the oldest messages that are ready: a later one waits for those before it.
    while (!m_decoding.empty() && m_decoding.front().isFinished()) {
        const Decoded decoded = m_decoding.front().result();
        // Removed before it is applied, so a message whose handling throws is reported once and
        // not tried again on the next frame.
        m_decoding.pop_front();
        if (!decoded.data) {
            Events::Error(decoded.error);
            continue;
        }
        try {
            apply(*decoded.data);
        } catch (const std::exception &e) {
            Events::Error(e);
        }
    }
}

void ConnectFourPlayGround::apply(const C4_data &data)
{
    switch (data.gameRequest) {
    case Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER:
        if (myTurn())
            showHints();
        return;
    case Codes::GAME_REQUEST_GB_SET_TIMER:
        setTimer(data.position);
        return;
    case Codes::GAME_REQUEST_GB_CHANGE_TURN:
        m_board.hideHints();
        if (m_currentTurn != data.currentTurn) {
            m_currentTurn = data.currentTurn;
            emit turnChanged();
        }
        return;
    case Codes::GAME_REQUEST_C4_FILL_COLUMN:
        // A cell off the board is a message from nowhere: it changes nothing.
        if (!C4Board::inside(data.fillColumn, data.fillRow)) {
            Events::Error(QStringLiteral("connect four: a disc off the board"));
            return;
        }
        m_occupied[data.fillRow][data.fillColumn] = true;
        if (data.fillWith == 0 || data.fillWith == 1)
            InstantiateCell(data.fillWith, data.fillColumn, data.fillRow);
        return;
    case Codes::GAME_REQUEST_C4_SHOW_WINNER:
        showWinner(data);
        return;
    default:
        return;
    }
}

void ConnectFourPlayGround::showHints()
{
    const QString picture = SharedData::position == 1 ? hintColorPlayerTwo : hintColorPlayerOne;
    for (int c = 0; c < kColumns; ++c) {
        int landing = kRows - 1;
        for (int r = 0; r < kRows; ++r) {
            if (m_occupied[r][c]) {
                landing = r - 1;
                break;
            }
        }
        m_landing[c] = landing;
        if (landing >= 0)
            m_board.setHint(c, landing, true, picture);
    }
}

void ConnectFourPlayGround::setTimer(int seat)
{
    // Both countdowns stop and both sliders refill before one seat starts, so at most one runs.
    // Any seat other than 0 or 1 leaves both full and still.
    for (Countdown &c : m_countdown)
        c.running = false;
    m_slider = { 1.0, 1.0 };
    if (seat == 0 || seat == 1) {
        m_countdown[seat].running = true;
        m_countdown[seat].next = FrameClock::instance().time() + 1.0;
    }
    emit slidersChanged();
}

void ConnectFourPlayGround::stepCountdowns(double now)
{
    bool changed = false;
    for (int seat = 0; seat < 2; ++seat) {
        Countdown &c = m_countdown[seat];
        // Loops so that a long frame catches up on every second it covered, and next advances by
        // whole seconds from its old value so that frame times add no drift. From 1.0, the
        // fourteenth step leaves about 0.034, below kCountdownEnd, and the countdown stops there.
        while (c.running && now >= c.next) {
            m_slider[seat] -= kCountdownStep;
            c.next += 1.0;
            c.running = m_slider[seat] >= kCountdownEnd;
            changed = true;
        }
    }
    if (changed)
        emit slidersChanged();
}

void ConnectFourPlayGround::InstantiateCell(int seat, int column, int row)
{
    if (catchingUp()) {
        // A disc of the match this page came back to lies in its cell at once.
        m_board.putDisc(column, row, seat, m_board.positionOf(column, row).y());
        return;
    }
    // From the top row's height of its column, down to its own cell.
    m_board.putDisc(column, row, seat, m_board.positionOf(0, 0).y());
    m_falling.erase(std::remove_if(m_falling.begin(), m_falling.end(),
                        [&](const Dot &d) { return d.column == column && d.row == row; }),
        m_falling.end());
    m_falling.append({ row, column });
}

void ConnectFourPlayGround::stepFalling(double dt)
{
    // At 60 frames a second this is 1500 / 60 = 25 units. A disc 20 units from its cell is put
    // exactly on it instead of overshooting.
    const double step = kFallSpeed * dt;
    for (int i = 0; i < m_falling.size();) {
        const Dot d = m_falling[i];
        // Read anew each frame, so a disc keeps heading for its cell after the board is resized in
        // mid-fall.
        const double target = m_board.positionOf(d.column, d.row).y();
        const double y = m_board.cell(d.column, d.row).discY;
        const double next = std::abs(target - y) <= step ? target : y + (target > y ? step : -step);
        m_board.moveDisc(d.column, d.row, next);
        // Within half a unit counts as landed. Removing an entry moves the next one into place i,
        // so i advances only when nothing was removed.
        if (std::abs(target - next) < 0.5)
            m_falling.removeAt(i);
        else
            ++i;
    }
}

void ConnectFourPlayGround::showWinner(const C4_data &data)
{
    // The match is over: no turn follows to take the last hints and countdown away.
    m_board.hideHints();
    for (Countdown &c : m_countdown)
        c.running = false;
    // over shares turnChanged as its notify signal, so the signal is sent although the turn itself
    // stays the same.
    if (!m_over) {
        m_over = true;
        emit turnChanged();
    }
    // A result without points still ends the match; it just colours no line.
    if (!data.winningPoints)
        return;
    for (const Point &p : *data.winningPoints) {
        // x is the row, y the column.
        if (C4Board::inside(p.y, p.x) && m_board.cell(p.y, p.x).disc >= 0)
            m_board.setGreen(p.y, p.x);
    }
}

void ConnectFourPlayGround::onFrame(double dt)
{
    // Messages come first, so a disc that arrives now takes its first step in this same frame.
    drainDecoded();
    stepCountdowns(FrameClock::instance().time());
    stepFalling(dt);
}

} // namespace lumeno
