/*
 * Drives one quiz round from server messages and frame ticks. A message is parsed in
 * OnMessageReceived and routed by apply to a handler, which changes the page's arrays and emits
 * the matching change signal; a question normally passes through showOptions, setQuestion,
 * syncChoices and broadcastResult. Player input only sends requests, so an avatar or an option
 * colour changes when the server's reply arrives, not on the tap. Handlers set targets and states,
 * while onFrame does the movement and the countdown. Delayed option reveals carry a generation
 * number that ties them to the reset that scheduled them.
 */
#include "QuizWarsEventManager.h"

#include "match/common/AvatarImages.h"
#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/QW_Data.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/Utilities.h"
#include "startup/SharedData.h"

#include <QPointer>
#include <QQmlEngine>

#include <cmath>

namespace lumeno {

namespace {

using Audio = SharedResources::Audio;

// Moves `from` toward `to` by at most `step`.
QPointF moveTowards(QPointF from, QPointF to, double step)
{
    // From (0, 0) toward (30, 40) with step 10 the length is 50, so the result is (6, 8).
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // Returning `to` itself prevents overshoot and ends a flight exactly on its target; the zero
    // test also keeps the division below defined.
    if (length <= step || length == 0.0)
        return to;
    return from + d * (step / length);
}

double moveTowards(double from, double to, double step)
{
    // Within one step the target is returned exactly, so the value cannot oscillate around it.
    if (std::abs(to - from) <= step)
        return to;
    return from + (to > from ? step : -step);
}

// QML reads a QVariantList as an array, which it cannot do with a std::array, so the getters
// convert on each read.
QVariantList colours(const auto &list)
{
    QVariantList out;
    for (const QColor &c : list)
        out.append(c);
    return out;
}

QVariantList flags(const auto &list)
{
    QVariantList out;
    for (bool b : list)
        out.append(b);
    return out;
}

} // namespace

// Leaves exactly kSeats entries in the name and score lists, which broadcastResult relies on when
// it assigns scores by index.
QuizWarsEventManager::QuizWarsEventManager(QObject *parent)
    : GamePage(parent)
{
    // The server sends the first question once the page is open.
    gameReady();
    // A clear board, no taps yet.
    for (int k = 0; k < kOptions; ++k) {
        m_markers[k] = Qt::transparent;
        m_backgrounds[k] = kRestBackground;
        m_frames[k].fill(Qt::white);
    }
    for (int seat = 0; seat < kSeats; ++seat)
        m_avatars[seat] = { m_layout.home(seat), 1.0 };
    // Without a price table the price keeps its default of 0, as it does when the key is absent.
    if (SharedData::PowerUpPrice)
        m_pricePowerUpRemoveOption = SharedData::PowerUpPrice->value(kRemovePriceKey, 0);
    for (int seat = 0; seat < kSeats; ++seat) {
        m_names.append(Utilities::SummarizeTheText(gamerTag(seat), 8));
        m_scoreTexts.append(LocalizationManager::GetLocalizedNumber(0));
    }
    // A seat without a player has no avatar to fetch.
    if (SharedData::playerIDs) {
        // The list may hold fewer or more entries than there are seats, so both bounds are
        // checked.
        for (int seat = 0; seat < kSeats && seat < SharedData::playerIDs->size(); ++seat) {
            const int id = SharedData::playerIDs->at(seat);
            if (id != Codes::NO_PLAYER)
                DownloadAvatar(id, seat);
        }
    }
}

void QuizWarsEventManager::componentComplete()
{
    // The engine is looked up here because an object gets its QML context only after its
    // constructor has run.
    AvatarImages::install(qmlEngine(this));
}

// Avatar positions are stored already reflected, while flight targets come from m_layout, so both
// must switch together. Seat 0's home at x = 48 becomes 360 - 48 = 312.
void QuizWarsEventManager::setMirrored(bool mirrored)
{
    // Reflecting is its own inverse, so repeating it for an unchanged value would throw the
    // avatars to the wrong side.
    if (mirrored == m_layout.mirrored)
        return;
    // Everything that sits somewhere keeps its place in the mirrored drawing.
    const auto reflect = [](QPointF p) { return QPointF(QuizWarsLayout::kWidth - p.x(), p.y()); };
    for (Avatar &a : m_avatars)
        a.position = reflect(a.position);
    m_layout.mirrored = mirrored;
    emit layoutChanged();
    emit avatarsChanged();
}

int QuizWarsEventManager::mySeat() const
{
    return SharedData::position;
}

QString QuizWarsEventManager::powerUpPriceText() const
{
    return LocalizationManager::GetLocalizedNumber(m_pricePowerUpRemoveOption);
}

QStringList QuizWarsEventManager::optionTexts() const
{
    return QStringList(m_texts.begin(), m_texts.end());
}

QVariantList QuizWarsEventManager::optionTextVisible() const
{
    return flags(m_textShown);
}

QVariantList QuizWarsEventManager::optionButtonVisible() const
{
    return flags(m_buttonShown);
}

QVariantList QuizWarsEventManager::markerColors() const
{
    return colours(m_markers);
}

QVariantList QuizWarsEventManager::backgroundColors() const
{
    return colours(m_backgrounds);
}

// Flattens the grid so that option k's spot s is entry 4k + s; option 2, spot 1 is entry 9.
QVariantList QuizWarsEventManager::frameColors() const
{
    QVariantList out;
    for (const auto &option : m_frames) {
        for (const QColor &c : option)
            out.append(c);
    }
    return out;
}

// The state travels with the position. syncChoices does not emit avatarsChanged, so a new state
// reaches QML with the next frame's step.
QVariantList QuizWarsEventManager::avatars() const
{
    QVariantList out;
    for (int seat = 0; seat < kSeats; ++seat) {
        const Avatar &a = m_avatars[seat];
        out.append(
            QVariantMap { { QStringLiteral("x"), a.position.x() }, { QStringLiteral("y"), a.position.y() },
                { QStringLiteral("scale"), a.scale }, { QStringLiteral("state"), m_statePlayer[seat] } });
    }
    return out;
}

QVariantList QuizWarsEventManager::avatarImages() const
{
    QVariantList out;
    for (const QUrl &u : m_avatarImages)
        out.append(u);
    return out;
}

// Bad input ends here: an unparsable record is logged and dropped, and an exception from parsing
// or from a handler is reported instead of leaving the function.
void QuizWarsEventManager::OnMessageReceived(const QByteArray &message)
{
    try {
        const std::optional<QW_Data> data = JsonHelper::GetObject<QW_Data>(message);
        if (!data) {
            Events::Error(QStringLiteral("a Quiz Wars message that is no record was dropped"));
            return;
        }
        apply(*data);
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

// Checks the optional part that a handler dereferences without testing; a request lacking it is
// ignored. broadcastResult and powerUpAnswer test their own optional fields.
void QuizWarsEventManager::apply(const QW_Data &data)
{
    switch (data.gameRequest) {
    case Codes::GAME_REQUEST_QW_SHOW_OPTIONS:
        if (data.question)
            showOptions(data);
        return;
    case Codes::GAME_REQUEST_QW_SET_QUESTION:
        if (data.question)
            setQuestion(data);
        return;
    case Codes::GAME_REQUEST_QW_SYNC_CHOICES:
        if (data.choices)
            syncChoices(data);
        return;
    case Codes::GAME_REQUEST_QW_BROADCAST_RESULT:
        broadcastResult(data);
        return;
    case Codes::GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS:
        powerUpAnswer(data);
        return;
    default:
        return;
    }
}

// Resets the board for a new question. The option texts are only stored here and appear later
// through revealOption.
void QuizWarsEventManager::showOptions(const QW_Data &data)
{
    // Every avatar goes home at full size; every choice is forgotten.
    const double factor = qBound(0.0, kHomeFactor * m_lastDt, 1.0);
    for (int seat = 0; seat < kSeats; ++seat) {
        Avatar &a = m_avatars[seat];
        a.scale = 1.0;
        a.position += (m_layout.home(seat) - a.position) * factor;
        // It becomes a child of its home place, so it sits there whatever the frame time was.
        a.position = m_layout.home(seat);
        // Choice and state are cleared together: a flying state with option 0 would make
        // stepAvatar index option -1.
        m_choices[seat] = QW_Choice {};
        m_statePlayer[seat] = AtRest;
    }
    for (int k = 0; k < kOptions; ++k) {
        m_markers[k] = Qt::transparent;
        m_texts[k].clear();
        m_textShown[k] = false;
        m_backgrounds[k] = kRestBackground;
        m_frames[k].fill(Qt::white);
    }
    // Taps wait for the fourth option, also when no result closed the last question.
    m_tappable = false;
    m_question.clear();
    const Question &q = *data.question;
    m_pendingTexts = { q.option1, q.option2, q.option3, q.option4 };
    // Raising the number makes reveals still waiting from an earlier question return without
    // effect.
    const int generation = ++m_revealGeneration;
    for (int k = 0; k < kOptions; ++k) {
        // The delays are 1.5, 2.0, 2.5 and 3.0 seconds for k = 0 to 3.
        FrameClock::instance().after(kFirstOptionSeconds + k * kOptionStepSeconds, this,
            [this, k, generation] { revealOption(k, generation); });
    }
    emit avatarsChanged();
    emit optionsChanged();
    emit questionChanged();
}

void QuizWarsEventManager::revealOption(int k, int generation)
{
    if (generation != m_revealGeneration)
        return; // a newer question reset the board meanwhile
    m_texts[k] = m_pendingTexts[k];
    m_textShown[k] = true;
    m_buttonShown[k] = true;
    // Taps open only with the last option, so nobody can answer before all four are visible.
    if (k == kOptions - 1)
        m_tappable = true;
    emit optionsChanged();
}

// The text and the designer are handled separately, so a message may bring either one; a null
// string leaves the earlier value standing.
void QuizWarsEventManager::setQuestion(const QW_Data &data)
{
    const Question &q = *data.question;
    if (!q.questionText.isNull()) {
        m_question = q.questionText;
        m_fill = 1.0;
        // The countdown starts with the question text, not with the options; stepCountdown then
        // drains it from full.
        m_startTimer = true;
        emit timerChanged();
    }
    if (!q.providerName.isNull()) {
        m_provider = Utilities::LocalizedFulfill(QStringLiteral("QuestionDesigner"), q.providerName);
        m_providerVisible = true;
    }
    emit questionChanged();
}

// Taps stay open after a choice, so a player can change it until a result closes the question.
void QuizWarsEventManager::tapOption(int k)
{
    if (!m_tappable || k < 0 || k >= kOptions)
        return;
    Audio::PlayTabButtonSound();
    emit optionPressed(k);
    QW_Data d;
    d.gameRequest = Codes::GAME_REQUEST_QW_SET_CHOICE;
    // The page counts options from 0 and the protocol from 1, so tapping k = 2 sends 3.
    d.question.emplace().answer = k + 1;
    send(d);
}

// Turns the server's choices into flights. The stored choice is the target stepAvatar reads on
// later frames, so only the state and target change here, not the position.
void QuizWarsEventManager::syncChoices(const QW_Data &data)
{
    bool changed = false;
    // The qualified name is needed because the nested QW_Choice hides the protocol record of the
    // same name inside this class.
    for (const lumeno::QW_Choice &c : *data.choices) {
        // The seat, option and spot index the page's arrays; anything else is dropped.
        if (c.player < 0 || c.player >= kSeats || c.option < 1 || c.option > kOptions || c.spot < 0
            || c.spot >= kSpots)
            continue;
        QW_Choice &mine = m_choices[c.player];
        // Option 0 means no choice yet, so this avatar leaves home and also shrinks on its way.
        if (mine.option == 0) {
            mine = { c.player, c.option, c.spot };
            m_statePlayer[c.player] = FirstFlight;
            changed = true;
            continue;
        }
        // A repeated entry for an unchanged choice must not restart a flight or clear the frame
        // already coloured.
        if (mine.option == c.option && mine.spot == c.spot)
            continue;
        // The old place is saved before it is overwritten, because its frame is turned white
        // below. Option numbers start at 1, hence the - 1 in the index.
        m_oldOption[c.player] = mine.option;
        m_oldSpot[c.player] = mine.spot;
        mine.option = c.option;
        mine.spot = c.spot;
        m_statePlayer[c.player] = Moving;
        m_frames[m_oldOption[c.player] - 1][m_oldSpot[c.player]] = Qt::white;
        changed = true;
    }
    if (changed)
        emit optionsChanged();
}

void QuizWarsEventManager::broadcastResult(const QW_Data &data)
{
    if (data.scores) {
        // Seats beyond the end of a short score list keep their previous text.
        for (int seat = 0; seat < kSeats && seat < data.scores->size(); ++seat)
            m_scoreTexts[seat] = LocalizationManager::GetLocalizedNumber(data.scores->at(seat));
        emit scoresChanged();
    }
    // Stopping the countdown here keeps its end sound from playing after the result; the bar goes
    // back to full.
    m_startTimer = false;
    m_fill = 1.0;
    emit timerChanged();
    // A missing question gives 0, which fails the range test, so the colours and the tap state
    // stay as they are.
    const int answer = data.question ? data.question->answer : 0;
    if (answer >= 1 && answer <= kOptions) {
        for (int k = 0; k < kOptions; ++k) {
            // An answer of 3 marks k = 2 as right and the other three as wrong.
            const bool right = k == answer - 1;
            m_markers[k] = right ? kRightMarker : kWrongMarker;
            m_backgrounds[k] = right ? kRightBackground : kWrongBackground;
        }
        m_tappable = false;
    }
    emit optionsChanged();
}

// Checks the balance locally and asks for confirmation; the request is sent only from the dialog's
// accept callback.
void QuizWarsEventManager::powerUpRemoveOptions()
{
    Audio::PlayTabButtonSound();
    if (SharedData::UserData::Coins <= m_pricePowerUpRemoveOption) {
        toast(
            LocalizationManager::GetLocalizedValue(QStringLiteral("LowCoins")), kLowCoinsSeconds);
        return;
    }
    const QString text = Utilities::Fulfill(LocalizationManager::GetLocalizedValue(QStringLiteral("PowerUp")),
        LocalizationManager::GetLocalizedNumber(m_pricePowerUpRemoveOption));
    DialogKit::instance();
    // The dialog can outlive the page. A QPointer turns null when the page is destroyed, so a late
    // confirmation does nothing.
    QPointer<QuizWarsEventManager> self(this);
    SharedResources::yesOrNoDialog->Show(
        [self] {
            if (self)
                self->buyPowerUp();
        },
        {}, text);
}

// Changes no coins and no options; the reply comes back through apply to powerUpAnswer under the
// same request code.
void QuizWarsEventManager::buyPowerUp()
{
    QW_Data d;
    d.gameRequest = Codes::GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS;
    send(d);
}

// An accepted purchase colours options. A reply without that, or without a list, shows its message
// if it has one.
void QuizWarsEventManager::powerUpAnswer(const QW_Data &data)
{
    if (data.response == Codes::RESPONSE_OK && data.removeOptions) {
        // The removed options turn red and stay tappable.
        for (int i = 0; i < 2 && i < data.removeOptions->size(); ++i) {
            // These indices count from 0, unlike Question's answer. An index outside 0 .. 3 is
            // skipped and the other one still applies.
            const int k = data.removeOptions->at(i);
            if (k < 0 || k >= kOptions)
                continue;
            m_markers[k] = kWrongMarker;
            m_backgrounds[k] = kWrongBackground;
        }
        emit optionsChanged();
        return;
    }
    if (!data.message.isNull())
        toast(data.message, kRefusalSeconds);
}

void QuizWarsEventManager::onFrame(double dt)
{
    m_lastDt = dt;
    bool moved = false;
    // stepAvatar stands before the || so that it runs for every seat; the other way round, the
    // first moving avatar would stop the rest from being stepped.
    for (int seat = 0; seat < kSeats; ++seat)
        moved = stepAvatar(seat, dt) || moved;
    if (moved)
        emit avatarsChanged();
    stepCountdown(dt);
}

// Returns whether the avatar was in flight, including the frame it lands, so that its final
// position is also announced.
bool QuizWarsEventManager::stepAvatar(int seat, double dt)
{
    const int state = m_statePlayer[seat];
    if (state == AtRest)
        return false;
    const QW_Choice &c = m_choices[seat];
    // The option is at least 1 here, because syncChoices sets it together with the flying state
    // and showOptions clears both.
    const QPointF target = m_layout.spot(c.option - 1, c.spot);
    Avatar &a = m_avatars[seat];
    if (state == FirstFlight)
        a.scale = moveTowards(a.scale, kSpotScale, kShrinkSpeed * dt);
    // Scaling by dt keeps the speed independent of the frame rate; at 60 frames a second a step is
    // about 10.8 units.
    a.position = moveTowards(a.position, target, kFlightSpeed * dt);
    const QPointF d = target - a.position;
    if (std::hypot(d.x(), d.y()) < kArrived) {
        a.position = target;
        m_statePlayer[seat] = AtRest;
        // The frame takes the seat's colour only on landing, so a spot stays uncoloured while its
        // avatar is on the way.
        m_frames[c.option - 1][c.spot] = kSeatColors[seat];
        emit optionsChanged();
    }
    return true;
}

void QuizWarsEventManager::stepCountdown(double dt)
{
    if (!m_startTimer)
        return;
    // The bar would need 7.8 seconds to empty but stops just below 0.1, after about 0.9 × 7.8 =
    // 7.02 seconds.
    m_fill = qMax(0.0, m_fill - dt / kCountdownSeconds);
    if (m_fill < kCountdownEnd) {
        // Cleared at the same moment as the sound plays, so the sound is heard once per countdown.
        m_startTimer = false;
        Audio::PlayEndLoadingSound();
    }
    emit timerChanged();
}

// The result arrives through a callback, so a seat's image URL stays empty until then; `seat` must
// be below kSeats.
void QuizWarsEventManager::DownloadAvatar(int playerId, int seat)
{
    fetchAvatar(playerId, QStringLiteral("qw-%1").arg(seat), [this, seat](const QUrl &url) {
        m_avatarImages[seat] = url;
        emit avatarImagesChanged();
    });
}

// A seat outside the player list still gives the click sound but opens no card.
void QuizWarsEventManager::tapPlate(int seat)
{
    Audio::PlayTabButtonSound();
    if (SharedData::playerIDs && seat >= 0 && seat < SharedData::playerIDs->size())
        m_card.Show(SharedData::playerIDs->at(seat));
}

} // namespace lumeno
