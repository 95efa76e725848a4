/*
 * Runs one match from gathering its players to closing their pipelines. The phase only moves
 * forward, and timers, player messages and lost pipelines each check it before they act. While the
 * lobby gathers, people and then bots fill the seats; once each seat is taken and each person has
 * the settings, the match begins, waits for the game pages and hands control to the engine. From
 * then on, whatever is sent to a person's seat is also kept, so that someone who drops out can
 * return, be replayed the match and take the seat back from the bot. The end goes through the
 * store first: awards, ratings and fees are written on another thread, and the results are
 * announced when its answer comes back.
 */
#include "hub/Lobby.h"

#include "Logging.h"
#include "Secrets.h"
#include "ServerContext.h"
#include "ServerTexts.h"
#include "hub/Hub.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/GameCatalogue.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/GameData.h"
#include "rating/BotLevel.h"

#include <QTimer>

namespace lumeno::server {

namespace {
// A message that cannot be encoded becomes an empty body, which sendTo and broadcast drop instead
// of sending.
QByteArray encode(const DataClass &msg)
{
    return JsonHelper::GetUtf8(msg).value_or(QByteArray());
}
} // namespace

// Sets up the three one-shot timers that push a lobby on when nobody else does: one brings bots,
// one holds a full lobby for a moment, one starts the engine although a page has stayed silent.
// Only the bot timer runs from the start, so the wait for bots counts from the lobby's creation
// and not from the last arrival.
Lobby::Lobby(Hub &hub, int id, const QString &gameKey, std::unique_ptr<GameEngine> engine)
    : m_hub(hub)
    , m_settings(hub.server().settings())
    , m_options(*m_settings)
    , m_id(id)
    , m_gameKey(gameKey)
    , m_engine(std::move(engine))
{
    m_engine->configure(m_options);
    // At least one seat, whatever the engine says: loadingPercent divides by the number of seats.
    m_seats.resize(qBound(1, m_engine->seatCount(), 25));
    m_botTimer = new QTimer(this);
    m_botTimer->setSingleShot(true);
    connect(m_botTimer, &QTimer::timeout, this, &Lobby::fillWithBots);
    m_botTimer->start(m_options.botWaitMs);
    m_fullTimer = new QTimer(this);
    m_fullTimer->setSingleShot(true);
    // The lobby may have lost a player or begun already when this fires, so both conditions are
    // looked at again.
    connect(m_fullTimer, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::Gathering && loadingPercent() == 100)
            beginMatch();
    });
    m_createdMs = nowMs();
    m_readyTimer = new QTimer(this);
    m_readyTimer->setSingleShot(true);
    connect(m_readyTimer, &QTimer::timeout, this, &Lobby::startEngine);
}

// Covers a lobby destroyed while its match still runs; after finish or close the seats are
// released already and this does nothing.
Lobby::~Lobby()
{
    releaseSeats();
}

// An account already seated here is refused even when seats are free, so nobody plays against
// themselves. The loop therefore has to pass over all the seats before it may say yes.
bool Lobby::accepts(int userId) const
{
    if (m_phase != Phase::Gathering)
        return false;
    bool free = false;
    for (const Seat &s : m_seats) {
        if (s.kind == Seat::Human && s.userId == userId)
            return false;
        free = free || s.kind == Seat::Empty;
    }
    return free;
}

// Maps the phase to the state the clients know. The three phases from WaitingReady to Awarding
// look alike to them: the engine's own playing state, which is why a result can still be sent
// "while playing".
int Lobby::lobbyState() const
{
    switch (m_phase) {
    case Phase::Gathering:
        return Codes::LOBBY_STATE_GB_MATCH_MAKING;
    case Phase::WaitingReady:
    case Phase::Playing:
    case Phase::Awarding:
        return m_engine->playingState();
    case Phase::Finished:
        return Codes::LOBBY_STATE_GB_SHOW_WINNER;
    case Phase::Closed:
        return Codes::LOBBY_STATE_GB_FINISHED;
    }
    return 0;
}

// The division rounds down, so 100 means that no seat is empty: 2 of 3 seats give 66, 3 of 4 give
// 75. checkFull and the full timer rely on that.
int Lobby::loadingPercent() const
{
    if (m_phase != Phase::Gathering)
        return 100;
    int filled = 0;
    for (const Seat &s : m_seats)
        filled += s.kind != Seat::Empty ? 1 : 0;
    return filled * 100 / int(m_seats.size());
}

// The common start of the lobby's messages. State and percentage are read at the moment of the
// call, so a change of phase or seat has to be made before the message about it is built.
DataClass Lobby::base() const
{
    DataClass msg;
    msg.account.reset();
    msg.platform.clear();
    msg.state = lobbyState();
    msg.loadingPercent = loadingPercent();
    return msg;
}

void Lobby::sendEnvelope(int seat, const DataClass &msg)
{
    sendTo(seat, encode(msg));
}

// The keep-alive body carries the state and the loading percentage, so it has to be set anew after
// each change of either; otherwise the pipelines would go on repeating the old state.
void Lobby::refreshKeepAlive()
{
    DataClass ack = base();
    ack.gameRequest = Codes::GAME_REQUEST_GB_ACKNOWLEDGE;
    const QByteArray body = encode(ack);
    for (const Seat &s : m_seats) {
        if (s.person() && s.pipe != 0)
            m_hub.setKeepAlive(s.pipe, body);
    }
}

