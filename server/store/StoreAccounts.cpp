// Accounts, sign-in credentials and the bots' accounts.

#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

namespace lumeno::server {

namespace {

// Keeps accounts and the token hashes that sign people in to them. The full-row lookups select
// this column list and hand the result to readAccount, which takes values by position, so a change
// of order here must be made there and in the operator console's copy of the list too. Tags are
// stored twice, as typed and as a folded key, and lookups go by the key. A token hash is added
// with an expiry time, resolved to its account until then, and deleted together with the account's
// other tokens.
const char *const kAccountColumns
    = "id, gamer_tag, password_hash, guest, bot, name, email, phone, bio, title, score, coins, cups, "
      "cups_charged_total, coins_charged_total, coins_spent_total, cups_charged_at, premium_until, "
      "permissions, "
      "age, sex, muted_until, device_uuid, device_info, picture_md5, banned_until, ban_reason";

// Tags that differ only in case share one key: "Ann" and "ANN" both become "ann". A statement that
// writes gamer_tag has to write tag_key with it, or lookups would still go by the old tag.
QString tagKey(const QString &tag)
{
    return tag.toCaseFolded();
}

// A bound NULL where a value is empty.
QVariant orNull(const QString &value)
{
    return value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value);
}

QVariant orNull(const QByteArray &value)
{
    return value.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(value);
}

} // namespace

// Steps the query on by one row before reading, so a loop can call it until nothing comes back, as
// bots() does. The query must select exactly kAccountColumns: a column left out or moved shifts
// the later values into the wrong fields.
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
    // Skipping empty parts makes a NULL or empty column an empty list, not a list with one empty
    // permission.
    r.permissions = perms.split(QLatin1Char(','), Qt::SkipEmptyParts);
    r.age = q.value(i++).toInt();
    r.sex = q.value(i++).toInt();
    r.mutedUntil = q.value(i++).toLongLong();
    r.deviceUuid = q.value(i++).toString();
    // Only the presence of device_info is kept. The column still has to be stepped over, or
    // pictureMd5 would be read from it.
    r.hasDevice = !q.value(i++).isNull();
    r.pictureMd5 = q.value(i++).toByteArray();
    r.bannedUntil = q.value(i++).toLongLong();
    r.banReason = q.value(i++).toString();
    return r;
}

// An unknown id and a failed query both give nothing, so a caller can't tell them apart.
std::optional<AccountRow> Store::account(int id)
{
    auto q = query(
        QStringLiteral("SELECT %1 FROM accounts WHERE id = ?").arg(QLatin1String(kAccountColumns)), id);
    if (!q)
        return std::nullopt;
    return readAccount(*q);
}

std::optional<AccountRow> Store::accountByTag(const QString &gamerTag)
{
    auto q = query(
        QStringLiteral("SELECT %1 FROM accounts WHERE tag_key = ?").arg(QLatin1String(kAccountColumns)),
        tagKey(gamerTag));
    if (!q)
        return std::nullopt;
    return readAccount(*q);
}

bool Store::tagTaken(const QString &gamerTag)
{
    return row(QStringLiteral("SELECT 1 FROM accounts WHERE tag_key = ?"), tagKey(gamerTag)).has_value();
}

// Returns the new id, or 0 when the tag's key is taken or the statement fails. The conflict is
// decided inside the insert, so two simultaneous sign-ups for one tag can't both succeed, even if
// tagTaken found it free for both. The time given also starts the cup recharge clock.
int Store::createAccount(const QString &gamerTag, const QString &passwordHash, bool guest, bool bot,
    int coins, int cups, const QByteArray &picture, const QByteArray &pictureMd5, qint64 now)
{
    const auto r
        = row(QStringLiteral("INSERT INTO accounts (gamer_tag, tag_key, password_hash, guest, bot, coins, "
                             "cups, cups_charged_at, "
                             "picture, picture_md5, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT (tag_key) DO NOTHING RETURNING id"),
            gamerTag, tagKey(gamerTag), orNull(passwordHash), guest ? 1 : 0, bot ? 1 : 0, coins, cups, now,
            orNull(picture), orNull(pictureMd5), now);
    return r ? r->value(0).toInt() : 0;
}

