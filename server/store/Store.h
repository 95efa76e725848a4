#pragma once
// The server's persistent state on QtSql: SQLite by default, PostgreSQL through the same
// statements. One Store per thread, each with its own named connection; every statement is
// prepared with bound values, and every change to coins, cups, score, friendships or lottery
// tickets runs inside one transaction.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

namespace lumeno::server {

struct AccountRow
{
    int id = 0;
    QString gamerTag;
    QString passwordHash;
    bool guest = false;
    bool bot = false;
    QString name;
    QString email;
    qint64 phone = 0;
    QString bio;
    QString title;
    int score = 0;
    int coins = 0;
    int cups = 0;
    int cupsChargedTotal = 0;
    int coinsChargedTotal = 0;
    int coinsSpentTotal = 0;
    qint64 cupsChargedAt = 0;
    qint64 premiumUntil = 0;
    QStringList permissions;
    int age = 0;
    int sex = 0;
    qint64 mutedUntil = 0;
    QString deviceUuid;
    bool hasDevice = false;
    QByteArray pictureMd5;
    qint64 bannedUntil = 0; // an account banned until then cannot sign in
    QString banReason;
};

// One change an operator made, as the audit log keeps it.
struct AuditRow
{
    qint64 at = 0;
    QString operatorName; // who: the name given at the console's sign-in, and the address
    int accountId = 0;
    QString action; // what: "coins", "cups", "mute", "kick", "ban", "unban", "prize delivered", …
    QString detail; // the change itself ("+50 (120 → 170)", …)
    QString reason; // why, as the operator wrote it
};

// A finished match as one player saw it.
struct MatchRecord
{
    QString gameKey;
    qint64 finishedAt = 0;
    int accountId = 0;
    QString outcome; // "won", "lost", "draw"
    int coins = 0;
    int score = 0;
};

// Per game: matches and wins of one player, and the rating when there is one.
struct GameFigures
{
    QString gameKey;
    int matches = 0;
    int won = 0;
    double rating = 0;
};

struct RankRow
{
    int id = 0;
    QString gamerTag;
    int points = 0;
};

struct LotteryRow
{
    int id = 0;
    QString title;
    qint64 startTime = 0;
    qint64 finishTime = 0;
    bool drawn = false;
    int soldTickets = 0;
    int participants = 0;
};

struct PrizeRow
{
    int id = 0;
    int lotteryId = 0;
    QString name;
    QString description;
    int ownerId = 0;
    QString ownerTag;
    QString payload;
    bool claimed = false;
};

// A won prize not yet handed over.
struct UndeliveredPrize
{
    PrizeRow prize;
    QString lotteryTitle;
    qint64 drawnAt = 0;
};

struct ChatRow
{
    int ownerId = 0;
    QString ownerName;
    QString message;
    qint64 at = 0;
};

// What a finished match gives one human seat.
struct Award
{
    int accountId = 0;
    int coins = 0;
    int score = 0;
    int lotteryTickets = 0;
};

// An entry fee taken at a pipeline's handshake and not settled yet. `node` is the server
// process that took it (ServerOptions::nodeId) and `pipe` that process's pipeline id: the pair
// names the fee. A fee is settled exactly once: given back (the player left before the match,
// or the process that held the match ended without finishing it) or kept (the match ended, or
// was left by every player).
struct EntryFee
{
    QString node;
    quint64 pipe = 0;
    int accountId = 0;
    int cups = 0;
    QString gameKey;
    qint64 takenAt = 0;
};

struct FeeKey
{
    QString node;
    quint64 pipe = 0;
};

// How often a question was put to people and answered right, summed over every node.
struct QuestionCount
{
    int asked = 0;
    int right = 0;
};

// A player's rating in one game (Glicko-2; see rating/Glicko2.h). A player who has not played
// the game yet has the initial one.
struct RatingRow
{
    int accountId = 0;
    QString gameKey;
    double rating = 1500.0;
    double deviation = 350.0;
    double volatility = 0.06;
    int matches = 0;
};

// A node of a hub of several, as its lease in the store says.
struct NodeLease
{
    QString node;
    qint64 leaseUntil = 0;
    qint64 startedAt = 0;
};

// Recharge rule for cups: one cup per interval while below the cap.
struct CupRule
{
    int cap = 5;
    qint64 intervalMs = 600000;
};

class Store
{
public:
    // Opens this thread's connection to `database`: a file name or a postgresql:// URL.
    Store(const QString &database, const QString &connectionName);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    bool isOpen() const { return m_open; }
    QString lastError() const { return m_error; }
    bool postgres() const { return m_postgres; }