// Needs a free seat, which the caller establishes beforehand (accepts): the search for one has no
// other end. The player gets a plain OK first and the settings later, when their page is ready;
// until then checkFull holds the match back, even if this was the last free seat.
int Lobby::seatHuman(const PipeInfo &info)
{
    int seat = 0;
    while (m_seats[seat].kind != Seat::Empty)
        ++seat;
    Seat &s = m_seats[seat];
    s = Seat {};
    s.kind = Seat::Human;
    s.pipe = info.id;
    s.userId = info.userId;
    s.tag = info.gamerTag;
    s.language = info.language;
    s.score = info.score;
    s.cupsPaid = info.cupsPaid;
    // The fee is kept under the pipeline's id, so that it can be given back if the player leaves
    // early, travel along to another lobby or be settled with the awards.
    if (s.cupsPaid > 0)
        m_fees.insert(info.id, m_hub.feeKey(info));
    s.rating = info.rating;

    DataClass hello = base();
    hello.response = Codes::RESPONSE_OK;
    sendEnvelope(seat, hello);
    seatChanged(seat, true);

    updateOpen();
    awaitLobbyPage(seat);
    checkFull();
    return seat;
}

void Lobby::awaitLobbyPage(int seat)
{
    // The settings go out when the lobby page says it is open (104), or after a short wait.
    const quint64 pipe = m_seats[seat].pipe;
    // The seat may have passed to someone else by the time this fires, so the pipeline must still
    // be the same one.
    QTimer::singleShot(m_options.lobbyReadyWaitMs, this, [this, seat, pipe] {
        if (m_seats[seat].kind == Seat::Human && m_seats[seat].pipe == pipe && !m_seats[seat].settingsSent)
            sendSettings(seat);
    });
}

// Tells whether the lobby may still be merged into another. Once bots have begun to arrive it
// stays where it is, even if none has found a seat yet.
bool Lobby::onlyPeopleWaiting() const
{
    if (m_phase != Phase::Gathering || m_botsArriving)
        return false;
    for (const Seat &s : m_seats) {
        if (s.kind == Seat::Bot)
            return false;
    }
    return anyHuman();
}

// All the people of the other lobby must fit, or none moves: with 2 seats free here, a lobby of 2
// fits and one of 3 does not. An account that sits in both lobbies also rules the move out,
// through accepts.
bool Lobby::hasRoomFor(const Lobby &other) const
{
    if (&other == this || m_phase != Phase::Gathering || other.m_gameKey != m_gameKey)
        return false;
    int free = 0;
    for (const Seat &s : m_seats)
        free += s.kind == Seat::Empty ? 1 : 0;
    int people = 0;
    for (const Seat &s : other.m_seats) {
        if (s.kind != Seat::Human)
            continue;
        if (!accepts(s.userId))
            return false;
        ++people;
    }
    return people > 0 && people <= free;
}

// Empties this lobby into `other` and lists each pipeline with its new seat, so that the caller
// can update what it knows of them. An empty list means that nothing was moved. Because hasRoomFor
// counted everyone beforehand, the other lobby cannot fill up, and so cannot begin, before the
// last person is seated.
QList<QPair<quint64, int>> Lobby::moveInto(Lobby &other)
{
    QList<QPair<quint64, int>> moved;
    if (!onlyPeopleWaiting() || !other.hasRoomFor(*this))
        return moved;
    for (Seat &s : m_seats) {
        if (s.kind != Seat::Human)
            continue;
        // A copy, since the seat is cleared before the other lobby takes the person in. The fee
        // leaves this lobby's table too, so that only one lobby can ever settle it.
        const Seat person = s;
        std::optional<FeeKey> fee;
        if (m_fees.contains(person.pipe))
            fee = m_fees.take(person.pipe);
        s = Seat {};
        moved.append({ person.pipe, other.seatMoved(person, fee) });
    }
    // Nobody is left here: the lobby goes without closing any pipeline or giving a fee back.
    m_phase = Phase::Closed;
    m_botTimer->stop();
    m_fullTimer->stop();
    m_hub.lobbyGone(this);
    return moved;
}

// The counterpart of seatHuman for someone who comes from another lobby: no new greeting, and the
// fee arrives with its key as it was. The two flags are cleared because they speak of the old
// lobby; the passed copy still tells whether the page has shown settings before.
int Lobby::seatMoved(const Seat &person, const std::optional<FeeKey> &fee)
{
    int seat = 0;
    while (m_seats[seat].kind != Seat::Empty)
        ++seat;
    Seat &s = m_seats[seat];
    s = person;
    s.settingsSent = false;
    s.gameReady = false;
    if (fee)
        m_fees.insert(s.pipe, *fee);
    seatChanged(seat, true);
    updateOpen();
    if (person.settingsSent)
        sendSettings(seat); // the page shows the other lobby: every seat anew from these
    else
        awaitLobbyPage(seat);
    checkFull();
    return seat;
}

// The flag is set first because checkFull, at the end, counts this player as ready only with it.
// From here on the seat also hears of other players coming and going (seatChanged).
void Lobby::sendSettings(int seat)
{
    m_seats[seat].settingsSent = true;
    sendEnvelope(seat, settingsFor(seat));
    checkFull();
}

