/*
 * Shows taps and the hint at once on the device and lets the server's records decide what follows.
 * Those records come in through OnMessageReceived and are routed by request code to a board reset,
 * new bar targets or the answer to a hint. The last tapped number is the state they share: it sets
 * where a hint starts and which tiles look pressed after it. The bars run apart from this, with
 * updateProgress storing targets and onFrame easing the shown values towards them.
 */
#include "TapFastPlayground.h"

#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/TF_Data.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/Utilities.h"
#include "startup/SharedData.h"

#include <QPointer>
#include <QRandomGenerator>

namespace lumeno {

namespace {

using Audio = SharedResources::Audio;

// Covers a share of the remaining gap on each call: with dt 0.05 the share is 4.0 * 0.05 = 0.2, so
// a bar going from 0 to 1 shows 0.2, then 0.36. The bound at 1 stops a frame of 0.25 s or longer
// from overshooting the target.
double glide(double from, double to, double dt)
{
    const double t = qBound(0.0, TapFastPlayground::kGlideFactor * dt, 1.0);
    return from + (to - from) * t;
}

} // namespace

TapFastPlayground::TapFastPlayground(QObject *parent)
    : GamePage(parent)
{
    // The board: one tile per number, colours drawn on this device.
    m_gameRule = SharedData::gameRule;
    // A seat outside the tag list leaves the "..." placeholder as the player's name.
    if (SharedData::gamerTags && SharedData::position >= 0
        && SharedData::position < SharedData::gamerTags->size())
        m_myName = SharedData::gamerTags->at(SharedData::position);
    // Without match settings the board is built empty. bounded() excludes its bound, so a draw of
    // 4 gives 0 to 3.
    m_tiles.build(SharedData::numbers ? *SharedData::numbers : QList<int> {},
        [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); });

    // The page is ready for the first number.
    gameReady();
    m_hintText = LocalizationManager::GetLocalizedValue(QStringLiteral("HintTapFast"));
    if (SharedData::PowerUpPrice)
        m_price = SharedData::PowerUpPrice->value(kHintPriceKey, 0);
}