    // Creates or upgrades the schema; returns the version in force.
    int migrate();
    static constexpr int kSchemaVersion = 5;

    // Transactions: IMMEDIATE on SQLite, so two writers never deadlock on a lock upgrade.
    bool begin();
    bool commit();
    // Releases every statement (and with it any read snapshot) of this connection.
    void finishAll();
    // This connection never folds the write-ahead log back into the database itself (SQLite
    // does that inside the commit that passes the log's threshold, fsync included); the
    // writer queue's connection does it. A no-op on PostgreSQL.
    void leaveCheckpointsToTheWriter();
    void rollback();

    // Accounts
    std::optional<AccountRow> account(int id);
    std::optional<AccountRow> accountByTag(const QString &gamerTag);
    bool tagTaken(const QString &gamerTag);
    // Inserts a new account and returns its id (0 when the gamer tag is taken).
    int createAccount(const QString &gamerTag, const QString &passwordHash, bool guest, bool bot, int coins,
        int cups, const QByteArray &picture, const QByteArray &pictureMd5, qint64 now);
    bool setPasswordHash(int id, const QString &hash, bool clearGuest);
    bool completeAccount(int id, const QString &gamerTag, const QString &hash);
    bool setText(int id, const char *column, const QString &value); // name, email, bio
    bool setPhone(int id, qint64 phone);
    // The age (1 to 100) and sex (1 male, 2 female) a player gave; 0 leaves the stored value.
    bool setAgeAndSex(int id, int age, int sex);
    bool setPermissions(int id, const QStringList &permissions);
    bool setDevice(int id, const QString &uuid, const QString &info);
    bool setPicture(int id, const QByteArray &bytes, const QByteArray &md5);
    std::optional<QByteArray> picture(int id);
    bool setMutedUntil(int id, qint64 until);
    QList<AccountRow> bots();
    // Applies the cup recharge that is due (inside the caller's transaction).
    bool rechargeCups(AccountRow &row, const CupRule &rule, qint64 now);
    // Spends coins (false when too few); inside the caller's transaction.
    bool spendCoins(int id, int amount);
    // Undoes spendCoins (the coins come back and no longer count as spent); inside the
    // caller's transaction.
    bool returnCoins(int id, int amount);
    bool addCups(int id, int amount);
    bool creditCoins(int id, int amount);
    bool setPremiumUntil(int id, qint64 until);

    // Credentials (only the SHA-256 of a token is kept)
    bool addCredential(int accountId, const QByteArray &tokenHash, qint64 expiresAt);
    // The account id of a valid credential, or 0.
    int credentialOwner(const QByteArray &tokenHash, qint64 now);
    // What a pipeline's handshake needs of account `id`, read in one statement with its
    // credential: the gamer tag, title, score, cups and their recharge, premium, mute and ban
    // (the other fields stay empty). Nothing when `tokenHash` is not a valid credential of `id`.
    std::optional<AccountRow> pipelineAccount(int id, const QByteArray &tokenHash, qint64 now);
    bool revokeCredentials(int accountId);

    // Friendships
    struct FriendshipRow
    {
        int requester = 0;
        bool accepted = false;
    };
    std::optional<FriendshipRow> friendship(int a, int b);
    bool putFriendship(int a, int b, int requester, bool accepted);
    bool deleteFriendship(int a, int b);
    bool blocked(int blocker, int blocked);
    bool putBlock(int blocker, int blocked);
    bool deleteBlock(int blocker, int blocked);
    // Every account with a friendship row with `id`, and the row.
    struct Relation
    {
        AccountRow other;
        FriendshipRow row;
    };
    QList<Relation> relations(int id);

    // Score events behind the daily and weekly boards.
    bool addScoreEvent(int accountId, int points, qint64 at);
    QList<RankRow> ranking(qint64 since);
    // Removes the score events before `before`; false on a store failure.
    bool pruneScoreEvents(qint64 before);

    // Match awards, all in one transaction; the match's entry fees are kept (their records
    // cleared) and `alsoInTransaction` (the match's ratings) runs in the same transaction: when
    // any of them fails, nothing of them is kept.
    bool applyAwards(const QList<Award> &awards, qint64 now, const QList<FeeKey> &fees = {},
        const std::function<bool(Store &)> &alsoInTransaction = {});