// The place in each list is the seat number, so empty seats need a filler to keep the others in
// position. The same lists go out under two names each. The lobby's name and the engine's part
// depend on the language of the seat they are meant for.
DataClass Lobby::settingsFor(int seat) const
{
    const Seat &target = m_seats[seat];
    DataClass msg = base();
    msg.request = Codes::REQUEST_SYNC_GAME_SETTINGS;
    GameSettings &gs = msg.gameSettings.emplace();
    gs.lobbyID = m_id;
    gs.lobbyName = ServerTexts::lobbyName(m_gameKey, m_id, target.language);
    QList<int> ids, scores;
    QList<QString> tags;
    for (const Seat &s : m_seats) {
        ids.append(s.kind == Seat::Empty ? Codes::NO_PLAYER : s.userId);
        tags.append(s.kind == Seat::Empty ? QStringLiteral("") : s.tag);
        scores.append(s.kind == Seat::Empty ? 0 : s.score);
    }
    gs.playerIDs = ids;
    gs.ids = ids;
    gs.gamerTags = tags;
    gs.playerNames = tags;
    gs.playerScores = scores;
    gs.scores = scores;
    gs.position = seat;
    gs.yourPosition = seat;
    gs.winner = Codes::NO_PLAYER;
    gs.WinnerCoins = m_options.winnerCoins;
    gs.WinnerScore = m_options.winnerScore;
    gs.LoserScore = m_options.loserScore;
    gs.WinnerTickets = m_options.winnerLotteryTickets;
    gs.EntryCoins = ServerContext::entryFee(m_options, m_gameKey);
    m_engine->fillSeatSettings(gs, seat, target.language);
    return msg;
}

// Called after each step that could complete the lobby: a seat taken, or settings sent. The last
// such step begins the match, at once or after the pause for a full lobby.
void Lobby::checkFull()
{
    if (m_phase != Phase::Gathering || loadingPercent() != 100)
        return;
    // Every human must have the settings before the match moves on.
    for (const Seat &s : m_seats) {
        if (s.kind == Seat::Human && !s.settingsSent)
            return;
    }
    if (m_options.fullLobbyMs <= 0) {
        beginMatch();
        return;
    }
    // A pause already running is not started over, so further calls cannot push the beginning
    // back.
    if (!m_fullTimer->isActive())
        m_fullTimer->start(m_options.fullLobbyMs);
}

// Tells the others about one seat. Players without settings are left out, as their settings will
// list all the seats anyway. For a removal only the position is filled in; the seat has been
// cleared by then.
void Lobby::seatChanged(int seat, bool added)
{
    const Seat &s = m_seats[seat];
    DataClass msg = base();
    msg.gameRequest = added ? Codes::GAME_REQUEST_GB_ADD_PLAYER : Codes::GAME_REQUEST_GB_REMOVE_PLAYER;
    AccountData &a = msg.account.emplace();
    a.position = seat;
    if (added) {
        a.id = s.userId;
        a.gamerTag = s.tag;
        a.score = s.score;
    }
    QVector<quint64> pipes;
    for (int i = 0; i < m_seats.size(); ++i) {
        if (i != seat && m_seats[i].kind == Seat::Human && m_seats[i].settingsSent)
            pipes.append(m_seats[i].pipe);
    }
    m_hub.sendMany(pipes, encode(msg));
    refreshKeepAlive();
}

// Runs when the bot timer fires, either once for all the free seats or once per bot. With 4 seats,
// 1 person and a pause between bots, it takes three runs to fill the lobby.
void Lobby::fillWithBots()
{
    if (m_phase != Phase::Gathering)
        return;
    // Lets scheduleNextBot go on from here and keeps this lobby from being merged into another.
    m_botsArriving = true;
    // Bots seated earlier are in the set as well, so the same account is not picked twice for one
    // lobby.
    QSet<int> seated;
    for (const Seat &s : m_seats)
        seated.insert(s.userId);
    // One bot now; the next after a pause of its own (every one at once without a pause).
    const bool oneByOne = m_options.botArrivalMs > 0 || m_options.botArrivalSpreadMs > 0;
    for (int i = 0; i < m_seats.size(); ++i) {
        if (m_seats[i].kind != Seat::Empty)
            continue;
        const AccountRow *bot = m_hub.pickBot(seated);
        if (!bot)
            break;
        seated.insert(bot->id);
        Seat &s = m_seats[i];
        s = Seat {};
        s.kind = Seat::Bot;
        s.userId = bot->id;
        s.tag = bot->gamerTag;
        s.score = bot->score;
        seatChanged(i, true);
        if (oneByOne)
            break;
    }
    // The hub must learn that the last seat is gone before the match can begin in checkFull.
    updateOpen();
    if (oneByOne)
        scheduleNextBot();
    checkFull();
}

// Does nothing before the first bot was due, so a player who leaves early does not bring the bots
// sooner. An arrival pause of 2000 and a spread of 1000 give 2000 ms plus a random part bounded by
// 1000.
void Lobby::scheduleNextBot()
{
    if (m_phase != Phase::Gathering || !m_botsArriving || !hasFreeSeat() || m_botTimer->isActive())
        return;
    const int spread = qMax(0, m_options.botArrivalSpreadMs);
    m_botTimer->start(qMax(0, m_options.botArrivalMs) + (spread > 0 ? int(random(quint32(spread))) : 0));
}

// The mean over people only: 1400 and 1600 give 1500, however many bots sit with them. Without
// people the initial rating stands in, which also avoids a division by zero.
double Lobby::tableRating() const
{
    double sum = 0.0;
    int people = 0;
    for (const Seat &s : m_seats) {
        if (s.kind == Seat::Human) {
            sum += s.rating.rating;
            ++people;
        }
    }
    return people ? sum / people : glicko2::kInitialRating;
}

