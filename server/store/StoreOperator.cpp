// The operator console's statements: finding players, balance corrections, bans, the audit
// log, the matches a player played, per-game figures and the won prizes still to hand over.

#include "store/Store.h"

namespace lumeno::server {

namespace {
// Serves the console's searches, lists and corrections. The lists come back empty when their query
// fails, so an empty list doesn't prove that there is nothing to show. correctBalance, setBan and
// markPrizeDelivered return true only if exactly one row changed. None of them writes to the audit
// log, so the caller has to record the action through addAudit. The column list must keep the
// order in which readAccount takes its values.
const char *const kAccountColumns
    = "id, gamer_tag, password_hash, guest, bot, name, email, phone, bio, title, score, coins, cups, "
      "cups_charged_total, coins_charged_total, coins_spent_total, cups_charged_at, premium_until, "
      "permissions, age, sex, muted_until, device_uuid, device_info, picture_md5, banned_until, ban_reason";

// A LIKE pattern that matches `text` literally at the start.
QString prefixPattern(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // The escape sign itself is escaped too, or a typed "!" would swallow the character after
        // it. The text "a_b" becomes "a!_b%", which finds "a_bc" but not "axbc".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!'))
            out += QLatin1Char('!');
        out += c;
    }
    return out + QLatin1Char('%');
}
} // namespace

// Text that reads as a number is tried both as an id and as the start of a tag: "12" finds account
// 12 first, then tags such as "123abc". A leading "#" is dropped for the id only. The id match
// comes on top of the limit and may be a bot, while the tag search leaves bots out.
QList<AccountRow> Store::findAccounts(const QString &text, int limit)
{
    QList<AccountRow> out;
    const QString wanted = text.trimmed();
    // An empty prefix would become the pattern "%" and match every player.
    if (wanted.isEmpty())
        return out;
    bool isId = false;
    const int id = wanted.startsWith(QLatin1Char('#')) ? wanted.mid(1).toInt(&isId) : wanted.toInt(&isId);
    if (isId) {
        if (auto a = account(id))
            out.append(*a);
    }
    // The text is folded in the same way as the stored keys; otherwise capitals in it would find
    // nothing.
    auto q = query(QStringLiteral("SELECT %1 FROM accounts WHERE tag_key LIKE ? ESCAPE '!' AND bot = 0 "
                                  "ORDER BY tag_key LIMIT ?")
                       .arg(QLatin1String(kAccountColumns)),
        prefixPattern(wanted.toCaseFolded()), limit);
    if (!q)
        return out;
    while (auto a = readAccount(*q)) {
        // The account already added by its id may also match by tag and must not appear twice.
        if (!isId || a->id != id)
            out.append(*a);
    }
    return out;
}

// The amounts are differences and may be negative. Both apply or neither does: with 10 coins, a
// change of -15 coins and +2 cups is refused as a whole. The charged and spent totals stay as they
// are, so a correction counts neither as income nor as spending.
bool Store::correctBalance(int id, int coins, int cups)
{
    return affected(QStringLiteral("UPDATE accounts SET coins = coins + ?, cups = cups + ? WHERE id = ? AND "
                                   "coins + ? >= 0 AND cups + ? >= 0"),
               coins, cups, id, coins, cups)
        == 1;
}

bool Store::setBan(int id, qint64 until, const QString &reason)
{
    return affected(QStringLiteral("UPDATE accounts SET banned_until = ?, ban_reason = ? WHERE id = ?"),
               until, reason, id)
        == 1;
}

bool Store::addAudit(const AuditRow &r)
{
    return exec(
        QStringLiteral("INSERT INTO audit_log (at, operator, account_id, action, detail, reason) VALUES "
                       "(?, ?, ?, ?, ?, ?)"),
        r.at, r.operatorName, r.accountId, r.action, r.detail, r.reason);
}

// Newest entries come first; the id settles the order of entries made at the same time.
QList<AuditRow> Store::auditOf(int accountId, int limit)
{
    QList<AuditRow> out;
    auto q
        = query(QStringLiteral("SELECT at, operator, account_id, action, detail, reason FROM audit_log WHERE "
                               "account_id = ? ORDER BY at DESC, id DESC LIMIT ?"),
            accountId, limit);
    while (q && q->next()) {
        out.append(AuditRow { q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toInt(),
            q->value(3).toString(), q->value(4).toString(), q->value(5).toString() });
    }
    return out;
}

