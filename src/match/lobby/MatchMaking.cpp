/*
 * Drives the lobby from three sources: server messages fill the seats, the status line and the
 * bar's target; the frame clock animates them; and MatchState's signals bring the lobby name and
 * the match result. Seats can change only after the first settings message has created the cells,
 * which m_onceTime records by turning false. Replies that arrive late are compared with the seat's
 * present player or with the dialog's generation, so an old answer does not overwrite newer
 * content.
 */
#include "MatchMaking.h"

#include "match/common/AvatarImages.h"
#include "match/common/MatchServices.h"
#include "match/common/StatusDots.h"
#include "match/common/WinnerAvatar.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/Utilities.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QPointer>
#include <QQmlEngine>

namespace lumeno {

namespace {

using Audio = SharedResources::Audio;

QString searching()
{
    return LocalizationManager::GetLocalizedValue(QStringLiteral("Searching"));
}

// A list not yet set or a seat outside it gives NO_PLAYER, so showResult() can pass the winner
// value without checking it first.
int seatId(int seat)
{
    const auto &ids = SharedData::playerIDs;
    return ids && seat >= 0 && seat < ids->size() ? ids->at(seat) : Codes::NO_PLAYER;
}

// Tested against its own list, because the tags and the ids are separate and need not have the
// same length.
QString seatTag(int seat)
{
    const auto &tags = SharedData::gamerTags;
    return tags && seat >= 0 && seat < tags->size() ? tags->at(seat) : QString();
}

} // namespace

MatchMaking::MatchMaking(QObject *parent)
    : QObject(parent)
{
    m_cup.setSigned(true);
    m_coin.setSigned(true);
    connect(&FrameClock::instance(), &FrameClock::frame, this, &MatchMaking::onFrame);
    if (MatchServices *match = Service<MatchServices>::get()) {
        // Listening starts before the ready message goes out, so that whatever the server sends in
        // answer finds this page as the listener.
        match->setListener(this);
        match->lobbyReady();
    }
    Audio::PlayJoinSound();
    m_playSound = true;
    m_lobbyName = SharedData::lobbyName;
    connect(&MatchState::instance(), &MatchState::settingsChanged, this, &MatchMaking::onSettingsChanged);
    connect(&MatchState::instance(), &MatchState::resultChanged, this, &MatchMaking::onResultChanged);
    // The lobby opens again after a game page with the result already in: it shows at once.
    onResultChanged();
}

MatchMaking::~MatchMaking()
{
    // The services were given a plain pointer to this page, so it has to be withdrawn before the
    // object is gone.
    if (MatchServices *match = Service<MatchServices>::get())
        match->clearListener(this);
    Audio::stopWinnerSound();
    Audio::stopLoserSound();
}

void MatchMaking::componentComplete()
{
    // Done here and not in the constructor, because QML ties the object to its engine only after
    // constructing it, and qmlEngine() would return null there.
    AvatarImages::install(qmlEngine(this));
}

int MatchMaking::columnsFor(int seats)
{
    switch (seats) {
    case 25:
        return 3;
    case 4:
        return 2;
    case 2:
        return 1;
    default:
        return -1;
    }
}

void MatchMaking::OnMessageReceived(const QByteArray &message)
{
    // Both the pipeline and the retry timer enter here, so a standard exception from one bad
    // message is reported and does not travel into either of them.
    try {
        HandleRequest(message);
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void MatchMaking::HandleRequest(const QByteArray &message)
{
    const std::optional<DataClass> decoded = JsonHelper::GetObject<DataClass>(message);
    if (!decoded)
        return;
    const DataClass &data = *decoded;

    // A null text means the message carries no status and the old one stays. An empty but non-null
    // text replaces it and so clears the line. The start time is reset so that the dots begin
    // their cycle anew with each text.
    if (!data.message.isNull()) {
        m_status = data.message;
        m_statusStart = FrameClock::instance().time();
        emit statusChanged();
    }

    if (data.request == Codes::REQUEST_SYNC_GAME_SETTINGS) {
        // Only the first settings with a player list build the cells; later ones just refill them.
        if (data.gameSettings && m_onceTime && data.gameSettings->playerIDs)
            createCells(int(data.gameSettings->playerIDs->size()));
        if (SharedData::playerIDs) {
            // The ids come from the shared list, not from this message, and that list can be
            // longer than the grid, which holds at most 25 seats. Both bounds are therefore
            // needed.
            for (int k = 0; k < SharedData::playerIDs->size() && k < m_seats.size(); ++k) {
                const int id = SharedData::playerIDs->at(k);
                if (id == Codes::NO_PLAYER)
                    setSeatEmpty(k);
                else
                    setSeatPlayer(k, id, Utilities::SummarizeTheText(seatTag(k), 11));
            }
        }
    }

    if (data.gameRequest == Codes::GAME_REQUEST_GB_ADD_PLAYER && data.account) {
        const int seat = data.account->position;
        if (m_onceTime || seat < 0 || seat >= m_seats.size()) {
            // Before the cells exist the player cannot be placed; the next settings place them.
            Events::Error(QStringLiteral("ADD_PLAYER for seat %1 without its cell").arg(seat));
        } else {
            // MatchState is told before the cell is filled, because setSeatPlayer() starts an
            // avatar request whose reply is accepted only if the shared ids name this player at
            // this seat.
            MatchState::instance().seatPlayer(seat, data.account->id, data.account->gamerTag, data.account->score);
            setSeatPlayer(seat, data.account->id, data.account->gamerTag);
            Audio::PlayJoinSound();
        }
    }

    m_targetProgress = data.loadingPercent;

    if (data.gameRequest == Codes::GAME_REQUEST_GB_REMOVE_PLAYER && data.account) {
        if (m_onceTime) {
            // A removal cannot be skipped the way an early arrival is, so the same message is
            // handled again every 0.033 s until the cells exist. The timer needs its own copy, as
            // the reference may not outlive this call.
            const QByteArray again = message;
            FrameClock::instance().after(
                kRemoveRetrySeconds, this, [this, again] { OnMessageReceived(again); });
        } else {
            const int seat = data.account->position;
            if (seat >= 0 && seat < m_seats.size()) {
                MatchState::instance().emptySeat(seat);
                setSeatEmpty(seat);
            }
        }
    }
}

void MatchMaking::createCells(int count)
{
    m_onceTime = false;
    // Clamped before the columns are chosen, so that grid and model agree: 30 ids give 25 cells in
    // 3 columns.
    count = qBound(0, count, kMaxSeats);
    m_columns = columnsFor(count);
    m_seats.reset(count, searching(), FrameClock::instance().time());
    emit cellsChanged();
}

void MatchMaking::setSeatEmpty(int seat)
{
    const QString text = searching();
    m_seats.update(seat, [&](SeatModel::Seat &s) {
        s.animated = true;
        s.status = text;
        s.avatar = QUrl();
        s.playerId = Codes::NO_PLAYER;
        s.clickable = false;
    });
    // Removed after the seat's URL was cleared, so the cell no longer refers to the picture when
    // it goes.
    AvatarImages::remove(QStringLiteral("lobby-%1").arg(seat));
}

void MatchMaking::setSeatPlayer(int seat, int playerId, const QString &status)
{
    m_seats.update(seat, [&](SeatModel::Seat &s) {
        s.animated = false;
        s.dots.clear();
        s.status = status;
        s.playerId = playerId;
        s.clickable = true;
    });
    SetAvatarPicture(playerId, seat, true);
}

// Works in up to two rounds. The first shows the stored avatar and then asks for a digest check;
// if that downloads a new picture, the second round reads the store again with `thenCheck` false,
// which keeps the two calls from triggering each other endlessly.
void MatchMaking::SetAvatarPicture(int userId, int position, bool thenCheck)
{
    if (m_onceTime || position < 0 || position >= m_seats.size())
        return;
    MatchServices *match = Service<MatchServices>::get();
    if (!match)
        return;
    // The replies may come after the lobby has closed, so the callbacks hold a guarded pointer
    // instead of `this`.
    QPointer<MatchMaking> self(this);
    match->getAvatar(userId, [self, userId, position, thenCheck](MatchServices::Bytes bytes) {
        if (!self)
            return;
        // A picture that arrives after its seat changed hands is not shown.
        if (seatId(position) == userId && bytes && !bytes->isEmpty()) {
            // The name depends on the seat, not the player, which lets setSeatEmpty() remove the
            // picture knowing only the seat. An empty URL leaves the cell's present picture alone.
            const QUrl url = AvatarImages::put(QStringLiteral("lobby-%1").arg(position), *bytes);
            if (!url.isEmpty())
                self->m_seats.update(position, [&](SeatModel::Seat &s) { s.avatar = url; });
        }
        if (!thenCheck)
            return;
        if (MatchServices *services = Service<MatchServices>::get()) {
            services->checkAvatarHash(userId, bytes, [self, userId, position] {
                if (self)
                    self->SetAvatarPicture(userId, position, false);
            });
        }
    });
}

void MatchMaking::tapSeat(int seat)
{
    // The range is tested before at() is reached. setSeatEmpty() clears `clickable` together with
    // the id, so a vacated seat does not open a card for NO_PLAYER.
    if (seat < 0 || seat >= m_seats.size() || !m_seats.at(seat).clickable)
        return;
    Audio::PlayTabButtonSound();
    m_card.Show(m_seats.at(seat).playerId);
}

void MatchMaking::back()
{
    Audio::PlayTabButtonSound();
    if (MatchServices *match = Service<MatchServices>::get())
        match->disconnect();
}

bool MatchMaking::playAgainAvailable() const
{
    return !MatchState::instance().startedGame().isEmpty();
}

bool MatchMaking::playAgainChosen() const
{
    return MatchState::instance().playAgain();
}

void MatchMaking::playAgain()
{
    MatchState &match = MatchState::instance();
    // A second tap ends here, since the choice is already stored. It is kept in MatchState rather
    // than in the page, so it outlasts the lobby.
    if (!m_dialogVisible || match.startedGame().isEmpty() || match.playAgain())
        return;
    Audio::PlayTabButtonSound();
    match.setPlayAgain(true);
    emit dialogChanged();
}

void MatchMaking::SetModeNames(const QString &name1, const QString &name2)
{
    m_mode1 = name1;
    m_mode2 = name2;
    // Both setters send all four values, so a receiver has the full set whichever of the two was
    // called last.
    emit modesChanged(m_mode1, m_mode2, m_vote1, m_vote2);
}

void MatchMaking::SetVotesCount(int vote1, int vote2)
{
    m_vote1 = vote1;
    m_vote2 = vote2;
    emit modesChanged(m_mode1, m_mode2, m_vote1, m_vote2);
}

void MatchMaking::onFrame(double dt)
{
    // Repeated each frame, this settles at the target divided by 99. A target of 50 gives 0.5,
    // then 0.505, then about 0.50505; a target of 100 gives 1.0, then 1.01, which is why the
    // result is clamped below.
    m_progress = (m_progress + m_targetProgress) / 100.0;
    const double target = qBound(0.0, m_progress, 1.0);
    // The bar covers the fraction 2 * dt of the remaining gap in each frame: at dt = 0.016 an
    // empty bar with target 1 moves to 0.032. The clamp makes a frame of half a second or longer
    // land on the target instead of passing it.
    const double factor = qBound(0.0, 2.0 * dt, 1.0);
    const double fill = qBound(0.0, m_fill + (target - m_fill) * factor, 1.0);
    if (fill != m_fill) {
        m_fill = fill;
        emit fillChanged();
    }
    // The easing only creeps towards 1, so being within 0.01 counts as full. The flag is not set
    // again after construction, which limits the sound to once per lobby.
    if (qAbs(m_fill - 1.0) < 0.01 && m_playSound) {
        m_playSound = false;
        Audio::PlayEndLoadingSound();
    }
    const double now = FrameClock::instance().time();
    m_seats.animate(now);
    const QString dots = m_status.isEmpty() ? QString() : StatusDots::at(now - m_statusStart);
    // Compared first so that QML is notified when the dots change, not on every frame.
    if (dots != m_statusDots) {
        m_statusDots = dots;
        emit statusChanged();
    }
}

void MatchMaking::onSettingsChanged()
{
    if (m_lobbyName != SharedData::lobbyName) {
        m_lobbyName = SharedData::lobbyName;
        emit lobbyNameChanged();
    }
    onResultChanged();
}

void MatchMaking::onResultChanged()
{
    // The result shows once the seats are known: whichever of the two arrives last shows it.
    if (SharedData::playerIDs && SharedData::Winner != Codes::NO_PLAYER)
        showResult();
}

void MatchMaking::showResult()
{
    // Read before the next line clears the shared value. The clearing matters because
    // onResultChanged() runs again on every settings change and would otherwise open the dialog
    // anew.
    const int w = SharedData::Winner;
    MatchState::instance().setWinner(Codes::NO_PLAYER); // one result, one dialog
    m_dialogVisible = true;
    // Ties the avatar reply and the closing timer to this dialog. If a second result comes 10 s
    // after the first, the first timer fires at 15 s, finds generation 2 instead of 1 and does
    // nothing; the second closes the dialog at 25 s.
    const int generation = ++m_dialogGeneration;
    if (w == Codes::WINNER_DRAW) {
        // A level match: nobody's avatar, no sparks, the awards as usual.
        Audio::PlayEndLoadingSound();
        m_effectsVisible = false;
        m_dialogOutcome = QStringLiteral("draw");
        m_dialogStatus = LocalizationManager::GetLocalizedValue(QStringLiteral("ItsADraw"));
    } else if (w == SharedData::position) {
        Audio::PlayWinnerSound();
        m_effectsVisible = true;
        m_dialogOutcome = QStringLiteral("won");
        m_dialogStatus = LocalizationManager::GetLocalizedValue(QStringLiteral("YouWon"));
    } else {
        Audio::PlayLoserSound();
        m_effectsVisible = false;
        m_dialogOutcome = QStringLiteral("lost");
        m_dialogStatus = LocalizationManager::GetLocalizedValue(QStringLiteral("TryHarderNextTime"));
    }
    // The winner is given as a seat, so it is turned into a player id here. Without a player at
    // that seat there is neither a loading circle nor a fetch.
    const int winnerId = seatId(w);
    m_loadingCircle = winnerId != Codes::NO_PLAYER;
    m_winnerAvatar = QUrl();
    if (winnerId != Codes::NO_PLAYER) {
        QPointer<MatchMaking> self(this);
        WinnerAvatar::fetch(this, winnerId, [self, generation](const QByteArray &bytes) {
            if (!self || generation != self->m_dialogGeneration)
                return;
            self->m_loadingCircle = false;
            self->m_winnerAvatar = AvatarImages::put(QStringLiteral("winner-dialog"), bytes);
            emit self->dialogChanged();
        });
    }
    m_cup.start(0, SharedData::GivenScore);
    m_coin.start(0, SharedData::GivenCoins);
    m_dialogGamerTag = Utilities::SummarizeTheText(seatTag(w), 7);
    if (MatchServices *match = Service<MatchServices>::get())
        match->refreshAccount();
    // One signal covers all the dialog fields set above, so QML reads them only once they are
    // consistent; the avatar follows with a signal of its own.
    emit dialogChanged();
    FrameClock::instance().after(kDialogSeconds, this, [this, generation] {
        if (generation != m_dialogGeneration || !m_dialogVisible)
            return;
        m_dialogVisible = false;
        emit dialogChanged();
    });
}

} // namespace lumeno