// Grows in a straight line from the narrow to the widest window over the time the lobby waits for
// bots, then stays there. With a window of 100, a widest of 400 and a wait of 10000 ms, it is 250
// after 5000 ms. A widest value below the first one leaves the window as it is, and without a wait
// it is fully open at once.
double Lobby::ratingWindow(qint64 nowMs) const
{
    const double waited = m_options.botWaitMs > 0
        ? qBound(0.0, double(nowMs - m_createdMs) / double(m_options.botWaitMs), 1.0)
        : 1.0;
    return m_options.ratingWindow + waited * qMax(0, m_options.ratingWindowWidest - m_options.ratingWindow);
}

// All the bots of the match get one strength, set once the people are known. A negative setting
// means that it is worked out from their ratings; from 0 up the setting itself counts, capped at
// 1.
void Lobby::setBotStrengths()
{
    QList<double> people;
    for (const Seat &s : m_seats) {
        if (s.kind == Seat::Human)
            people.append(s.rating.rating);
    }
    const double strength = m_options.botStrength >= 0.0
        ? qMin(1.0, m_options.botStrength)
        : botlevel::tableStrength(people, seatCount(), m_engine->botHandicap());
    for (Seat &s : m_seats) {
        if (s.kind == Seat::Bot && !s.left)
            s.strength = strength;
    }
}

double Lobby::botStrength(int seat) const
{
    return seat >= 0 && seat < m_seats.size() ? m_seats[seat].strength : 0.5;
}

// Builds the rating input from the engine's ranks, where a lower number is better. `last` is one
// past the worst rank: ranks 0, 1, 1, 2 make it 3, so a person who left falls behind everyone,
// however well the bot did in their place. That seat is still rated as the person's account, while
// a true bot enters with a rating derived from its strength.
QList<RatedSeat> Lobby::ratedSeats(const QVector<int> &ranks) const
{
    int last = 0;
    for (int r : ranks)
        last = qMax(last, r + 1);
    QList<RatedSeat> out;
    for (int i = 0; i < m_seats.size(); ++i) {
        const Seat &s = m_seats[i];
        RatedSeat r;
        r.rank = s.left ? last : ranks.value(i, last);
        if (s.kind == Seat::Human || s.left) {
            r.accountId = s.userId;
            r.rating = s.rating;
        } else if (s.kind == Seat::Bot) {
            r.rating
                = { botlevel::ratingOf(s.strength), botlevel::kBotDeviation, glicko2::kInitialVolatility };
        } else {
            continue;
        }
        out.append(r);
    }
    return out;
}

// The order matters: the loading message goes out while the phase is still Gathering, and before
// keeping starts, so a returning player is not replayed it. The first kept message is the one in
// the playing state.
void Lobby::beginMatch()
{
    if (m_phase != Phase::Gathering)
        return;
    m_botTimer->stop();
    m_fullTimer->stop();
    setBotStrengths();
    m_hub.lobbyOpenChanged(this, false);
    DataClass loading = base();
    loading.state = Codes::LOBBY_STATE_GB_LOADING;
    broadcast(encode(loading));
    m_phase = Phase::WaitingReady;
    // From now on sendTo and broadcast store each body per seat, for catchUp to replay.
    m_keeping = true;
    holdSeats();
    m_hub.server().metrics.matchStarted(m_gameKey);
    broadcast(encode(base()));
    refreshKeepAlive();
    // A page that sends no game-ready message counts as open once it has had time to load.
    const GameInfo *game = GameCatalogue::byKey(m_gameKey);
    const bool saysReady = !game || game->sendsGameReady;
    // A limit, not a delay: maybeStart begins earlier when everyone has reported.
    m_readyTimer->start(
        saysReady ? m_options.gameReadyTimeoutMs : qMin(m_options.gameReadyTimeoutMs, m_options.pageLoadMs));
}

// Only seats that people hold at the moment are waited for. If the last silent player drops out,
// the bot in their place needs no page, and the match starts.
void Lobby::maybeStart()
{
    if (m_phase != Phase::WaitingReady)
        return;
    for (const Seat &s : m_seats) {
        if (s.kind == Seat::Human && !s.gameReady)
            return;
    }
    startEngine();
}

// Reached from the timer and from maybeStart, whichever comes first; the phase check turns the
// second call away. The phase changes before the engine starts, because finish and the engine's
// timers count only while playing.
void Lobby::startEngine()
{
    if (m_phase != Phase::WaitingReady)
        return;
    m_readyTimer->stop();
    m_phase = Phase::Playing;
    m_engine->start(*this);
    handBackDue();
}

// Enters the people in the server's register of held seats, under account, game and lobby, so that
// a later pipeline of theirs can be led back here.
void Lobby::holdSeats()
{
    m_seatsHeld = true;
    for (const Seat &s : m_seats) {
        if (s.person())
            m_hub.server().matchSeats.hold(s.userId, m_gameKey, m_id);
    }
}

// Called from finish, close and the destructor, but it acts only the first time. It has to run
// before seats are emptied, since it finds the accounts through them.
void Lobby::releaseSeats()
{
    if (!std::exchange(m_seatsHeld, false))
        return;
    for (const Seat &s : m_seats) {
        if (s.person())
            m_hub.server().matchSeats.release(s.userId, m_gameKey, m_id);
    }
}