// Stops at the first failure and opens no transaction of its own, so the records before it stay
// written unless the caller runs this inside one.
bool Store::addMatchRecords(const QList<MatchRecord> &records)
{
    for (const MatchRecord &m : records) {
        if (!exec(QStringLiteral(
                      "INSERT INTO match_history (game_key, finished_at, account_id, outcome, coins, "
                      "score) VALUES (?, ?, ?, ?, ?, ?)"),
                m.gameKey, m.finishedAt, m.accountId, m.outcome, m.coins, m.score))
            return false;
    }
    return true;
}

QList<MatchRecord> Store::recentMatches(int accountId, int limit)
{
    QList<MatchRecord> out;
    auto q = query(
        QStringLiteral("SELECT game_key, finished_at, account_id, outcome, coins, score FROM "
                       "match_history WHERE account_id = ? ORDER BY finished_at DESC, id DESC LIMIT ?"),
        accountId, limit);
    while (q && q->next()) {
        out.append(MatchRecord { q->value(0).toString(), q->value(1).toLongLong(), q->value(2).toInt(),
            q->value(3).toString(), q->value(4).toInt(), q->value(5).toInt() });
    }
    return out;
}

// Joins two sources by game: match counts from the history and the rating from its own table. A
// game with matches but no rating keeps a rating of 0.
QList<GameFigures> Store::gameFigures(int accountId)
{
    QList<GameFigures> out;
    auto q
        = query(QStringLiteral("SELECT game_key, COUNT(*), SUM(CASE WHEN outcome = 'won' THEN 1 ELSE 0 END) "
                               "FROM match_history WHERE account_id = ? GROUP BY game_key ORDER BY game_key"),
            accountId);
    while (q && q->next())
        out.append(GameFigures { q->value(0).toString(), q->value(1).toInt(), q->value(2).toInt(), 0 });
    auto r = query(QStringLiteral("SELECT game_key, rating FROM ratings WHERE account_id = ?"), accountId);
    while (r && r->next()) {
        const QString game = r->value(0).toString();
        auto it
            = std::find_if(out.begin(), out.end(), [&](const GameFigures &g) { return g.gameKey == game; });
        // A game with a rating but no recorded match is added at the end with zero counts. insert
        // returns the new element's position, which the assignment below needs, since the old
        // iterator is no longer valid after the list grows.
        if (it == out.end())
            it = out.insert(out.end(), GameFigures { game, 0, 0, 0 });
        it->rating = r->value(1).toDouble();
    }
    return out;
}

// A prize is due once it has an owner and as long as delivered_at is 0. The prizes of the lottery
// that finished first lead the list, so the longest wait is handled first.
QList<UndeliveredPrize> Store::undeliveredPrizes(int limit)
{
    QList<UndeliveredPrize> out;
    auto q = query(
        QStringLiteral("SELECT p.id, p.lottery_id, p.name, p.description, p.owner_id, a.gamer_tag, "
                       "p.payload, p.claimed, l.title, l.finish_time FROM prizes p JOIN accounts a ON "
                       "a.id = p.owner_id JOIN lotteries l ON l.id = p.lottery_id WHERE p.owner_id > 0 "
                       "AND p.delivered_at = 0 ORDER BY l.finish_time, p.id LIMIT ?"),
        limit);
    while (q && q->next()) {
        UndeliveredPrize u;
        // The values fill PrizeRow by position, so the selected columns have to follow the order
        // of its fields.
        u.prize = PrizeRow { q->value(0).toInt(), q->value(1).toInt(), q->value(2).toString(),
            q->value(3).toString(), q->value(4).toInt(), q->value(5).toString(), q->value(6).toString(),
            q->value(7).toInt() != 0 };
        u.lotteryTitle = q->value(8).toString();
        u.drawnAt = q->value(9).toLongLong();
        out.append(u);
    }
    return out;
}

// Marking a prize a second time changes nothing and gives false, so the first delivery time stays.
// A prize without an owner can't be marked.
bool Store::markPrizeDelivered(int prizeId, qint64 at)
{
    return affected(QStringLiteral("UPDATE prizes SET delivered_at = ? WHERE id = ? AND owner_id > 0 AND "
                                   "delivered_at = 0"),
               at, prizeId)
        == 1;
}

} // namespace lumeno::server