bool Store::setPasswordHash(int id, const QString &hash, bool clearGuest)
{
    return affected(clearGuest
                   ? QStringLiteral("UPDATE accounts SET password_hash = ?, guest = 0 WHERE id = ?")
                   : QStringLiteral("UPDATE accounts SET password_hash = ? WHERE id = ?"),
               hash, id)
        == 1;
}

// Tag, key, password and guest flag change in one statement, so an account is never left half
// completed. The key is unique, so a tag held by another account fails the update and gives false.
bool Store::completeAccount(int id, const QString &gamerTag, const QString &hash)
{
    return affected(QStringLiteral("UPDATE accounts SET gamer_tag = ?, tag_key = ?, password_hash = ?, guest "
                                   "= 0 WHERE id = ?"),
               gamerTag, tagKey(gamerTag), hash, id)
        == 1;
}

bool Store::setDevice(int id, const QString &uuid, const QString &info)
{
    return exec(
        QStringLiteral("UPDATE accounts SET device_uuid = ?, device_info = ? WHERE id = ?"), uuid, info, id);
}

QList<AccountRow> Store::bots()
{
    QList<AccountRow> out;
    auto q = query(QStringLiteral("SELECT %1 FROM accounts WHERE bot = 1 ORDER BY id")
                       .arg(QLatin1String(kAccountColumns)));
    if (!q)
        return out;
    while (auto r = readAccount(*q))
        out.append(*r);
    return out;
}

bool Store::addCredential(int accountId, const QByteArray &tokenHash, qint64 expiresAt)
{
    return exec(
        QStringLiteral("INSERT INTO credentials (token_hash, account_id, expires_at) VALUES (?, ?, ?)"),
        tokenHash, accountId, expiresAt);
}

// Returns 0 when there is no owner: an unknown hash, a failed query or an expired token. A token
// expiring exactly at the given time already counts as expired.
int Store::credentialOwner(const QByteArray &tokenHash, qint64 now)
{
    const auto r
        = row(QStringLiteral("SELECT account_id FROM credentials WHERE token_hash = ? AND expires_at > ?"),
            tokenHash, now);
    return r ? r->value(0).toInt() : 0;
}

// The token must belong to this very account; a valid token of another one gives nothing. Fields
// not read here, such as coins and permissions, keep AccountRow's defaults and must not be relied
// on.
std::optional<AccountRow> Store::pipelineAccount(int id, const QByteArray &tokenHash, qint64 now)
{
    // A handshake pays for every column it reads (the driver describes each one anew per run),
    // so this reads only what a pipeline uses.
    const auto q = row(QStringLiteral("SELECT a.gamer_tag, a.title, a.score, a.cups, a.cups_charged_total, "
                                      "a.cups_charged_at, a.premium_until, a.muted_until, a.banned_until "
                                      "FROM credentials c JOIN accounts a ON a.id = c.account_id "
                                      "WHERE c.token_hash = ? AND c.expires_at > ? AND c.account_id = ?"),
        tokenHash, now, id);
    if (!q)
        return std::nullopt;
    AccountRow r;
    r.id = id;
    r.gamerTag = q->value(0).toString();
    r.title = q->value(1).toString();
    r.score = q->value(2).toInt();
    r.cups = q->value(3).toInt();
    r.cupsChargedTotal = q->value(4).toInt();
    r.cupsChargedAt = q->value(5).toLongLong();
    r.premiumUntil = q->value(6).toLongLong();
    r.mutedUntil = q->value(7).toLongLong();
    r.bannedUntil = q->value(8).toLongLong();
    return r;
}

bool Store::revokeCredentials(int accountId)
{
    return exec(QStringLiteral("DELETE FROM credentials WHERE account_id = ?"), accountId);
}

} // namespace lumeno::server