// Gives the seat a new pipeline, but not yet the play: a bot that took over goes on until
// handBackDue. `replaced` receives the pipeline that held the seat, or 0 if it was lost already;
// when that one ends later, onLost ignores it because the ids differ. The answer is -1 when the
// match is not running or the account has no seat to return to, which includes one given up.
int Lobby::rejoin(const PipeInfo &info, quint64 *replaced)
{
    *replaced = 0;
    if (m_phase != Phase::WaitingReady && m_phase != Phase::Playing)
        return -1;
    int seat = 0;
    while (seat < m_seats.size()
        && !(m_seats[seat].person() && !m_seats[seat].gaveUp && m_seats[seat].userId == info.userId))
        ++seat;
    if (seat == m_seats.size())
        return -1;
    Seat &s = m_seats[seat];
    *replaced = s.pipe;
    s.pipe = info.id;
    // Until the page has caught up, new messages are only kept, and the replay delivers them in
    // their order.
    s.live = false;
    s.gameReady = false;
    s.language = info.language;
    // The seat was paid for when the match began; a fee this pipeline paid all the same (its
    // handshake came before the register knew the seat, or on another node) goes back.
    if (info.cupsPaid > 0)
        m_hub.refundFee(m_hub.feeKey(info));
    m_hub.server().metrics.playerReturned(m_gameKey);

    // Fresh settings in the playing state: the client stores them and opens the game's page,
    // which then asks for the rest.
    DataClass settings = settingsFor(seat);
    settings.response = Codes::RESPONSE_OK;
    // Sent past sendTo on purpose: these settings are for this pipeline only and must not join the
    // messages kept for replay.
    m_hub.send(s.pipe, encode(settings));
    refreshKeepAlive();
    const GameInfo *game = GameCatalogue::byKey(m_gameKey);
    const bool saysReady = !game || game->sendsGameReady;
    const int wait
        = saysReady ? m_options.gameReadyTimeoutMs : qMin(m_options.gameReadyTimeoutMs, m_options.pageLoadMs);
    const quint64 pipe = info.id;
    // Serves a page that never says it is ready. Nothing happens if it has caught up meanwhile or
    // if yet another pipeline has taken the seat.
    QTimer::singleShot(qMax(0, wait), this, [this, seat, pipe] {
        if (m_seats[seat].pipe == pipe && !m_seats[seat].live)
            catchUp(seat);
    });
    return seat;
}

// Replays all that the seat was sent since the match began and closes with a mark that the replay
// is over. That mark is added to a copy, so the kept list stays clean of it and can serve another
// return.
void Lobby::catchUp(int seat)
{
    Seat &s = m_seats[seat];
    s.live = true;
    s.gameReady = true;
    DataClass caughtUp = base();
    caughtUp.gameRequest = Codes::GAME_REQUEST_GB_CAUGHT_UP;
    QList<QByteArray> replay = s.sent;
    replay.append(encode(caughtUp));
    m_hub.sendBatch(s.pipe, replay);
    if (m_phase == Phase::WaitingReady)
        maybeStart();
    handBackDue();
}

// Gives seats back to people who have returned and caught up. During play a seat on turn is passed
// over, so the bot ends the turn it is in; that is why this is called again after each message,
// timer and bot move. Before play there are no turns and the seat changes hands at once.
void Lobby::handBackDue()
{
    if (m_phase != Phase::WaitingReady && m_phase != Phase::Playing)
        return;
    for (int i = 0; i < m_seats.size(); ++i) {
        Seat &s = m_seats[i];
        if (!s.left || s.pipe == 0 || !s.live)
            continue;
        if (m_phase == Phase::Playing && m_engine->seatOnTurn() == i)
            continue;
        s.kind = Seat::Human;
        s.left = false;
        if (m_phase == Phase::Playing)
            m_engine->onSeatHandedBack(*this, i);
    }
}

// Only the request code is read here; moves go to the engine as the raw body. A body that cannot
// be parsed costs the sender the pipeline, while one that yields no object is ignored.
void Lobby::onMessage(int seat, const QByteArray &body)
{
    std::optional<GameData> head;
    try {
        head = JsonHelper::GetObject<GameData>(body);
    } catch (const JsonError &) {
        m_hub.closePipe(m_seats[seat].pipe);
        return;
    }
    if (!head)
        return;
    switch (head->gameRequest) {
    case Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE:
        if (!m_seats[seat].settingsSent)
            sendSettings(seat);
        return;
    case Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE:
        // A ready message from a seat that is not live comes from a returning page: it wants the
        // replay, not the start of the match.
        if (!m_seats[seat].live) {
            catchUp(seat);
            return;
        }
        m_seats[seat].gameReady = true;
        maybeStart();
        return;
    case Codes::GAME_REQUEST_GB_ACKNOWLEDGE:
    case Codes::GAME_REQUEST_GB_PELLIAN:
        return;
    case Codes::GAME_REQUEST_GB_REMOVE_PLAYER:
        // The player leaves the match of their own will (the quit dialog) and closes the
        // pipeline: their next pipeline finds a new match.
        giveUp(seat);
        return;
    case Codes::GAME_REQUEST_GB_SEND_MESSAGE:
        relayChat(seat, head->message);
        return;
    default:
        // While the bot still plays a returning person's seat, their moves wait for the seat.
        if (m_phase == Phase::Playing && m_seats[seat].kind == Seat::Human) {
            m_engine->onPlayerMessage(*this, seat, body);
            handBackDue();
        }
        return;
    }
}

// Only marks the seat and frees the account in the register. The bot takes over when the pipeline
// closes and onLost runs. The mark also keeps rejoin from offering the seat again and finish from
// noting the match for them. While the lobby gathers this does nothing, as leaving then is
// onLost's work.
void Lobby::giveUp(int seat)
{
    if (seat < 0 || seat >= m_seats.size())
        return;
    Seat &s = m_seats[seat];
    if ((m_phase != Phase::WaitingReady && m_phase != Phase::Playing) || !s.person() || s.gaveUp)
        return;
    s.gaveUp = true;
    m_hub.server().matchSeats.release(s.userId, m_gameKey, m_id);
}

