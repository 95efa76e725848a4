// The store's connection, its one statement helper, transactions and the schema. The statements
// of each area live beside it: StoreAccounts, StoreProfile, StoreSocial, StoreModeration,
// StoreEconomy and StoreLotteries.

#include "store/Store.h"

#include "Logging.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace lumeno::server {

namespace {

// The schema of version 1; %ID% and %BLOB% are filled per database.
const char *const kSchemaV1[] = {
    "CREATE TABLE accounts (id %ID%, gamer_tag TEXT NOT NULL, tag_key TEXT NOT NULL UNIQUE, password_hash "
    "TEXT, "
    "guest INTEGER NOT NULL DEFAULT 0, bot INTEGER NOT NULL DEFAULT 0, name TEXT, email TEXT, "
    "phone BIGINT NOT NULL DEFAULT 0, bio TEXT, title TEXT, score INTEGER NOT NULL DEFAULT 0, "
    "coins INTEGER NOT NULL DEFAULT 0, cups INTEGER NOT NULL DEFAULT 0, "
    "cups_charged_total INTEGER NOT NULL DEFAULT 0, coins_charged_total INTEGER NOT NULL DEFAULT 0, "
    "coins_spent_total INTEGER NOT NULL DEFAULT 0, cups_charged_at BIGINT NOT NULL DEFAULT 0, "
    "premium_until BIGINT NOT NULL DEFAULT 0, permissions TEXT NOT NULL DEFAULT '', "
    "age INTEGER NOT NULL DEFAULT 0, sex INTEGER NOT NULL DEFAULT 0, muted_until BIGINT NOT NULL DEFAULT 0, "
    "device_uuid TEXT, device_info TEXT, picture %BLOB%, picture_md5 %BLOB%, created_at BIGINT NOT NULL "
    "DEFAULT 0)",
    "CREATE TABLE credentials (token_hash %BLOB% PRIMARY KEY, account_id INTEGER NOT NULL, "
    "expires_at BIGINT NOT NULL)",
    "CREATE INDEX credentials_account ON credentials (account_id)",
    "CREATE TABLE friendships (low_id INTEGER NOT NULL, high_id INTEGER NOT NULL, requester_id INTEGER NOT "
    "NULL, "
    "accepted INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (low_id, high_id))",
    "CREATE INDEX friendships_high ON friendships (high_id)",
    "CREATE TABLE blocks (blocker_id INTEGER NOT NULL, blocked_id INTEGER NOT NULL, "
    "PRIMARY KEY (blocker_id, blocked_id))",
    "CREATE TABLE score_events (account_id INTEGER NOT NULL, at BIGINT NOT NULL, points INTEGER NOT NULL)",
    "CREATE INDEX score_events_at ON score_events (at)",
    "CREATE TABLE lotteries (id %ID%, title TEXT NOT NULL, start_time BIGINT NOT NULL, finish_time BIGINT "
    "NOT NULL, "
    "drawn INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE prizes (id %ID%, lottery_id INTEGER NOT NULL, name TEXT NOT NULL, description TEXT, "
    "owner_id INTEGER NOT NULL DEFAULT 0, payload TEXT, claimed INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE lottery_tickets (lottery_id INTEGER NOT NULL, account_id INTEGER NOT NULL, "
    "tickets INTEGER NOT NULL, PRIMARY KEY (lottery_id, account_id))",
    "CREATE TABLE ad_views (account_id INTEGER NOT NULL, day BIGINT NOT NULL, views INTEGER NOT NULL, "
    "PRIMARY KEY (account_id, day))",
    "CREATE TABLE chat_messages (id %ID%, owner_id INTEGER NOT NULL, owner_name TEXT NOT NULL, "
    "message TEXT NOT NULL, at BIGINT NOT NULL)",
    "CREATE TABLE moderation_log (id %ID%, actor_id INTEGER NOT NULL, target_id INTEGER NOT NULL, "
    "action TEXT NOT NULL, payload TEXT, at BIGINT NOT NULL)",
};

// Version 2: the entry fees not settled yet, one row per paid seat.
const char *const kSchemaV2[] = {
    "CREATE TABLE entry_fees (node TEXT NOT NULL, pipe BIGINT NOT NULL, account_id INTEGER NOT NULL, "
    "cups INTEGER NOT NULL, game_key TEXT NOT NULL, taken_at BIGINT NOT NULL, PRIMARY KEY (node, pipe))",
};

// Version 3: a rating per player and game.
const char *const kSchemaV3[] = {
    "CREATE TABLE ratings (account_id INTEGER NOT NULL, game_key TEXT NOT NULL, rating %REAL% NOT NULL, "
    "deviation %REAL% NOT NULL, volatility %REAL% NOT NULL, matches INTEGER NOT NULL DEFAULT 0, "
    "PRIMARY KEY (account_id, game_key))",
};

// Version 4: the operator's audit log, bans, delivered prizes, the matches each player played
// and the in-house videos served.
const char *const kSchemaV4[] = {
    "CREATE TABLE audit_log (id %ID%, at BIGINT NOT NULL, operator TEXT NOT NULL, account_id INTEGER NOT "
    "NULL, "
    "action TEXT NOT NULL, detail TEXT NOT NULL, reason TEXT NOT NULL)",
    "CREATE INDEX audit_log_account ON audit_log (account_id, at)",
    "ALTER TABLE accounts ADD COLUMN banned_until BIGINT NOT NULL DEFAULT 0",
    "ALTER TABLE accounts ADD COLUMN ban_reason TEXT",
    "ALTER TABLE prizes ADD COLUMN delivered_at BIGINT NOT NULL DEFAULT 0",
    "CREATE TABLE match_history (id %ID%, game_key TEXT NOT NULL, finished_at BIGINT NOT NULL, "
    "account_id INTEGER NOT NULL, outcome TEXT NOT NULL, coins INTEGER NOT NULL, score INTEGER NOT NULL)",
    "CREATE INDEX match_history_account ON match_history (account_id, finished_at)",
    "CREATE TABLE served_videos (id TEXT PRIMARY KEY, account_id INTEGER NOT NULL, served_at BIGINT NOT "
    "NULL, "
    "credited INTEGER NOT NULL DEFAULT 0)",
};

// How people answer each Quiz Wars question, so its difficulty outlives the process.
const char *const kSchemaV5[] = {
    "CREATE TABLE question_stats (question TEXT PRIMARY KEY, asked INTEGER NOT NULL, answered_right INTEGER "
    "NOT NULL)",
};

} // namespace

