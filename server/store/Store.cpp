#include "store/Store.h"

#include "Logging.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace lumeno::server {

namespace {

const char *const kAccountColumns
    = "id, gamer_tag, password_hash, guest, bot, name, email, phone, bio, title, score, coins, cups, "
      "cups_charged_total, coins_charged_total, coins_spent_total, cups_charged_at, premium_until, "
      "permissions, "
      "age, sex, muted_until, device_uuid, device_info, picture_md5";

QString tagKey(const QString &tag)
{
    return tag.toCaseFolded();
}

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

} // namespace

Store::Store(const QString &database, const QString &connectionName)
    : m_name(connectionName)
{
    QSqlDatabase db;
    if (database.startsWith(QLatin1String("postgresql://")) || database.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(database);
        m_postgres = true;
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setDatabaseName(url.path().mid(1));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    m_open = db.open();
    if (!m_open) {
        m_error = db.lastError().text();
        return;
    }
    if (!m_postgres) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
}

Store::~Store()
{
    m_prepared.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery Store::prepare(const QString &sql)
{
    // Statements are prepared once per connection and reused; a copy shares the prepared
    // statement, and its bound values are replaced by the caller.
    // Finishing every other statement first means no statement keeps an old read snapshot.
    finishAll();
    auto it = m_prepared.find(sql);
    if (it != m_prepared.end())
        return *it;
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (!q.prepare(sql)) {
        qCWarning(lcServer) << "prepare failed:" << q.lastError().text();
        return q;
    }
    m_prepared.insert(sql, q);
    return q;
}

bool Store::run(QSqlQuery &q)
{
    if (q.exec())
        return true;
    m_error = q.lastError().text();
    qCWarning(lcServer) << "statement failed:" << m_error;
    return false;
}

bool Store::begin()
{
    finishAll();
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (q.exec(m_postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    m_error = q.lastError().text();
    qCWarning(lcServer) << "begin failed:" << m_error;
    return false;
}

void Store::finishAll()
{
    for (QSqlQuery &q : m_prepared)
        q.finish();
}

bool Store::commit()
{
    finishAll();
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (q.exec(QStringLiteral("COMMIT")))
        return true;
    m_error = q.lastError().text();
    rollback();
    return false;
}

void Store::rollback()
{
    finishAll();
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.exec(QStringLiteral("ROLLBACK"));
}

int Store::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!begin())
        return 0;
    int version = 0;
    {
        QSqlQuery q(db);
        if (db.tables().contains(QStringLiteral("schema_version"))) {
            if (q.exec(QStringLiteral("SELECT version FROM schema_version")) && q.next())
                version = q.value(0).toInt();
        } else if (!q.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"))) {
            m_error = q.lastError().text();
            rollback();
            return 0;
        }
    }
    if (version < 1) {
        const QString id = m_postgres ? QStringLiteral("SERIAL PRIMARY KEY")
                                      : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        const QString blob = m_postgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
        for (const char *statement : kSchemaV1) {
            QString sql = QString::fromLatin1(statement);
            sql.replace(QLatin1String("%ID%"), id).replace(QLatin1String("%BLOB%"), blob);
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                m_error = q.lastError().text();
                qCWarning(lcServer) << "schema statement failed:" << m_error;
                rollback();
                return 0;
            }
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("DELETE FROM schema_version"));
        QSqlQuery ins = prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
        ins.addBindValue(kSchemaVersion);
        if (!run(ins)) {
            rollback();
            return 0;
        }
        version = kSchemaVersion;
    }
    if (!commit())
        return 0;
    return version;
}

std::optional<AccountRow> Store::readAccount(QSqlQuery &q)
{
    if (!q.next())
        return std::nullopt;
    AccountRow r;
    int i = 0;
    r.id = q.value(i++).toInt();
    r.gamerTag = q.value(i++).toString();
    r.passwordHash = q.value(i++).toString();
    r.guest = q.value(i++).toInt() != 0;
    r.bot = q.value(i++).toInt() != 0;
    r.name = q.value(i++).toString();
    r.email = q.value(i++).toString();
    r.phone = q.value(i++).toLongLong();
    r.bio = q.value(i++).toString();
    r.title = q.value(i++).toString();
    r.score = q.value(i++).toInt();
    r.coins = q.value(i++).toInt();
    r.cups = q.value(i++).toInt();
    r.cupsChargedTotal = q.value(i++).toInt();
    r.coinsChargedTotal = q.value(i++).toInt();
    r.coinsSpentTotal = q.value(i++).toInt();
    r.cupsChargedAt = q.value(i++).toLongLong();
    r.premiumUntil = q.value(i++).toLongLong();
    const QString perms = q.value(i++).toString();
    r.permissions = perms.split(QLatin1Char(','), Qt::SkipEmptyParts);
    r.age = q.value(i++).toInt();
    r.sex = q.value(i++).toInt();
    r.mutedUntil = q.value(i++).toLongLong();
    r.deviceUuid = q.value(i++).toString();
    r.hasDevice = !q.value(i++).isNull();
    r.pictureMd5 = q.value(i++).toByteArray();
    return r;
}

std::optional<AccountRow> Store::account(int id)
{
    QSqlQuery q
        = prepare(QStringLiteral("SELECT %1 FROM accounts WHERE id = ?").arg(QLatin1String(kAccountColumns)));
    q.addBindValue(id);
    if (!run(q))
        return std::nullopt;
    return readAccount(q);
}

std::optional<AccountRow> Store::accountByTag(const QString &gamerTag)
{
    QSqlQuery q = prepare(
        QStringLiteral("SELECT %1 FROM accounts WHERE tag_key = ?").arg(QLatin1String(kAccountColumns)));
    q.addBindValue(tagKey(gamerTag));
    if (!run(q))
        return std::nullopt;
    return readAccount(q);
}

bool Store::tagTaken(const QString &gamerTag)
{
    QSqlQuery q = prepare(QStringLiteral("SELECT 1 FROM accounts WHERE tag_key = ?"));
    q.addBindValue(tagKey(gamerTag));
    return run(q) && q.next();
}

int Store::createAccount(const QString &gamerTag, const QString &passwordHash, bool guest, bool bot,
    int coins, int cups, const QByteArray &picture, const QByteArray &pictureMd5, qint64 now)
{
    QSqlQuery q = prepare(QStringLiteral(
        "INSERT INTO accounts (gamer_tag, tag_key, password_hash, guest, bot, coins, cups, cups_charged_at, "
        "picture, picture_md5, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (tag_key) DO NOTHING RETURNING id"));
    q.addBindValue(gamerTag);
    q.addBindValue(tagKey(gamerTag));
    q.addBindValue(passwordHash.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(passwordHash));
    q.addBindValue(guest ? 1 : 0);
    q.addBindValue(bot ? 1 : 0);
    q.addBindValue(coins);
    q.addBindValue(cups);
    q.addBindValue(now);
    q.addBindValue(picture.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(picture));
    q.addBindValue(pictureMd5.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(pictureMd5));
    q.addBindValue(now);
    if (!run(q) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool Store::setPasswordHash(int id, const QString &hash, bool clearGuest)
{
    QSqlQuery q
        = prepare(clearGuest ? QStringLiteral("UPDATE accounts SET password_hash = ?, guest = 0 WHERE id = ?")
                             : QStringLiteral("UPDATE accounts SET password_hash = ? WHERE id = ?"));
    q.addBindValue(hash);
    q.addBindValue(id);
    return run(q) && q.numRowsAffected() == 1;
}

bool Store::completeAccount(int id, const QString &gamerTag, const QString &hash)
{
    QSqlQuery q = prepare(QStringLiteral(
        "UPDATE accounts SET gamer_tag = ?, tag_key = ?, password_hash = ?, guest = 0 WHERE id = ?"));
    q.addBindValue(gamerTag);
    q.addBindValue(tagKey(gamerTag));
    q.addBindValue(hash);
    q.addBindValue(id);
    return run(q) && q.numRowsAffected() == 1;
}

bool Store::setText(int id, const char *column, const QString &value)
{
    // The column comes from a fixed list in the handlers, never from a request.
    static const QStringList allowed
        = { QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("bio") };
    const QString col = QString::fromLatin1(column);
    if (!allowed.contains(col))
        return false;
    QSqlQuery q = prepare(QStringLiteral("UPDATE accounts SET %1 = ? WHERE id = ?").arg(col));
    q.addBindValue(value);
    q.addBindValue(id);
    return run(q);
}

bool Store::setPhone(int id, qint64 phone)
{
    QSqlQuery q = prepare(QStringLiteral("UPDATE accounts SET phone = ? WHERE id = ?"));
    q.addBindValue(phone);
    q.addBindValue(id);
    return run(q);
}

bool Store::setPermissions(int id, const QStringList &permissions)
{
    QSqlQuery q = prepare(QStringLiteral("UPDATE accounts SET permissions = ? WHERE id = ?"));
    q.addBindValue(permissions.join(QLatin1Char(',')));
    q.addBindValue(id);
    return run(q);
}

bool Store::setDevice(int id, const QString &uuid, const QString &info)
{
    QSqlQuery q
        = prepare(QStringLiteral("UPDATE accounts SET device_uuid = ?, device_info = ? WHERE id = ?"));
    q.addBindValue(uuid);
    q.addBindValue(info);
    q.addBindValue(id);
    return run(q);
}

bool Store::setPicture(int id, const QByteArray &bytes, const QByteArray &md5)
{
    QSqlQuery q = prepare(QStringLiteral("UPDATE accounts SET picture = ?, picture_md5 = ? WHERE id = ?"));
    q.addBindValue(bytes);
    q.addBindValue(md5);
    q.addBindValue(id);
    return run(q);
}

std::optional<QByteArray> Store::picture(int id)
{
    QSqlQuery q = prepare(QStringLiteral("SELECT picture FROM accounts WHERE id = ?"));
    q.addBindValue(id);
    if (!run(q) || !q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toByteArray();
}

bool Store::setMutedUntil(int id, qint64 until)
{
    QSqlQuery q = prepare(QStringLiteral("UPDATE accounts SET muted_until = ? WHERE id = ?"));
    q.addBindValue(until);
    q.addBindValue(id);
    return run(q);
}

QList<AccountRow> Store::bots()
{
    QList<AccountRow> out;
    QSqlQuery q = prepare(QStringLiteral("SELECT %1 FROM accounts WHERE bot = 1 ORDER BY id")
                              .arg(QLatin1String(kAccountColumns)));
    if (!run(q))
        return out;
    while (auto row = readAccount(q))
        out.append(*row);
    return out;
}

bool Store::rechargeCups(AccountRow &row, const CupRule &rule, qint64 now)
{
    if (rule.intervalMs <= 0)
        return true;
    if (row.cups >= rule.cap) {
        // A full account starts its next recharge period only when it drops below the cap.
        if (row.cupsChargedAt == now)
            return true;
        row.cupsChargedAt = now;
    } else {
        const qint64 periods = (now - row.cupsChargedAt) / rule.intervalMs;
        if (periods <= 0)
            return true;
        const int added = int(qMin<qint64>(periods, rule.cap - row.cups));
        row.cups += added;
        row.cupsChargedTotal += added;
        row.cupsChargedAt = row.cups >= rule.cap ? now : row.cupsChargedAt + periods * rule.intervalMs;
    }
    QSqlQuery q = prepare(QStringLiteral(
        "UPDATE accounts SET cups = ?, cups_charged_total = ?, cups_charged_at = ? WHERE id = ?"));
    q.addBindValue(row.cups);
    q.addBindValue(row.cupsChargedTotal);
    q.addBindValue(row.cupsChargedAt);
    q.addBindValue(row.id);
    return run(q);
}

bool Store::spendCups(int id, int amount, const CupRule &rule, qint64 now)
{
    if (!begin())
        return false;
    auto row = account(id);
    if (!row || !rechargeCups(*row, rule, now) || row->cups < amount) {
        rollback();
        return false;
    }
    QSqlQuery q = prepare(QStringLiteral("UPDATE accounts SET cups = cups - ? WHERE id = ? AND cups >= ?"));
    q.addBindValue(amount);
    q.addBindValue(id);
    q.addBindValue(amount);
    if (!run(q) || q.numRowsAffected() != 1) {
        rollback();
        return false;
    }
    if (row->cups >= rule.cap && row->cups - amount < rule.cap) {
        // Dropping below the cap starts the recharge clock now.
        QSqlQuery t = prepare(QStringLiteral("UPDATE accounts SET cups_charged_at = ? WHERE id = ?"));
        t.addBindValue(now);
        t.addBindValue(id);
        if (!run(t)) {
            rollback();
            return false;
        }
    }
    return commit();
}

bool Store::refundCups(int id, int amount)
{
    if (!begin())
        return false;
    if (!addCups(id, amount)) {
        rollback();
        return false;
    }
    return commit();
}

bool Store::spendCoins(int id, int amount)
{
    QSqlQuery q = prepare(QStringLiteral("UPDATE accounts SET coins = coins - ?, coins_spent_total = "
                                         "coins_spent_total + ? WHERE id = ? AND coins >= ?"));
    q.addBindValue(amount);
    q.addBindValue(amount);
    q.addBindValue(id);
    q.addBindValue(amount);
    return run(q) && q.numRowsAffected() == 1;
}

bool Store::addCups(int id, int amount)
{
    QSqlQuery q = prepare(QStringLiteral("UPDATE accounts SET cups = cups + ? WHERE id = ?"));
    q.addBindValue(amount);
    q.addBindValue(id);
    return run(q) && q.numRowsAffected() == 1;
}

bool Store::creditCoins(int id, int amount)
{
    QSqlQuery q = prepare(QStringLiteral(
        "UPDATE accounts SET coins = coins + ?, coins_charged_total = coins_charged_total + ? WHERE id = ?"));
    q.addBindValue(amount);
    q.addBindValue(amount);
    q.addBindValue(id);
    return run(q) && q.numRowsAffected() == 1;
}

bool Store::setPremiumUntil(int id, qint64 until)
{
    QSqlQuery q = prepare(QStringLiteral("UPDATE accounts SET premium_until = ? WHERE id = ?"));
    q.addBindValue(until);
    q.addBindValue(id);
    return run(q);
}

bool Store::addCredential(int accountId, const QByteArray &tokenHash, qint64 expiresAt)
{
    QSqlQuery q = prepare(
        QStringLiteral("INSERT INTO credentials (token_hash, account_id, expires_at) VALUES (?, ?, ?)"));
    q.addBindValue(tokenHash);
    q.addBindValue(accountId);
    q.addBindValue(expiresAt);
    return run(q);
}

int Store::credentialOwner(const QByteArray &tokenHash, qint64 now)
{
    QSqlQuery q = prepare(
        QStringLiteral("SELECT account_id FROM credentials WHERE token_hash = ? AND expires_at > ?"));
    q.addBindValue(tokenHash);
    q.addBindValue(now);
    if (!run(q) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool Store::revokeCredentials(int accountId)
{
    QSqlQuery q = prepare(QStringLiteral("DELETE FROM credentials WHERE account_id = ?"));
    q.addBindValue(accountId);
    return run(q);
}

std::optional<Store::FriendshipRow> Store::friendship(int a, int b)
{
    QSqlQuery q = prepare(
        QStringLiteral("SELECT requester_id, accepted FROM friendships WHERE low_id = ? AND high_id = ?"));
    q.addBindValue(qMin(a, b));
    q.addBindValue(qMax(a, b));
    if (!run(q) || !q.next())
        return std::nullopt;
    return FriendshipRow { q.value(0).toInt(), q.value(1).toInt() != 0 };
}

bool Store::putFriendship(int a, int b, int requester, bool accepted)
{
    QSqlQuery q = prepare(QStringLiteral(
        "INSERT INTO friendships (low_id, high_id, requester_id, accepted) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (low_id, high_id) DO UPDATE SET requester_id = excluded.requester_id, "
        "accepted = excluded.accepted"));
    q.addBindValue(qMin(a, b));
    q.addBindValue(qMax(a, b));
    q.addBindValue(requester);
    q.addBindValue(accepted ? 1 : 0);
    return run(q);
}

bool Store::deleteFriendship(int a, int b)
{
    QSqlQuery q = prepare(QStringLiteral("DELETE FROM friendships WHERE low_id = ? AND high_id = ?"));
    q.addBindValue(qMin(a, b));
    q.addBindValue(qMax(a, b));
    return run(q);
}

bool Store::blocked(int blocker, int blockedId)
{
    QSqlQuery q = prepare(QStringLiteral("SELECT 1 FROM blocks WHERE blocker_id = ? AND blocked_id = ?"));
    q.addBindValue(blocker);
    q.addBindValue(blockedId);
    return run(q) && q.next();
}

bool Store::putBlock(int blocker, int blockedId)
{
    QSqlQuery q = prepare(
        QStringLiteral("INSERT INTO blocks (blocker_id, blocked_id) VALUES (?, ?) ON CONFLICT DO NOTHING"));
    q.addBindValue(blocker);
    q.addBindValue(blockedId);
    return run(q);
}

bool Store::deleteBlock(int blocker, int blockedId)
{
    QSqlQuery q = prepare(QStringLiteral("DELETE FROM blocks WHERE blocker_id = ? AND blocked_id = ?"));
    q.addBindValue(blocker);
    q.addBindValue(blockedId);
    return run(q);
}

QList<Store::Relation> Store::relations(int id)
{
    QList<Relation> out;
    QSqlQuery q = prepare(QStringLiteral(
        "SELECT CASE WHEN low_id = ? THEN high_id ELSE low_id END, requester_id, accepted FROM friendships "
        "WHERE low_id = ? OR high_id = ? ORDER BY accepted DESC, requester_id"));
    q.addBindValue(id);
    q.addBindValue(id);
    q.addBindValue(id);
    if (!run(q))
        return out;
    QList<QPair<int, FriendshipRow>> rows;
    while (q.next())
        rows.append({ q.value(0).toInt(), FriendshipRow { q.value(1).toInt(), q.value(2).toInt() != 0 } });
    for (const auto &[other, row] : rows) {
        if (auto acc = account(other))
            out.append(Relation { *acc, row });
    }
    return out;
}

bool Store::addScoreEvent(int accountId, int points, qint64 at)
{
    QSqlQuery q
        = prepare(QStringLiteral("INSERT INTO score_events (account_id, at, points) VALUES (?, ?, ?)"));
    q.addBindValue(accountId);
    q.addBindValue(at);
    q.addBindValue(points);
    return run(q);
}

QList<RankRow> Store::ranking(qint64 since)
{
    QList<RankRow> out;
    QSqlQuery q = prepare(QStringLiteral(
        "SELECT a.id, a.gamer_tag, SUM(e.points) AS total FROM score_events e JOIN accounts a ON a.id = "
        "e.account_id "
        "WHERE e.at >= ? AND a.bot = 0 GROUP BY a.id, a.gamer_tag ORDER BY total DESC, a.id ASC"));
    q.addBindValue(since);
    if (!run(q))
        return out;
    while (q.next())
        out.append(RankRow { q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() });
    return out;
}

bool Store::applyAwards(const QList<Award> &awards, qint64 now)
{
    if (!begin())
        return false;
    const auto running = runningLottery();
    for (const Award &a : awards) {
        QSqlQuery q = prepare(QStringLiteral(
            "UPDATE accounts SET coins = coins + ?, coins_charged_total = coins_charged_total + ?, "
            "score = score + ? WHERE id = ?"));
        q.addBindValue(a.coins);
        q.addBindValue(a.coins);
        q.addBindValue(a.score);
        q.addBindValue(a.accountId);
        bool ok = run(q);
        if (ok && a.score > 0)
            ok = addScoreEvent(a.accountId, a.score, now);
        if (ok && a.lotteryTickets > 0 && running)
            ok = addTickets(running->id, a.accountId, a.lotteryTickets);
        if (!ok) {
            rollback();
            return false;
        }
    }
    return commit();
}

LotteryRow Store::readLottery(QSqlQuery &q)
{
    LotteryRow r;
    r.id = q.value(0).toInt();
    r.title = q.value(1).toString();
    r.startTime = q.value(2).toLongLong();
    r.finishTime = q.value(3).toLongLong();
    r.drawn = q.value(4).toInt() != 0;
    r.soldTickets = q.value(5).toInt();
    r.participants = q.value(6).toInt();
    return r;
}

namespace {
const char *const kLotterySelect
    = "SELECT l.id, l.title, l.start_time, l.finish_time, l.drawn, "
      "(SELECT COALESCE(SUM(t.tickets), 0) FROM lottery_tickets t WHERE t.lottery_id = l.id), "
      "(SELECT COUNT(*) FROM lottery_tickets t WHERE t.lottery_id = l.id) FROM lotteries l ";
}

std::optional<LotteryRow> Store::runningLottery()
{
    QSqlQuery q = prepare(
        QString::fromLatin1(kLotterySelect) + QStringLiteral("WHERE l.drawn = 0 ORDER BY l.id DESC LIMIT 1"));
    if (!run(q) || !q.next())
        return std::nullopt;
    return readLottery(q);
}

std::optional<LotteryRow> Store::lottery(int id)
{
    QSqlQuery q = prepare(QString::fromLatin1(kLotterySelect) + QStringLiteral("WHERE l.id = ?"));
    q.addBindValue(id);
    if (!run(q) || !q.next())
        return std::nullopt;
    return readLottery(q);
}

int Store::createLottery(const QString &title, qint64 start, qint64 finish, const QList<PrizeRow> &prizeRows)
{
    if (!begin())
        return 0;
    QSqlQuery q = prepare(QStringLiteral(
        "INSERT INTO lotteries (title, start_time, finish_time) VALUES (?, ?, ?) RETURNING id"));
    q.addBindValue(title);
    q.addBindValue(start);
    q.addBindValue(finish);
    if (!run(q) || !q.next()) {
        rollback();
        return 0;
    }
    const int id = q.value(0).toInt();
    q.finish();
    for (const PrizeRow &p : prizeRows) {
        QSqlQuery ins
            = prepare(QStringLiteral("INSERT INTO prizes (lottery_id, name, description) VALUES (?, ?, ?)"));
        ins.addBindValue(id);
        ins.addBindValue(p.name);
        ins.addBindValue(p.description);
        if (!run(ins)) {
            rollback();
            return 0;
        }
    }
    return commit() ? id : 0;
}

QList<PrizeRow> Store::prizes(int lotteryId)
{
    QList<PrizeRow> out;
    QSqlQuery q = prepare(QStringLiteral(
        "SELECT p.id, p.lottery_id, p.name, p.description, p.owner_id, a.gamer_tag, p.payload, p.claimed "
        "FROM prizes p LEFT JOIN accounts a ON a.id = p.owner_id WHERE p.lottery_id = ? ORDER BY p.id"));
    q.addBindValue(lotteryId);
    if (!run(q))
        return out;
    while (q.next())
        out.append(
            PrizeRow { q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                q.value(4).toInt(), q.value(5).toString(), q.value(6).toString(), q.value(7).toInt() != 0 });
    return out;
}

std::optional<PrizeRow> Store::prize(int prizeId)
{
    QSqlQuery q = prepare(QStringLiteral(
        "SELECT p.id, p.lottery_id, p.name, p.description, p.owner_id, a.gamer_tag, p.payload, p.claimed "
        "FROM prizes p LEFT JOIN accounts a ON a.id = p.owner_id WHERE p.id = ?"));
    q.addBindValue(prizeId);
    if (!run(q) || !q.next())
        return std::nullopt;
    return PrizeRow { q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
        q.value(4).toInt(), q.value(5).toString(), q.value(6).toString(), q.value(7).toInt() != 0 };
}

bool Store::setPrizePayload(int prizeId, const QString &payload, const QString &description)
{
    QSqlQuery q
        = prepare(QStringLiteral("UPDATE prizes SET payload = ?, description = ?, claimed = 1 WHERE id = ?"));
    q.addBindValue(payload);
    q.addBindValue(description);
    q.addBindValue(prizeId);
    return run(q);
}

int Store::ticketsOf(int lotteryId, int accountId)
{
    QSqlQuery q = prepare(
        QStringLiteral("SELECT tickets FROM lottery_tickets WHERE lottery_id = ? AND account_id = ?"));
    q.addBindValue(lotteryId);
    q.addBindValue(accountId);
    if (!run(q) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool Store::addTickets(int lotteryId, int accountId, int tickets)
{
    QSqlQuery q = prepare(
        QStringLiteral("INSERT INTO lottery_tickets (lottery_id, account_id, tickets) VALUES (?, ?, ?) "
                       "ON CONFLICT (lottery_id, account_id) DO UPDATE SET tickets = lottery_tickets.tickets "
                       "+ excluded.tickets"));
    q.addBindValue(lotteryId);
    q.addBindValue(accountId);
    q.addBindValue(tickets);
    return run(q);
}

QList<LotteryRow> Store::lotteriesOf(int accountId)
{
    QList<LotteryRow> out;
    QSqlQuery q = prepare(QString::fromLatin1(kLotterySelect)
        + QStringLiteral("WHERE l.id IN (SELECT lottery_id FROM lottery_tickets WHERE account_id = ?) "
                         "ORDER BY l.id DESC"));
    q.addBindValue(accountId);
    if (!run(q))
        return out;
    while (q.next())
        out.append(readLottery(q));
    return out;
}

QList<QPair<int, int>> Store::ticketHolders(int lotteryId)
{
    QList<QPair<int, int>> out;
    QSqlQuery q = prepare(QStringLiteral(
        "SELECT account_id, tickets FROM lottery_tickets WHERE lottery_id = ? ORDER BY account_id"));
    q.addBindValue(lotteryId);
    if (!run(q))
        return out;
    while (q.next())
        out.append({ q.value(0).toInt(), q.value(1).toInt() });
    return out;
}

bool Store::setPrizeOwner(int prizeId, int ownerId)
{
    QSqlQuery q = prepare(QStringLiteral("UPDATE prizes SET owner_id = ? WHERE id = ?"));
    q.addBindValue(ownerId);
    q.addBindValue(prizeId);
    return run(q);
}

bool Store::markDrawn(int lotteryId)
{
    QSqlQuery q = prepare(QStringLiteral("UPDATE lotteries SET drawn = 1 WHERE id = ? AND drawn = 0"));
    q.addBindValue(lotteryId);
    return run(q) && q.numRowsAffected() == 1;
}

int Store::adViews(int accountId, qint64 day)
{
    QSqlQuery q = prepare(QStringLiteral("SELECT views FROM ad_views WHERE account_id = ? AND day = ?"));
    q.addBindValue(accountId);
    q.addBindValue(day);
    if (!run(q) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool Store::addAdView(int accountId, qint64 day)
{
    QSqlQuery q
        = prepare(QStringLiteral("INSERT INTO ad_views (account_id, day, views) VALUES (?, ?, 1) "
                                 "ON CONFLICT (account_id, day) DO UPDATE SET views = ad_views.views + 1"));
    q.addBindValue(accountId);
    q.addBindValue(day);
    return run(q);
}

bool Store::addChat(const ChatRow &row)
{
    QSqlQuery q = prepare(
        QStringLiteral("INSERT INTO chat_messages (owner_id, owner_name, message, at) VALUES (?, ?, ?, ?)"));
    q.addBindValue(row.ownerId);
    q.addBindValue(row.ownerName);
    q.addBindValue(row.message);
    q.addBindValue(row.at);
    return run(q);
}

QList<ChatRow> Store::recentChat(int count)
{
    QList<ChatRow> out;
    QSqlQuery q = prepare(QStringLiteral(
        "SELECT owner_id, owner_name, message, at FROM chat_messages ORDER BY id DESC LIMIT ?"));
    q.addBindValue(count);
    if (!run(q))
        return out;
    while (q.next())
        out.prepend(ChatRow {
            q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toLongLong() });
    return out;
}

bool Store::logModeration(int actor, int target, const QString &action, const QString &payload, qint64 at)
{
    QSqlQuery q = prepare(QStringLiteral(
        "INSERT INTO moderation_log (actor_id, target_id, action, payload, at) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(actor);
    q.addBindValue(target);
    q.addBindValue(action);
    q.addBindValue(payload);
    q.addBindValue(at);
    return run(q);
}

} // namespace lumeno::server