// A muted player's line is turned away before the rate limit is asked, so it does not count
// against it. The line goes to the sender as well, and once the match has begun it is kept, so
// returning players see the chat they missed.
void Lobby::relayChat(int seat, const QString &text)
{
    const QString line = ServerTexts::clipped(text.trimmed(), 200).trimmed(); // a cut may end in a space
    if (line.isEmpty())
        return;
    const Seat &s = m_seats[seat];
    if (m_hub.muted(s.pipe)) {
        m_hub.toast(s.pipe, Text::Muted);
        return;
    }
    if (!m_hub.chatAllowed(s.pipe))
        return;
    DataClass msg = base();
    msg.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    MessageClass &m = msg.newMessage.emplace();
    m.ownerID = s.userId;
    m.ownerName = s.tag;
    m.message = line;
    m.time = nowMs();
    // The playgrounds read the line and the seat from the top of the message; the shell wants
    // newMessage to know it is a relayed line.
    msg.message = line;
    msg.position = seat;
    broadcast(encode(msg));
}

// What a lost pipeline means depends on the phase: a seat freed, a bot taking over, or a result
// nobody waits for. The pipeline must still be the seat's own, so the late end of one that rejoin
// replaced changes nothing.
void Lobby::onLost(int seat, quint64 pipe)
{
    Seat &s = m_seats[seat];
    if (!s.person() || s.pipe != pipe || pipe == 0)
        return;
    if (s.kind == Seat::Bot) {
        // A returning pipeline lost before the bot handed the seat back: the bot plays on.
        s.pipe = 0;
        s.live = false;
        if (!anyHuman())
            keepFees();
        return;
    }
    switch (m_phase) {
    case Phase::Gathering: {
        // Leaving before the match gives the cups back.
        if (s.cupsPaid > 0) {
            // The key is looked up by the seat's pipeline, so this has to come before the seat is
            // cleared.
            m_hub.refundFee(m_fees.take(s.pipe));
        }
        s = Seat {};
        seatChanged(seat, false);
        if (!anyHuman()) {
            abandon();
            return;
        }
        m_fullTimer->stop(); // no longer full
        updateOpen();
        // A freed seat gets its own bot after the usual pause, if bots have begun to arrive.
        if (m_options.botArrivalMs > 0 || m_options.botArrivalSpreadMs > 0)
            scheduleNextBot();
        return;
    }
    case Phase::WaitingReady:
    case Phase::Playing:
        // Unless they come back, the player loses the match for the rating; the bot in their
        // place plays at their level. The match plays on even when no person is left: each may
        // still come back.
        s.kind = Seat::Bot;
        s.pipe = 0;
        s.live = false;
        s.left = true;
        s.strength = m_options.botStrength >= 0.0 ? qMin(1.0, m_options.botStrength)
                                                  : botlevel::strengthFor(s.rating.rating);
        // Comes after the pipeline is cleared, since anyHuman would otherwise still count this
        // player.
        if (!anyHuman())
            keepFees();
        m_hub.server().metrics.botTookOver(m_gameKey);
        if (m_phase == Phase::Playing)
            m_engine->onSeatTakenByBot(*this, seat);
        else
            maybeStart();
        return;
    case Phase::Awarding:
    case Phase::Finished:
    case Phase::Closed:
        // The awards are on their way or given by now; emptying the seat only keeps sendResults
        // from addressing it. When the last person goes, the lobby closes without waiting for the
        // rest.
        s.kind = Seat::Empty;
        s.pipe = 0;
        if (!anyHuman() && m_phase != Phase::Closed)
            close();
        return;
    }
}

// Counts connected people, including one whose seat a bot still plays. A person who left without
// returning does not count, though their seat is still theirs.
bool Lobby::anyHuman() const
{
    for (const Seat &s : m_seats) {
        if (s.person() && s.pipe != 0)
            return true;
    }
    return false;
}

// Clearing the table before the write means that finish, if the match plays on, has no fees left
// to settle a second time.
void Lobby::keepFees()
{
    // Every person has left a match that had begun: it keeps their fees now (those who left
    // while it gathered had theirs back already), and one who comes back pays nothing more.
    if (m_fees.isEmpty())
        return;
    const QList<FeeKey> kept = m_fees.values();
    m_fees.clear();
    // The job runs on another thread, possibly after the lobby is gone, so it carries its own copy
    // of the keys.
    m_hub.write([kept](Store &store) {
        Transaction tx(store);
        if (!tx || !store.keepEntryFees(kept) || !tx.commit())
            qCWarning(lcServer) << "the fees of a match every player left could not be settled";
    });
}

// Unlike close, this sends nothing and closes no pipeline, because no one is left to hear it.
void Lobby::abandon()
{
    // Every player left while the lobby gathered; each had their fee back.
    m_phase = Phase::Closed;
    m_botTimer->stop();
    m_fullTimer->stop();
    m_readyTimer->stop();
    qDeleteAll(m_engineTimers);
    m_engineTimers.clear();
    m_hub.lobbyGone(this);
}

// True as well for the seat of a person who left, until it is handed back to them.
bool Lobby::isBot(int seat) const
{
    return seat >= 0 && seat < m_seats.size() && m_seats[seat].kind == Seat::Bot;
}

int Lobby::playerId(int seat) const
{
    return seat >= 0 && seat < m_seats.size() ? m_seats[seat].userId : 0;
}

QString Lobby::gamerTag(int seat) const
{
    return seat >= 0 && seat < m_seats.size() ? m_seats[seat].tag : QString();
}

