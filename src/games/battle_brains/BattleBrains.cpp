/*
 * Runs a four-lane quiz race from server messages and frame ticks. Messages are parsed and
 * dispatched by request code: progress changes a lane's target or makes it sink, a question is
 * shown after a short delay, and tube replies switch a lane's tube. Taps send only a request, so
 * verdicts and tubes appear when the server answers. The lane array is the shared state: messages
 * write targets and states, each frame moves the characters, and the page reads one list per
 * field, indexed by lane.
 */
#include "BattleBrains.h"

#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/BB_Data.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/Utilities.h"
#include "startup/SharedData.h"

#include <QPointer>

#include <cmath>
#include <functional>

namespace lumeno {

namespace {

using Audio = SharedResources::Audio;

// Moves `from` toward `to` by at most `step`.
double moveTowards(double from, double to, double step)
{
    // Landing exactly on the target prevents overshoot and lets callers detect rest by plain
    // comparison: from 0 to 5 with step 2 gives 2, 4, 5.
    if (std::abs(to - from) <= step)
        return to;
    return from + (to > from ? step : -step);
}

} // namespace

BattleBrains::BattleBrains(QObject *parent)
    : GamePage(parent)
{
    // The server sends the first question once the page is ready.
    gameReady();
    // Without a price table or a tube entry in it, the price stays 0.
    if (SharedData::PowerUpPrice)
        m_pricePowerUpTube = SharedData::PowerUpPrice->value(kTubePriceKey, 0);
    // A lane whose seat has no player keeps an empty name.
    for (int k = 0; k < kLanes; ++k)
        m_names.append(Utilities::SummarizeTheText(gamerTag(k), kNameLimit));
}

int BattleBrains::mySeat() const
{
    return SharedData::position;
}

QString BattleBrains::tubePriceText() const
{
    return LocalizationManager::GetLocalizedNumber(m_pricePowerUpTube);
}

void BattleBrains::setLaneGeometry(int lane, double startX, double startY, double stoneX, double height)
{
    if (lane < 0 || lane >= kLanes)
        return;
    Lane &l = m_lanes[lane];
    // Stored as a length, so a lane target is the start plus a percentage of it.
    const double distance = stoneX - startX;
    // A new layout keeps each character where it was along its lane.
    const double along = l.distance > 0.0 ? (l.x - l.startX) / l.distance : 0.0;
    // The vertical offset is carried over unscaled, so a character that is partly sunk stays as
    // far below its new start. For x, a character at 110 in a lane from 10 to 210 is halfway, and
    // a new lane from 20 to 420 puts it at 220.
    const double below = l.y - l.startY;
    l.startX = startX;
    l.startY = startY;
    l.distance = distance;
    l.height = height;
    l.x = startX + along * distance;
    l.y = startY + below;
    emit charactersChanged();
}

void BattleBrains::OnMessageReceived(const QByteArray &message)
{
    // A parsing or handling exception is reported here and goes no further; a message that yields
    // no object is dropped silently.
    try {
        const std::optional<BB_Data> data = JsonHelper::GetObject<BB_Data>(message);
        if (data)
            apply(*data);
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void BattleBrains::apply(const BB_Data &data)
{
    switch (data.gameRequest) {
    case Codes::GAME_REQUEST_BB_UPDATE_PROGRESS:
        if (data.progresses)
            updateProgress(data.progresses->index, data.progresses->value);
        return;
    case Codes::GAME_REQUEST_BB_SET_QUESTION:
        // One message can carry both the verdict on the last answer and the next question; a
        // response of 0 means there is no verdict to flash.
        if (data.response != 0)
            showVerdict(data.response);
        setQuestion(data.question ? data.question->index : 0);
        return;
    case Codes::GAME_REQUEST_BB_POWERUP_TUBE:
        if (data.response == Codes::RESPONSE_OK) {
            // The seat comes from the message and indexes the lane array, hence the range check.
            if (data.position >= 0 && data.position < kLanes) {
                m_lanes[data.position].tube = true;
                emit tubesChanged();
            }
        } else if (!data.message.isEmpty()) {
            toast(data.message, kToastSeconds);
        }
        return;
    case Codes::GAME_REQUEST_BB_POWERUP_REMOVE_TUBE:
        if (data.position >= 0 && data.position < kLanes) {
            m_lanes[data.position].tube = false;
            emit tubesChanged();
        }
        return;
    default:
        return;
    }
}

void BattleBrains::updateProgress(int seat, int value)
{
    m_position = seat;
    m_value = value;
    if (seat < 0 || seat >= kLanes)
        return;
    Lane &lane = m_lanes[seat];
    // Compared before the new value is stored. A running lane at 40 that receives 25 sinks, and 25
    // becomes its target once it runs again. A drop during Sinking or Returning only changes that
    // target.
    if (value < lane.progress && lane.state == Running) {
        lane.state = Sinking;
        Audio::PlayDrowningSound();
    }
    lane.progress = qBound(0, value, 100);
}

void BattleBrains::showVerdict(int response)
{
    // The tapped side must be read before the flags are cleared, because the timer below also
    // needs it.
    const bool right = m_buttonRight;
    m_buttonRight = false;
    m_buttonLeft = false;
    const int colour = response == RIGHT_ANSWER ? Green : Red;
    if (response == RIGHT_ANSWER)
        Audio::PlayCorrectOptionSound();
    else
        Audio::PlayInCorrectOptionSound();
    (right ? m_rightFlash : m_leftFlash) = colour;
    emit flashChanged();
    // A newer verdict raises the generation, so an older timer cannot cut its flash short.
    const int generation = ++m_flashGeneration;
    FrameClock::instance().after(kFlashSeconds, this, [this, right, generation] {
        if (generation != m_flashGeneration)
            return;
        (right ? m_rightFlash : m_leftFlash) = White;
        emit flashChanged();
    });
}

void BattleBrains::setQuestion(int index)
{
    // The 0.12 s delay is longer than the 0.11 s flash, so the verdict colour is due to end before
    // the new question appears. The index is checked when the timer fires.
    FrameClock::instance().after(kQuestionDelaySeconds, this, [this, index] {
        if (!SharedData::questions || index < 0 || index >= SharedData::questions->size()) {
            Events::Error(QStringLiteral("question %1 is not in the match settings").arg(index));
            return;
        }
        const Question &q = SharedData::questions->at(index);
        m_questionText = q.questionText;
        m_rightNumber = q.rightOption;
        m_leftNumber = q.leftOption;
        m_rightText = LocalizationManager::GetLocalizedNumber(q.rightOption);
        m_leftText = LocalizationManager::GetLocalizedNumber(q.leftOption);
        m_answerable = true;
        emit questionChanged();
    });
}

void BattleBrains::tapRight()
{
    if (m_answerable)
        answer(true);
}

void BattleBrains::tapLeft()
{
    if (m_answerable)
        answer(false);
}

void BattleBrains::answer(bool right)
{
    m_buttonRight = right;
    m_buttonLeft = !right;
    BB_Data d;
    d.gameRequest = Codes::GAME_REQUEST_BB_TAP_NUMBER;
    // The server gets the number on the button, not its side; the side is kept locally for the
    // verdict flash.
    d.question.emplace().answer = right ? m_rightNumber : m_leftNumber;
    send(d);
}

void BattleBrains::tapTube()
{
    Audio::PlayTabButtonSound();
    if (SharedData::UserData::Coins <= m_pricePowerUpTube) {
        toast(
            LocalizationManager::GetLocalizedValue(QStringLiteral("LowCoins")), kLowCoinsSeconds);
        return;
    }
    const QString question
        = Utilities::Fulfill(LocalizationManager::GetLocalizedValue(QStringLiteral("PowerUp")),
            LocalizationManager::GetLocalizedNumber(m_pricePowerUpTube));
    DialogKit::instance();
    // The dialog's callback may run after the page is gone; the guarded pointer then turns it into
    // a no-op.
    QPointer<BattleBrains> self(this);
    SharedResources::yesOrNoDialog->Show(
        [self] {
            if (self)
                self->buyTube();
        },
        {}, question);
}

void BattleBrains::buyTube()
{
    // Neither coins nor lanes change here; the tube shows when the reply with RESPONSE_OK reaches
    // apply.
    BB_Data d;
    d.gameRequest = Codes::GAME_REQUEST_BB_POWERUP_TUBE;
    send(d);
}

void BattleBrains::onFrame(double dt)
{
    bool moved = false;
    // stepLane comes first in the expression so that short-circuiting cannot skip the remaining
    // lanes once one has moved.
    for (Lane &lane : m_lanes)
        moved = stepLane(lane, dt) || moved;
    if (moved)
        emit charactersChanged();
    // The star follows the reported value, not the character's arrival, and the check on the lit
    // star makes the signal fire once per lane.
    if (m_value == 100 && m_position >= 0 && m_position < kLanes && !m_lanes[m_position].star) {
        m_lanes[m_position].star = true;
        emit starsChanged();
    }
}

bool BattleBrains::stepLane(Lane &lane, double dt)
{
    const double x = lane.x, y = lane.y, opacity = lane.opacity;
    const double step = kSpeed * dt;
    switch (lane.state) {
    case Running:
        // At progress 50 in a lane of length 200 starting at 10, the target is 110.
        lane.x = moveTowards(lane.x, lane.progress / 100.0 * lane.distance + lane.startX, step);
        break;
    case Sinking: {
        // Down by its own height, into the water.
        const double depth = lane.startY + lane.height;
        lane.y = moveTowards(lane.y, depth, step);
        lane.opacity = qMax(0.0, lane.opacity - dt / kFadeSeconds);
        if (std::abs(lane.y - depth) < kArrive) {
            lane.state = Returning;
            // The jump back to the start happens at full depth, so the character rises there
            // instead of sliding back along the lane. With a height of 30 the sinking takes about
            // 0.25 s, which leaves the opacity near 0.5.
            lane.x = lane.startX;
        }
        break;
    }
    case Returning:
        lane.y = moveTowards(lane.y, lane.startY, step);
        lane.opacity = qMin(1.0, lane.opacity + dt / kFadeSeconds);
        if (std::abs(lane.y - lane.startY) < kArrive)
            lane.state = Running;
        break;
    }
    // Exact comparison works because moveTowards returns the target itself, so a resting lane
    // causes no signal.
    return lane.x != x || lane.y != y || lane.opacity != opacity;
}

namespace {
// One field of every lane, in lane order, for the page's bindings.
template <class Lanes, class Field> QVariantList laneColumn(const Lanes &lanes, Field field)
{
    QVariantList out;
    for (const auto &lane : lanes)
        out.append(std::invoke(field, lane));
    return out;
}
} // namespace

QVariantList BattleBrains::characterX() const
{
    return laneColumn(m_lanes, &Lane::x);
}

QVariantList BattleBrains::characterY() const
{
    return laneColumn(m_lanes, &Lane::y);
}

QVariantList BattleBrains::characterOpacity() const
{
    return laneColumn(m_lanes, &Lane::opacity);
}

QVariantList BattleBrains::starLit() const
{
    return laneColumn(m_lanes, &Lane::star);
}

QVariantList BattleBrains::tubeVisible() const
{
    return laneColumn(m_lanes, &Lane::tube);
}

} // namespace lumeno