void TapFastPlayground::OnMessageReceived(const QByteArray &message)
{
    // A standard exception from decoding or applying is logged here and does not reach the caller
    // that delivers the messages.
    try {
        const std::optional<TF_Data> data = JsonHelper::GetObject<TF_Data>(message);
        if (!data) {
            Events::Error(QStringLiteral("a Tap Fast message that is no record was dropped"));
            return;
        }
        apply(*data);
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void TapFastPlayground::apply(const TF_Data &data)
{
    switch (data.gameRequest) {
    case Codes::GAME_REQUEST_TF_RESET_PROGRESS:
        resetBoard();
        return;
    case Codes::GAME_REQUEST_TF_UPDATE_PROGRESS:
        updateProgress(data);
        return;
    case Codes::GAME_REQUEST_TF_HINT_POWERUP:
        if (data.response == Codes::RESPONSE_OK) {
            // The hint counts from the last tapped number: after 7 it lights 8 to 12. Raising the
            // generation first makes steps still waiting from an earlier run stop.
            showHint(m_lastPressed, 1, ++m_hintGeneration);
            return;
        }
        // Refused: the board leaves the hint's pressed look; the button stays used up.
        restoreAfterHint();
        if (!data.message.isEmpty())
            toast(data.message, kRefusalSeconds);
        return;
    default:
        return;
    }
}

void TapFastPlayground::setLastPressed(int number)
{
    if (number == m_lastPressed)
        return;
    m_lastPressed = number;
    emit lastPressedChanged();
}

void TapFastPlayground::tapTile(int k)
{
    // at() indexes the list directly, so a k outside the board has to stop here.
    if (k < 0 || k >= m_tiles.count())
        return;
    const int number = m_tiles.at(k).number;
    setLastPressed(number);
    Audio::PlayClickSound();
    m_tiles.change(k, [](TFTiles::Tile &t) {
        t.pressed = true;
        t.picture = TFTiles::kPressed;
    });
    // Sent as it is: the server judges the order and repeated taps.
    TF_Data d;
    d.gameRequest = Codes::GAME_REQUEST_TF_TAP_NUMBER;
    // The record carries the number on the tile, not the tile's index.
    d.fillWith = number;
    send(d);
}

void TapFastPlayground::resetBoard()
{
    // With the last number back at 0, a hint that starts now begins with number 1.
    setLastPressed(0);
    Audio::PlayInCorrectOptionSound();
    m_tiles.changeAll([](TFTiles::Tile &t) {
        t.pressed = false;
        t.picture = t.colour;
    });
}

// Sets the targets and leaves the movement to onFrame. Percentages become fractions held within 0
// to 1: 40 gives 0.4 and 120 gives 1.0.
void TapFastPlayground::updateProgress(const TF_Data &data)
{
    if (!data.progresses)
        return;
    const Progresses &p = *data.progresses;
    m_mvpTarget = qBound(0.0, p.mvpValue / 100.0, 1.0);
    m_myTarget = qBound(0.0, p.myValue / 100.0, 1.0);
    // A leader's seat without a tag keeps the name shown before.
    if (SharedData::gamerTags && p.mvpPosition >= 0 && p.mvpPosition < SharedData::gamerTags->size()) {
        const QString name = SharedData::gamerTags->at(p.mvpPosition);
        if (name != m_mvpName) {
            m_mvpName = name;
            emit namesChanged();
        }
    }
}

void TapFastPlayground::hintPowerUp()
{
    // A used hint's button has no action left.
    if (m_hintUsed)
        return;
    Audio::PlayTabButtonSound();
    if (SharedData::UserData::Coins <= m_price) {
        toast(
            LocalizationManager::GetLocalizedValue(QStringLiteral("LowCoins")), kLowCoinsSeconds);
        return;
    }
    const QString question
        = Utilities::Fulfill(LocalizationManager::GetLocalizedValue(QStringLiteral("PowerUp")),
            LocalizationManager::GetLocalizedNumber(m_price));
    DialogKit::instance();
    // The player may answer after the page is gone; the guarded pointer is null by then and
    // nothing is bought.
    QPointer<TapFastPlayground> self(this);
    SharedResources::yesOrNoDialog->Show(
        [self] {
            if (self)
                self->buyHint();
        },
        {}, question);
}

void TapFastPlayground::buyHint()
{
    if (m_hintUsed)
        return;
    // Set before the request goes out, so a second confirmation finds the hint used and sends
    // nothing.
    m_hintUsed = true;
    emit hintChanged();
    // Only the picture changes, not the pressed flag; the hint's green tiles then show against a
    // board that looks pressed.
    m_tiles.changeAll([](TFTiles::Tile &t) { t.picture = TFTiles::kPressed; });
    TF_Data d;
    d.gameRequest = Codes::GAME_REQUEST_TF_HINT_POWERUP;
    send(d);
}

// Lights one tile per call and schedules the next step itself. From base 7, tile 8 turns green at
// once and tile 12 after 1.6 s; step 6 comes at 2.0 s and restores the board after one more wait,
// at 2.4 s.
void TapFastPlayground::showHint(int base, int step, int generation)
{
    if (generation != m_hintGeneration)
        return;
    // Numbers past the last one are skipped without a wait.
    while (step <= kHintNumbers && base + step > kLastNumber)
        ++step;
    // From base 23 the hint lights 24 and 25, then step 3 is moved up to 6 and the run ends here.
    if (step > kHintNumbers) {
        FrameClock::instance().after(kHintStepSeconds, this, [this, generation] {
            // Checked again because a newer hint may have started during the wait, and its green
            // tiles must not be wiped.
            if (generation != m_hintGeneration)
                return;
            Audio::PlayFillSquareDbSound();
            restoreAfterHint();
        });
        return;
    }
    m_tiles.change(m_tiles.tileOf(base + step), [](TFTiles::Tile &t) { t.picture = TFTiles::kGreen; });
    Audio::PlayDbClick();
    FrameClock::instance().after(
        kHintStepSeconds, this, [this, base, step, generation] { showHint(base, step + 1, generation); });
}

// Works the look out from the last tapped number, not from the pressed flags: with 9, tiles up to
// 9 look pressed and 10 onwards show their colours. Taps made during the hint are therefore
// counted.
void TapFastPlayground::restoreAfterHint()
{
    const int last = m_lastPressed;
    m_tiles.changeAll(
        [last](TFTiles::Tile &t) { t.picture = t.number > last ? t.colour : TFTiles::kPressed; });
}

void TapFastPlayground::onFrame(double dt)
{
    const double my = glide(m_myProgress, m_myTarget, dt);
    const double mvp = glide(m_mvpProgress, m_mvpTarget, dt);
    // Once a glide no longer changes either value, QML is not notified on every frame.
    if (my == m_myProgress && mvp == m_mvpProgress)
        return;
    m_myProgress = my;
    m_mvpProgress = mvp;
    emit progressChanged();
}

} // namespace lumeno