QString Lobby::language(int seat) const
{
    return seat >= 0 && seat < m_seats.size() && m_seats[seat].person() ? m_seats[seat].language : QString();
}

// Stays true for a person who has dropped out: what is sent to them is kept for their return.
bool Lobby::listens(int seat) const
{
    return seat >= 0 && seat < m_seats.size() && m_seats[seat].person();
}

// Keeping comes before the check for a reachable pipeline, so a person who is away misses nothing
// in the replay.
void Lobby::sendTo(int seat, const QByteArray &body)
{
    if (seat < 0 || seat >= m_seats.size() || body.isEmpty())
        return;
    Seat &s = m_seats[seat];
    if (!s.person())
        return;
    if (m_keeping)
        s.sent.append(body);
    if (s.reached())
        m_hub.send(s.pipe, body);
}

// Does for all the people what sendTo does for one, but collects the pipelines so that the hub
// frames the body once.
void Lobby::broadcast(const QByteArray &body)
{
    if (body.isEmpty())
        return;
    QVector<quint64> pipes;
    for (Seat &s : m_seats) {
        if (!s.person())
            continue;
        if (m_keeping)
            s.sent.append(body);
        if (s.reached())
            pipes.append(s.pipe);
    }
    m_hub.sendMany(pipes, body);
}

bool Lobby::hasFreeSeat() const
{
    for (const Seat &s : m_seats) {
        if (s.kind == Seat::Empty)
            return true;
    }
    return false;
}

void Lobby::updateOpen()
{
    m_hub.lobbyOpenChanged(this, m_phase == Phase::Gathering && hasFreeSeat());
}

// Each id has one timer, made on first use and started over afterwards, so a second call replaces
// the pending one. A timeout that arrives after play has ended is dropped.
void Lobby::startTimer(int timerId, int ms)
{
    QTimer *&t = m_engineTimers[timerId];
    if (!t) {
        t = new QTimer(this);
        t->setSingleShot(true);
        connect(t, &QTimer::timeout, this, [this, timerId] {
            if (m_phase == Phase::Playing) {
                m_engine->onTimer(*this, timerId);
                handBackDue();
            }
        });
    }
    t->start(qMax(0, ms));
}

void Lobby::cancelTimer(int timerId)
{
    if (QTimer *t = m_engineTimers.value(timerId))
        t->stop();
}

// A negative delay asks for the configured one. The move cannot be cancelled, so the phase and the
// bot are checked when it falls due: the person may have the seat back by then.
void Lobby::scheduleBotMove(int seat, int ms)
{
    QTimer::singleShot(ms < 0 ? m_options.botMoveDelayMs : ms, this, [this, seat] {
        if (m_phase == Phase::Playing && isBot(seat)) {
            m_engine->botMove(*this, seat);
            handBackDue();
        }
    });
}

// Decides the match, but announces nothing yet. A second call finds the phase changed and does
// nothing. Seats are settled first, then the awards are worked out from them, and the store's
// answer leads on to sendResults.
void Lobby::finish(int winnerSeat)
{
    if (m_phase != Phase::Playing)
        return;
    m_phase = Phase::Awarding;
    // Without a winner's seat the match ended level: every player hears a draw, never the
    // client's "no result pending".
    m_winner = winnerSeat >= 0 && winnerSeat < m_seats.size() ? winnerSeat : Codes::WINNER_DRAW;
    for (QTimer *t : std::as_const(m_engineTimers))
        t->stop();
    // The match is decided: a person who is back takes the seat's result whoever made its
    // moves; one who never came back hears, when they try, that the match is over.
    bool anyoneStayed = false;
    // Returned people get their seats even on their turn, as there is nothing left to play; the
    // engine is not told. This has to come before the awards and ratings, which go by who holds
    // each seat.
    for (Seat &s : m_seats) {
        if (s.left && s.pipe != 0) {
            s.kind = Seat::Human;
            s.left = false;
        } else if (s.left && !s.gaveUp) {
            m_hub.noteMatchOver(s.userId, m_gameKey);
        }
        anyoneStayed = anyoneStayed || s.kind == Seat::Human;
    }
    releaseSeats();
    m_hub.server().metrics.matchEnded(m_gameKey,
        !anyoneStayed                        ? Metrics::Outcome::Abandoned
            : m_winner == Codes::WINNER_DRAW ? Metrics::Outcome::Draw
                                             : Metrics::Outcome::Won);

    QList<Award> awards;
    QList<MatchRecord> records; // the players' match history, in the awards' transaction
    m_awards.clear();
    // Bots get nothing, and neither does a person who did not come back, though ratedSeats still
    // counts the match against them.
    for (int i = 0; i < m_seats.size(); ++i) {
        if (m_seats[i].kind != Seat::Human)
            continue;
        Award a;
        a.accountId = m_seats[i].userId;
        const bool won = i == m_winner;
        a.coins = won ? m_options.winnerCoins : 0;
        a.score = won ? m_options.winnerScore : m_options.loserScore;
        a.lotteryTickets = won ? m_options.winnerLotteryTickets : 0;
        awards.append(a);
        m_awards.insert(i, a);
        records.append(MatchRecord { m_gameKey, nowMs(), a.accountId,
            m_winner == Codes::WINNER_DRAW ? QStringLiteral("draw")
                : won                      ? QStringLiteral("won")
                                           : QStringLiteral("lost"),
            a.coins, a.score });
    }
    // Stored on the writer's thread; the result is announced once the store has answered, with
    // what was really given.
    // The match's fees are kept in the awards' transaction; when that fails they go back.
    const QList<FeeKey> fees = m_fees.values();
    m_fees.clear();
    const qint64 now = nowMs();
    const int pauseMs = m_options.decidingMovePauseMs.value(m_gameKey, m_engine->lastMovePauseMs());
    // The game's own setting goes before the engine's pause, and only a share of it is waited for:
    // 2000 ms at 50 percent make the result due 1000 ms from now. Time spent on the database
    // counts towards it.
    const qint64 resultDue = now + qint64(qMax(0, pauseMs)) * qBound(0, m_options.lastMovePausePercent, 100) / 100;
    Hub *hub = &m_hub;
    const int id = m_id;
    // Worked out here because the job, on the writer's thread, must not touch the seats or the
    // engine.
    const QList<RatedSeat> rated = ratedSeats(m_engine->ranks(m_winner));
    const QString game = m_gameKey;
    m_hub.write(
        [awards, now, fees, rated, game, records](Store &store) {
            if (store.applyAwards(awards, now, fees, [&](Store &s) {
                    return storeMatchRatings(s, game, rated) && s.addMatchRecords(records);
                }))
                return true;
            for (const FeeKey &key : fees)
                store.refundEntryFee(key);
            return false;
        },
        [hub, id, resultDue](bool stored) {
            // The last player may have left in the meantime and closed the lobby, so it is looked
            // up by id instead of being held by pointer.
            Lobby *lobby = hub->lobby(id);
            if (!lobby)
                return;
            // The deciding move stays on screen until its pause has passed.
            const qint64 wait = resultDue - lobby->nowMs();
            if (wait <= 0) {
                lobby->sendResults(stored);
                return;
            }
            QTimer::singleShot(int(wait), lobby, [lobby, stored] { lobby->sendResults(stored); });
        });
}