    // Ratings per player and game. readRating() leaves `out` at the initial rating when the
    // player has none yet; false only when the read failed.
    bool readRating(int accountId, const QString &gameKey, RatingRow &out);
    bool putRating(const RatingRow &row);

    // How people have answered the Quiz Wars questions, by question text (StoreQuestions.cpp).
    // addQuestionCounts() adds `more` to what is stored, in one transaction.
    std::optional<QHash<QString, QuestionCount>> questionCounts();
    bool addQuestionCounts(const QHash<QString, QuestionCount> &more);

    // Entry fees (StoreEntryFees.cpp).
    // Spends fee.cups (after the due recharge) and records the fee, in one transaction; false
    // when the account holds too few cups or the write failed (nothing changed then).
    bool takeEntryFee(const EntryFee &fee, const CupRule &rule, qint64 now);
    // Gives one fee back and clears its record, in one transaction. A fee already settled gives
    // nothing. Returns the cups given back, or -1 when the write failed.
    int refundEntryFee(const FeeKey &key);
    // Clears the records of fees the match keeps (in the caller's transaction, or its own).
    bool keepEntryFees(const QList<FeeKey> &keys);
    // Gives back every fee still recorded for `node`: at start for the process's own matches
    // that the previous run left unfinished, or by a live node for a dead one's. Each fee comes
    // back once, however many settle the same node at the same time. Returns the number of
    // fees given back, or -1 when the write failed (nothing changed then).
    int refundUnsettledFees(const QString &node);
    // A live node of a hub settling a dead one: claims the lapse of `node`'s lease
    // (claimNodeSettlement) and gives back the fees it left (refundUnsettledFees), in one
    // transaction, so a settler that fails or dies on the way leaves both undone and the lapse
    // to the next node that tries. nullopt when the lapse is not this caller's to settle (not
    // lapsed, or settled already), -1 when the write failed, otherwise the fees given back.
    std::optional<int> settleLapsedNode(const QString &node, qint64 now);
    // The fees recorded for `node` (every node's when empty), oldest first.
    QList<EntryFee> entryFees(const QString &node = QString());

    // Lotteries
    std::optional<LotteryRow> runningLottery();
    std::optional<LotteryRow> lottery(int id);
    int createLottery(const QString &title, qint64 start, qint64 finish, const QList<PrizeRow> &prizes);
    QList<PrizeRow> prizes(int lotteryId);
    std::optional<PrizeRow> prize(int prizeId);
    bool setPrizePayload(int prizeId, const QString &payload, const QString &description);
    int ticketsOf(int lotteryId, int accountId);
    bool addTickets(int lotteryId, int accountId, int tickets);
    QList<LotteryRow> lotteriesOf(int accountId);
    QList<QPair<int, int>> ticketHolders(int lotteryId); // (account, tickets)
    bool setPrizeOwner(int prizeId, int ownerId);
    bool markDrawn(int lotteryId);

    // In-house videos served: an id per video, its reward credited once, to its player.
    bool addServedVideo(const QString &id, int accountId, qint64 at);
    // Marks the video's reward paid; false when the id was not served to this player or was
    // paid already.
    bool creditServedVideo(const QString &id, int accountId);

    // Video ads watched per day.
    int adViews(int accountId, qint64 day);
    bool addAdView(int accountId, qint64 day);

    // A hub of several nodes (StoreCluster.cpp). The tables are made when the first node
    // starts; a node renews its lease while it lives.
    bool ensureClusterTables();
    bool renewNodeLease(const QString &node, qint64 until, qint64 startedAt);
    QList<NodeLease> nodeLeases();
    // True for exactly one caller per lapse of `node`'s lease (its lease older than `now` and
    // not settled since): that caller settles what the node left. Inside the caller's
    // transaction (settleLapsedNode), so a settlement that fails leaves the lapse to the next try.
    bool claimNodeSettlement(const QString &node, qint64 now);
    // True while `holder` may run the job `name` until `until`: the lease is free, lapsed, or
    // its own. Scheduled work of the hub runs on one node at a time.
    bool claimJob(const QString &name, const QString &holder, qint64 now, qint64 until);
    // Serialises the holders of one job name across the hub until unlockJob (PostgreSQL's
    // advisory locks; SQLite's write transactions are serial already). Use JobLock.
    bool lockJob(const QString &name);
    void unlockJob(const QString &name);

