/*
 * Counts events in atomics and prints them as one Prometheus text page. The constructor fixes the
 * tables once, a row per catalogue game and a slot per request code, so later calls only find
 * their row and add to it, without a lock. Game events go through gameIndex(), request times
 * through codeSlot() into a Histogram. page() walks the same tables and joins the counters with
 * the live figures its caller passes in.
 */
#include "operator/Metrics.h"

#include "handlers/RequestContext.h"
#include "protocol/Codes.h"
#include "protocol/GameCatalogue.h"

#include <algorithm>
#include <vector>

namespace lumeno::server {

namespace {
// Indexed by the number of Metrics::Outcome, as is each game's `ended` array: Won is 0, Draw 1,
// Abandoned 2. The three have to keep the same order and length.
constexpr const char *kOutcomes[] = { "won", "draw", "abandoned" };

// Call it once per metric name, before that metric's samples. The help text goes in as it is, so
// it has to stay on one line.
void add(QByteArray &out, const char *name, const char *type, const char *help)
{
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

void sample(QByteArray &out, const char *name, const QByteArray &labels, double value)
{
    out += name;
    if (!labels.isEmpty()) {
        out += '{';
        out += labels;
        out += '}';
    }
    out += ' ';
    // 17 significant digits bring a double back exactly, and print a count such as 1234567 in full
    // where six would give 1.23457e+06.
    out += QByteArray::number(value, 'g', 17);
    out += '\n';
}

QByteArray label(const char *key, const QString &value)
{
    // Label values here are game keys and numbers: nothing to escape.
    return QByteArray(key) + "=\"" + value.toUtf8() + '"';
}
} // namespace

void Histogram::observe(qint64 micros)
{
    // A negative time counts as zero; in the sum below, the cast to unsigned would otherwise turn
    // it into a huge number.
    const double seconds = double(qMax<qint64>(0, micros)) / 1e6;
    // Finds the first bound not below the time, so a time equal to a bound belongs to it, as `le`
    // asks. 3000 micros is 0.003 s, past 0.0025 but not 0.005, hence bucket 3; 4 s passes all
    // twelve bounds and lands in the extra last bucket.
    size_t i = 0;
    while (i < kBounds.size() && seconds > kBounds[i])
        ++i;
    m_buckets[i].fetch_add(1, std::memory_order_relaxed);
    m_sumMicros.fetch_add(quint64(qMax<qint64>(0, micros)), std::memory_order_relaxed);
    m_count.fetch_add(1, std::memory_order_relaxed);
}

void Histogram::write(QByteArray &out, const char *name, const QByteArray &labels) const
{
    // The caller's labels come without a trailing comma, so it is joined on here for the `le` that
    // follows in the bucket lines.
    const QByteArray prefix = labels.isEmpty() ? QByteArray() : labels + ',';
    quint64 cumulative = 0;
    std::array<quint64, kBounds.size() + 1> buckets;
    for (size_t i = 0; i < buckets.size(); ++i)
        buckets[i] = m_buckets[i].load(std::memory_order_relaxed);
    const QByteArray bucket = QByteArray(name) + "_bucket";
    for (size_t i = 0; i < kBounds.size(); ++i) {
        // observe() raises one bucket only; the running totals the format wants are made here.
        // With 2, 0 and 5 in the first three buckets, the lines read 2, 2 and 7.
        cumulative += buckets[i];
        sample(out, bucket.constData(), prefix + "le=\"" + QByteArray::number(kBounds[i], 'g', 6) + '"',
            double(cumulative));
    }
    cumulative += buckets[kBounds.size()];
    sample(out, bucket.constData(), prefix + "le=\"+Inf\"", double(cumulative));
    sample(out, (QByteArray(name) + "_sum").constData(), labels,
        double(m_sumMicros.load(std::memory_order_relaxed)) / 1e6);
    // The count is the sum of the buckets read, so the page stays consistent under writes.
    sample(out, (QByteArray(name) + "_count").constData(), labels, double(cumulative));
}

// Registers the handlers into a table of its own just to learn their codes; that table is dropped
// when the constructor ends.
Metrics::Metrics()
{
    m_gameCount = int(GameCatalogue::all().size());
    m_games.reset(new PerGame[size_t(m_gameCount)]);
    HandlerTable table;
    registerStartupHandlers(table);
    registerAccountHandlers(table);
    registerProfileHandlers(table);
    registerSocialHandlers(table);
    registerModerationHandlers(table);
    registerEconomyHandlers(table);
    registerLotteryHandlers(table);
    std::vector<int> codes;
    for (auto it = table.plain.cbegin(); it != table.plain.cend(); ++it)
        codes.push_back(it.key());
    for (auto it = table.session.cbegin(); it != table.session.cend(); ++it)
        codes.push_back(it.key());
    codes.push_back(Codes::REQUEST_AUTHENTICATE_SESSION);
    // unique() drops only equal neighbours and codeSlot() does a binary search, so both need the
    // sort. A code found in both tables ends up with one slot.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    m_codeCount = int(codes.size());
    // One slot more than there are codes, for all the rest. Its -1 stands outside the sorted range
    // and is what page() prints as `other`.
    m_codes.reset(new PerCode[codes.size() + 1]);
    for (size_t i = 0; i < codes.size(); ++i)
        m_codes[i].code = codes[i];
    m_codes[codes.size()].code = -1;
}

// The index is the game's place in the catalogue, shared by m_games and page(). An unknown key
// gives -1, and the callers then count nothing.
int Metrics::gameIndex(const QString &gameKey) const
{
    const auto games = GameCatalogue::all();
    for (int i = 0; i < m_gameCount; ++i) {
        if (gameKey == QLatin1String(games[size_t(i)].key))
            return i;
    }
    return -1;
}

// Never returns null: a code not in the table gets `end`, which is past the searched range yet
// still the allocated last slot.
Metrics::PerCode *Metrics::codeSlot(int code)
{
    PerCode *begin = m_codes.get();
    PerCode *end = begin + m_codeCount;
    PerCode *at = std::lower_bound(begin, end, code, [](const PerCode &p, int c) { return p.code < c; });
    return at != end && at->code == code ? at : end;
}

void Metrics::matchStarted(const QString &gameKey)
{
    if (const int i = gameIndex(gameKey); i >= 0)
        m_games[size_t(i)].running.fetch_add(1, std::memory_order_relaxed);
}

// Expects a matchStarted() for the same game before it: the running gauge simply goes down by one
// and would drop below zero otherwise.
void Metrics::matchEnded(const QString &gameKey, Outcome outcome)
{
    if (const int i = gameIndex(gameKey); i >= 0) {
        m_games[size_t(i)].running.fetch_sub(1, std::memory_order_relaxed);
        m_games[size_t(i)].ended[size_t(outcome)].fetch_add(1, std::memory_order_relaxed);
    }
}

void Metrics::botTookOver(const QString &gameKey)
{
    if (const int i = gameIndex(gameKey); i >= 0)
        m_games[size_t(i)].takeovers.fetch_add(1, std::memory_order_relaxed);
}

void Metrics::playerReturned(const QString &gameKey)
{
    if (const int i = gameIndex(gameKey); i >= 0)
        m_games[size_t(i)].returns.fetch_add(1, std::memory_order_relaxed);
}

void Metrics::request(int code, qint64 micros)
{
    codeSlot(code)->latency.observe(micros);
}

int Metrics::matchesRunning(const QString &gameKey) const
{
    const int i = gameIndex(gameKey);
    return i < 0 ? 0 : m_games[size_t(i)].running.load(std::memory_order_relaxed);
}

quint64 Metrics::matchesFinished(const QString &gameKey) const
{
    const int i = gameIndex(gameKey);
    if (i < 0)
        return 0;
    quint64 n = 0;
    for (const auto &e : m_games[size_t(i)].ended)
        n += e.load(std::memory_order_relaxed);
    return n;
}

// Each counter is read on its own while other threads may write, so two figures on one page can be
// from slightly different moments.
QByteArray Metrics::page(const Live &live) const
{
    QByteArray out;
    out.reserve(64 * 1024);
    add(out, "lumeno_connections_open", "gauge", "Connections open now: requests, pipelines and HTTP.");
    sample(out, "lumeno_connections_open", {}, live.connections);
    add(out, "lumeno_pipelines_open", "gauge", "Pipelines open now (lobbies, matches and the chat room).");
    sample(out, "lumeno_pipelines_open", {}, pipelines());
    add(out, "lumeno_players_online", "gauge", "Players with at least one pipeline open.");
    sample(out, "lumeno_players_online", {}, live.playersOnline);

    const auto games = GameCatalogue::all();
    add(out, "lumeno_matches_running", "gauge", "Matches past their gathering and not yet ended, per game.");
    for (int i = 0; i < m_gameCount; ++i)
        sample(out, "lumeno_matches_running", label("game", QLatin1String(games[size_t(i)].key)),
            m_games[size_t(i)].running.load(std::memory_order_relaxed));
    add(out, "lumeno_matches_finished_total", "counter",
        "Matches ended, per game and outcome (won, draw, or abandoned by every player).");
    // Each game and outcome gets a line even at zero, so the series is there before the first
    // match ends.
    for (int i = 0; i < m_gameCount; ++i) {
        for (size_t o = 0; o < std::size(kOutcomes); ++o)
            sample(out, "lumeno_matches_finished_total",
                label("game", QLatin1String(games[size_t(i)].key)) + ','
                    + label("outcome", QLatin1String(kOutcomes[o])),
                double(m_games[size_t(i)].ended[o].load(std::memory_order_relaxed)));
    }
    add(out, "lumeno_bot_takeovers_total", "counter",
        "Seats a bot took over from a player who left a match.");
    for (int i = 0; i < m_gameCount; ++i)
        sample(out, "lumeno_bot_takeovers_total", label("game", QLatin1String(games[size_t(i)].key)),
            double(m_games[size_t(i)].takeovers.load(std::memory_order_relaxed)));
    add(out, "lumeno_player_returns_total", "counter",
        "Players who came back to their seat in a running match after their pipeline was lost.");
    for (int i = 0; i < m_gameCount; ++i)
        sample(out, "lumeno_player_returns_total", label("game", QLatin1String(games[size_t(i)].key)),
            double(m_games[size_t(i)].returns.load(std::memory_order_relaxed)));

    add(out, "lumeno_request_duration_seconds", "histogram",
        "Time from a request's arrival to its answer, per request code (other: codes no handler serves).");
    // `<=` takes in index m_codeCount, the slot for all other codes. Each slot writes 15 lines:
    // twelve bounds, +Inf, sum and count.
    for (int i = 0; i <= m_codeCount; ++i) {
        const PerCode &c = m_codes[size_t(i)];
        c.latency.write(out, "lumeno_request_duration_seconds",
            label("code", c.code < 0 ? QStringLiteral("other") : QString::number(c.code)));
    }

    add(out, "lumeno_sign_ins_total", "counter", "Password sign-ins checked, by result.");
    sample(
        out, "lumeno_sign_ins_total", "result=\"ok\"", double(m_signInsOk.load(std::memory_order_relaxed)));
    sample(out, "lumeno_sign_ins_total", "result=\"failed\"",
        double(m_signInsFailed.load(std::memory_order_relaxed)));
    add(out, "lumeno_sign_ins_throttled_total", "counter",
        "Sign-ins held back by the throttle before their check.");
    sample(out, "lumeno_sign_ins_throttled_total", {},
        double(m_signInsThrottled.load(std::memory_order_relaxed)));

    add(out, "lumeno_store_writer_queue_length", "gauge", "Jobs waiting in the hub's store writer queue.");
    sample(out, "lumeno_store_writer_queue_length", {}, live.writerQueue);
    add(out, "lumeno_store_write_duration_seconds", "histogram", "Time the store writer took per job.");
    m_storeWrites.write(out, "lumeno_store_write_duration_seconds", {});

    add(out, "lumeno_lottery_draws_total", "counter", "Lotteries drawn.");
    sample(out, "lumeno_lottery_draws_total", {}, double(m_lotteryDraws.load(std::memory_order_relaxed)));
    return out;
}

} // namespace lumeno::server