// Tells each player still seated what they won. If the store failed, the amounts are shown as
// zero, since nothing was given. The check of the phase stops a delayed call for a lobby that has
// closed meanwhile.
void Lobby::sendResults(bool stored)
{
    if (m_phase != Phase::Awarding)
        return;
    if (!stored)
        qCWarning(lcServer) << "match awards could not be stored";
    for (auto it = m_awards.cbegin(); it != m_awards.cend(); ++it) {
        if (m_seats[it.key()].kind != Seat::Human)
            continue;
        DataClass result = base(); // still the playing state: the result goes first
        result.request = Codes::REQUEST_SYNC_GAME_WINNER;
        GameSettings &gs = result.gameSettings.emplace();
        gs.winner = m_winner;
        gs.givenScore = stored ? it->score : 0;
        gs.givenCoins = stored ? it->coins : 0;
        gs.WinnerTickets = stored ? it->lotteryTickets : 0;
        sendEnvelope(it.key(), result);
    }
    // The phase moves on only after the results are out, so the clients get their result before
    // the state that shows the winner.
    m_phase = Phase::Finished;
    broadcast(encode(base()));
    refreshKeepAlive();
    QTimer::singleShot(m_options.resultShowMs, this, &Lobby::close);
}

// Takes coins from a person's account and calls `done` on the hub's thread. A wrong seat, a bot or
// a negative amount gets its false at once, before this returns. If the lobby is gone when the
// store answers, `done` is not called at all, since it may reach into the match; coins already
// taken go back.
void Lobby::spendCoins(int seat, int coins, std::function<void(bool paid)> done)
{
    if (seat < 0 || seat >= m_seats.size() || m_seats[seat].kind != Seat::Human || coins < 0) {
        done(false);
        return;
    }
    const int user = m_seats[seat].userId;
    Hub *hub = &m_hub;
    const int id = m_id;
    m_hub.write(
        [user, coins](Store &store) {
            Transaction tx(store);
            return tx && store.spendCoins(user, coins) && tx.commit();
        },
        [hub, id, user, coins, done = std::move(done)](bool paid) {
            if (hub->lobby(id)) {
                done(paid);
                return;
            }
            // The match is gone: what it took buys nothing any more.
            if (paid)
                returnCoins(*hub, user, coins);
        });
}

// Goes by the seat's account and not by who plays it, so a person whom a bot has replaced still
// gets the coins back.
void Lobby::refundCoins(int seat, int coins)
{
    if (seat < 0 || seat >= m_seats.size() || coins <= 0 || m_seats[seat].userId == 0)
        return;
    returnCoins(m_hub, m_seats[seat].userId, coins);
}

// Takes the hub and the account instead of a seat, so that it also works when the lobby no longer
// exists.
void Lobby::returnCoins(Hub &hub, int userId, int coins)
{
    hub.write([userId, coins](Store &store) {
        Transaction tx(store);
        if (!tx || !store.returnCoins(userId, coins) || !tx.commit())
            qCWarning(lcServer) << "coins of a power-up not delivered could not be given back to account"
                                << userId;
    });
}

// Sets the phase first, so that the last message carries the closing state and pipelines lost
// through this do not close the lobby again. The message goes out before the pipelines are closed,
// or nobody would receive it.
void Lobby::close()
{
    if (m_phase == Phase::Closed)
        return;
    m_phase = Phase::Closed;
    releaseSeats();
    broadcast(encode(base()));
    for (const Seat &s : m_seats) {
        if (s.person() && s.pipe != 0)
            m_hub.closePipe(s.pipe);
    }
    m_hub.lobbyGone(this);
}

quint32 Lobby::random(quint32 bound)
{
    return Secrets::randomBelow(bound);
}

qint64 Lobby::nowMs() const
{
    return Clock::instance().epochMs();
}

} // namespace lumeno::server