    // Chat room and moderation records.
    // Stores a chat-room line; with `keep` > 0 only the newest `keep` lines stay.
    bool addChat(const ChatRow &row, int keep = 0);
    QList<ChatRow> recentChat(int count);
    bool logModeration(int actor, int target, const QString &action, const QString &payload, qint64 at);

    // The operator's console (StoreOperator.cpp). Balance corrections and bans write their
    // audit row in the caller's transaction.
    QList<AccountRow> findAccounts(const QString &text, int limit);
    // Adds to the coins or cups (a negative amount takes away); false if it would go below 0.
    bool correctBalance(int id, int coins, int cups);
    bool setBan(int id, qint64 until, const QString &reason);
    bool addAudit(const AuditRow &row);
    QList<AuditRow> auditOf(int accountId, int limit);
    bool addMatchRecords(const QList<MatchRecord> &records);
    QList<MatchRecord> recentMatches(int accountId, int limit);
    QList<GameFigures> gameFigures(int accountId);
    QList<UndeliveredPrize> undeliveredPrizes(int limit);
    // Marks a won prize delivered; false when it has no winner or was delivered already.
    bool markPrizeDelivered(int prizeId, qint64 at);

private:
    // Every statement goes through these: prepared once per connection, the arguments bound in
    // order as values (never spliced into the SQL), run, and a failure logged and kept in
    // lastError(). Arguments are anything a QVariant holds; a null QVariant binds NULL.
    //   query:    the executed statement, before its first row; nullopt on failure.
    //   row:      the same, on its first row; nullopt on failure or when there is no row.
    //   exec:     whether the statement ran.
    //   affected: how many rows it changed, or -1 when it failed.
    template <typename... Args> std::optional<QSqlQuery> query(const QString &sql, const Args &...args)
    {
        return runStatement(sql, QVariantList { QVariant(args)... });
    }
    template <typename... Args> std::optional<QSqlQuery> row(const QString &sql, const Args &...args)
    {
        auto q = query(sql, args...);
        if (!q || !q->next())
            return std::nullopt;
        return q;
    }
    template <typename... Args> bool exec(const QString &sql, const Args &...args)
    {
        return query(sql, args...).has_value();
    }
    template <typename... Args> int affected(const QString &sql, const Args &...args)
    {
        const auto q = query(sql, args...);
        return q ? q->numRowsAffected() : -1;
    }
    std::optional<QSqlQuery> runStatement(const QString &sql, const QVariantList &values);
    // A statement that is not cached (schema changes, transaction control).
    bool runPlain(const QString &sql);

    std::optional<AccountRow> readAccount(QSqlQuery &q);
    LotteryRow readLottery(QSqlQuery &q);
    std::optional<QList<EntryFee>> readEntryFees(const QString &node);
    // The fees of refundUnsettledFees in the caller's transaction: their number, or -1.
    int giveFeesBack(const QString &node);

    QString m_name;
    QHash<QString, QSqlQuery> m_prepared;
    bool m_open = false;
    bool m_postgres = false;
    QString m_error;
};

// A transaction for one scope: it begins on construction and commits only through commit();
// every other way out of the scope (an early return, an exception) rolls it back. A failed
// commit has already rolled back. Test it before writing: false when it could not begin.
//
//     Transaction tx(store);
//     if (!tx || !store.spendCoins(id, price))
//         return false;
//     return tx.commit();
// A job's hub-wide lock for one scope.
class JobLock
{
public:
    JobLock(Store &store, const QString &name)
        : m_store(store)
        , m_name(name)
        , m_held(store.lockJob(name))
    {
    }
    ~JobLock()
    {
        if (m_held)
            m_store.unlockJob(m_name);
    }
    JobLock(const JobLock &) = delete;
    JobLock &operator=(const JobLock &) = delete;
    explicit operator bool() const { return m_held; }

private:
    Store &m_store;
    QString m_name;
    bool m_held;
};

class Transaction
{
public:
    explicit Transaction(Store &store)
        : m_store(store)
        , m_active(store.begin())
    {
    }
    ~Transaction()
    {
        if (m_active)
            m_store.rollback();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    explicit operator bool() const { return m_active; }
    bool commit()
    {
        if (!m_active)
            return false;
        m_active = false;
        return m_store.commit();
    }

private:
    Store &m_store;
    bool m_active = false;
};

} // namespace lumeno::server