// Opens the connection but reports failure only through isOpen() and lastError(), so a caller must
// test isOpen() before anything else. The schema is not touched here; migrate() does that. Qt ties
// a connection to the thread that created it, and the name must be unique, since adding a second
// connection under the same name replaces the first.
Store::Store(const QString &database, const QString &connectionName)
    : m_name(connectionName)
{
    QSqlDatabase db;
    // The prefix alone chooses the driver; any other text is taken as an SQLite file name.
    if (database.startsWith(QLatin1String("postgresql://"))
        || database.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(database);
        m_postgres = true;
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(url.host());
        // QUrl gives -1 when the URL names no port; the driver's default then stays in force.
        if (url.port() > 0)
            db.setPort(url.port());
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setDatabaseName(url.path().mid(1));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(database);
        // In milliseconds: a statement that meets another connection's lock waits up to 10 seconds
        // before it fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    m_open = db.open();
    if (!m_open) {
        m_error = db.lastError().text();
        return;
    }
    // With the write-ahead log, readers go on while one connection writes. At synchronous=NORMAL a
    // commit does not wait for an fsync, so a power cut may lose the latest commits but does not
    // corrupt the database. The journal mode is stored in the file, while synchronous has to be
    // set again on each connection.
    if (!m_postgres) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
}

Store::~Store()
{
    // The cached queries hold on to the connection; they must go before removeDatabase(), which
    // otherwise finds it still in use.
    m_prepared.clear();
    {
        // The inner scope destroys this handle before removeDatabase() for the same reason.
        // Passing false keeps database() from opening a connection that is closed.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// Runs one cached statement, keyed by its SQL text. Because of finishAll(), a result returned
// earlier, by query() or row(), ends as soon as the next statement runs on this store: read every
// row needed before calling another method.
std::optional<QSqlQuery> Store::runStatement(const QString &sql, const QVariantList &values)
{
    // Statements are prepared once per connection and reused; a copy shares the prepared
    // statement, and its bound values are replaced here. Finishing every other statement
    // first means no statement keeps an old read snapshot.
    finishAll();
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        QSqlQuery fresh(QSqlDatabase::database(m_name, false));
        // Rows are read in order once: the driver keeps one row at a time instead of them all.
        fresh.setForwardOnly(true);
        // A statement that fails to prepare is not cached, so the next call with the same text
        // tries again.
        if (!fresh.prepare(sql)) {
            m_error = fresh.lastError().text();
            qCWarning(lcServer) << "prepare failed:" << m_error;
            return std::nullopt;
        }
        it = m_prepared.insert(sql, fresh);
    }
    QSqlQuery q = *it;
    // Binding is by position: the first argument fills the first "?", and so on.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        m_error = q.lastError().text();
        qCWarning(lcServer) << "statement failed:" << m_error;
        return std::nullopt;
    }
    return q;
}

// The query is local, so nothing of it outlives the call. It does not finish the cached
// statements; begin() and commit() do that themselves first.
bool Store::runPlain(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (q.exec(sql))
        return true;
    m_error = q.lastError().text();
    qCWarning(lcServer) << "statement failed:" << m_error;
    return false;
}

// A read left unfinished could pin an old snapshot, from which SQLite refuses to start writing
// once another connection has committed; hence finishAll() first. Transactions do not nest: SQLite
// rejects an inner BEGIN, and PostgreSQL only warns, so an inner commit would end the outer
// transaction.
bool Store::begin()
{
    finishAll();
    return runPlain(m_postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

// The setting belongs to this connection alone. Some other connection must go on checkpointing, or
// the log keeps growing.
void Store::leaveCheckpointsToTheWriter()
{
    if (m_open && !m_postgres)
        runPlain(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
}

void Store::finishAll()
{
    // finish() resets the cursor but keeps the statement prepared, so the cache stays usable.
    for (QSqlQuery &q : m_prepared)
        q.finish();
}

bool Store::commit()
{
    finishAll();
    if (runPlain(QStringLiteral("COMMIT")))
        return true;
    // A COMMIT that fails, for instance as busy, can leave the transaction open; rolling back lets
    // the next begin() work.
    rollback();
    return false;
}

void Store::rollback()
{
    // Quiet: callers roll back on every failure path, also after a commit that already did.
    finishAll();
    // This bypasses runPlain() so that a ROLLBACK with no open transaction logs nothing and
    // lastError() still tells what failed first.
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.exec(QStringLiteral("ROLLBACK"));
}

// Brings the schema up step by step in one transaction and returns 0 on failure. Both databases
// roll back schema changes too, so a failed step leaves the earlier ones undone as well. Found at
// version 3, a database gets the statements of 4 and 5, then the number 5.
int Store::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // Nodes of a hub that start together on one database: one makes the schema, the others
    // wait for it and find it made.
    const JobLock schemaLock(*this, QStringLiteral("schema"));
    // Declared after the lock, so it is destroyed first: any rollback is over before the next node
    // gets the lock.
    Transaction tx(*this);
    if (!tx)
        return 0;
    int version = 0;
    // Without this table the database is new: version stays 0 and every step runs.
    if (db.tables().contains(QStringLiteral("schema_version"))) {
        if (auto r = row(QStringLiteral("SELECT version FROM schema_version")))
            version = r->value(0).toInt();
    } else if (!runPlain(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"))) {
        return 0;
    }
    const QString id = m_postgres ? QStringLiteral("SERIAL PRIMARY KEY")
                                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString blob = m_postgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    // PostgreSQL's REAL has 4 bytes and SQLite's has 8; DOUBLE PRECISION gives ratings the same
    // precision on both.
    const QString real = m_postgres ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    // Taking the array by reference keeps its length, which the loop needs; a plain pointer would
    // lose it.
    auto apply = [&](auto &statements) {
        for (const char *statement : statements) {
            QString sql = QString::fromLatin1(statement);
            sql.replace(QLatin1String("%ID%"), id)
                .replace(QLatin1String("%BLOB%"), blob)
                .replace(QLatin1String("%REAL%"), real);
            if (!runPlain(sql))
                return false;
        }
        return true;
    };
    // Kept to tell whether any step ran; an up-to-date database is not written to.
    const int found = version;
    if (version < 1) {
        if (!apply(kSchemaV1))
            return 0;
        version = 1;
    }
    if (version < 2) {
        if (!apply(kSchemaV2))
            return 0;
        version = 2;
    }
    if (version < 3) {
        if (!apply(kSchemaV3))
            return 0;
        version = 3;
    }
    // The steps must run in order: this one alters accounts and prizes, which version 1 creates.
    // Existing rows take the column defaults, so banned_until becomes 0 for them.
    if (version < 4) {
        if (!apply(kSchemaV4))
            return 0;
        version = 4;
    }
    if (version < 5) {
        if (!apply(kSchemaV5))
            return 0;
        version = 5;
    }
    // Deleting before inserting keeps the table at one row, which the SELECT above relies on, as
    // it reads only the first.
    if (version != found
        && (!runPlain(QStringLiteral("DELETE FROM schema_version"))
            || !exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), version)))
        return 0;
    if (!tx.commit())
        return 0;
    // A database already at a higher number passes every step by and returns that number, so the
    // result can exceed kSchemaVersion.
    return version;
}

} // namespace lumeno::server
