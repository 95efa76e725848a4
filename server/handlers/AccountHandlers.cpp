// Accounts and sessions: password sign-in, guest registration, session authentication, the
// device description, password change and the completion of a guest account.

#include "handlers/Router.h"

#include "Secrets.h"
#include "ServerTexts.h"
#include "protocol/Codes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace lumeno::server {

namespace {

constexpr int kMaxPasswordLength = 128;
constexpr int kMinPasswordLength = 6;

// Stores only the digest of the new token and hands the token itself to the caller, so this is the
// one moment it can be sent to the client. An empty result means the store refused it, and callers
// treat that as a failure.
QString issueCredential(RequestContext &ctx, int accountId)
{
    const QString token = Secrets::newToken();
    if (!ctx.store.addCredential(
            accountId, Secrets::tokenDigest(token), ctx.now + ctx.options().credentialLifetimeMs))
        return {};
    return token;
}

// Length counts UTF-16 units, and letters and digits of any script are accepted. "abc123" passes;
// "abcdef" fails for want of a digit and "ab12" for its length.
bool passwordAcceptable(const QString &password)
{
    if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength)
        return false;
    bool digit = false, letter = false;
    for (const QChar c : password) {
        digit = digit || c.isDigit();
        letter = letter || c.isLetter();
    }
    return digit && letter;
}

// A hash to verify against when the gamer tag is unknown, so that both cases take as long.
const QString &dummyHash(bool fast)
{
    // Both hashes are made on the first call and then reused. The initialisation of function
    // statics is thread-safe, which matters because this runs on the hashing pool. `fast` picks
    // the hash made in the same mode as the real ones, so the checks cost alike.
    static const QString slow = Secrets::hashPassword(QStringLiteral("not-a-password-1"), false);
    static const QString quick = Secrets::hashPassword(QStringLiteral("not-a-password-1"), true);
    return fast ? quick : slow;
}

// Call this only once the credential is stored, and committed where there is a transaction. It
// reads just the id and the tag of `row`, so a row with only those two filled in is enough.
void signInReply(RequestContext &ctx, DataClass &r, const AccountRow &row, const QString &token)
{
    ctx.server.active.seen(row.id, ctx.now);
    reply::ok(r);
    AccountData &a = r.account.emplace();
    a.id = row.id;
    a.gamerTag = row.gamerTag;
    a.credential = token;
}

// The password is checked on the hashing pool; the credential is issued back on the request's
// thread. An unknown tag is checked against a stand-in hash, so both cases take as long.
void authenticateUser(RequestContext &ctx, DataClass &r)
{
    const QString tag = ctx.request.account ? ctx.request.account->gamerTag : QString();
    const QString password = ctx.request.account ? ctx.request.account->password : QString();
    // Oversized input is turned away before the store is asked or anything is hashed, with the
    // same text as a wrong password.
    if (tag.isEmpty() || password.isEmpty() || tag.size() > 64 || password.size() > kMaxPasswordLength) {
        reply::fail(r, ctx.text(Text::WrongCredentials));
        return;
    }
    // Bots and accounts without a password hash are treated like an unknown tag from here on, so
    // they take the same path and get the same answer.
    auto row = ctx.store.accountByTag(tag);
    if (row && (row->bot || row->passwordHash.isEmpty()))
        row.reset();
    // Carries the check between the two threads: the pool job reads the inputs and writes
    // `matches`, and the finishing step reads it afterwards. The job works on these copies and so
    // does not touch the request or the store.
    struct Check
    {
        QString hash;
        QString password;
        bool fast = false;
        bool matches = false;
    };
    auto check = std::make_shared<Check>(
        Check { row ? row->passwordHash : QString(), password, ctx.options().fastPasswordHashing, false });
    ctx.slowWork = [check] {
        const QString &hash = check->hash.isEmpty() ? dummyHash(check->fast) : check->hash;
        check->matches = Secrets::verifyPassword(hash, check->password) && !check->hash.isEmpty();
    };
    // Works on the context and reply it is given when it runs, not on those of the outer call,
    // which are not captured. `row` is the account as it was read before the hashing.
    ctx.slowFinish = [check, row](RequestContext &ctx, DataClass &r) {
        if (!row || !check->matches) {
            reply::fail(r, ctx.text(Text::WrongCredentials));
            return;
        }
        // Told only to whoever knows the password.
        if (row->bannedUntil > ctx.now) {
            reply::fail(r, ctx.text(Text::AccountBanned));
            return;
        }
        const QString token = issueCredential(ctx, row->id);
        if (token.isEmpty()) {
            reply::fail(r, ctx.text(Text::SomethingWentWrong));
            return;
        }
        signInReply(ctx, r, *row, token);
    };
}

// Makes a guest account with a random tag and signs it in. Account, picture and credential are
// written in one transaction, so a guest never exists without a way to sign in.
void registerGuest(RequestContext &ctx, DataClass &r)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A draw of 42 gives Guest100042; the offset keeps the number at six digits.
        const QString tag = QStringLiteral("Guest%1").arg(100000 + Secrets::randomBelow(900000));
        if (ctx.store.tagTaken(tag))
            continue;
        if (!ctx.store.begin())
            break;
        const int id = ctx.store.createAccount(tag, QString(), true, false, ctx.options().startCoins,
            ctx.options().startCups, QByteArray(), QByteArray(), ctx.now);
        // An id of 0 means the account was not created, for instance because the tag was taken
        // since the check above. The transaction is closed before the next attempt opens its own.
        if (id == 0) {
            ctx.store.rollback();
            continue;
        }
        // The picture is chosen by account id, so it can only be set once the account exists. Its
        // result is not checked and does not decide the registration.
        if (const AvatarAsset *pic = ctx.server.avatarsOf(ctx.options()).forAccount(id))
            ctx.store.setPicture(id, pic->png, pic->md5);
        const QString token = issueCredential(ctx, id);
        // A failure here is not one of a taken tag, so another tag would not help and the loop is
        // left.
        if (token.isEmpty() || !ctx.store.commit()) {
            ctx.store.rollback();
            break;
        }
        AccountRow row;
        row.id = id;
        row.gamerTag = tag;
        signInReply(ctx, r, row, token);
        return;
    }
    reply::fail(r, ctx.text(Text::SomethingWentWrong));
}

void instantLogin(RequestContext &ctx, DataClass &r)
{
    // Signing in by gamer tag alone would let anyone take any account.
    reply::fail(r, ctx.text(Text::SignInWithPassword));
}

void authenticateSession(RequestContext &ctx, DataClass &r)
{
    const AccountRow &me = *ctx.me;
    // Without a stored device description the reply carries the sync code instead of plain
    // success; clientInfo below is the handler that stores one.
    r.response = me.hasDevice ? Codes::RESPONSE_OK : Codes::RESPONSE_OK_SYNC_INFO;
    r.account = reply::ownAccount(me, ctx.server, ctx.request.language);
    ProfileData &p = r.profile.emplace();
    p.age = me.age;
    p.sex = me.sex;
    // The game of a running match in which the account still holds a seat (its pipeline was
    // lost): the client offers to go back for as long as this says so.
    r.gameName = ctx.server.matchSeats.gameOf(me.id);
}

QString bounded(const QString &text, int max)
{
    return ServerTexts::clipped(text, max);
}

void clientInfo(RequestContext &ctx, DataClass &r)
{
    // A request without client data is handled as one with empty fields: it is still stored, under
    // a newly made uuid.
    const ClientClass c = ctx.request.client ? *ctx.request.client : ClientClass();
    QJsonObject info;
    info.insert(QStringLiteral("appName"), bounded(c.appName, 64));
    info.insert(QStringLiteral("appVersion"), c.appVersion);
    info.insert(QStringLiteral("platform"), bounded(c.platform, 128));
    info.insert(QStringLiteral("language"), bounded(c.language, 8));
    info.insert(QStringLiteral("market"), bounded(c.market, 64));
    info.insert(QStringLiteral("model"), bounded(c.model, 128));
    const QString text = QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
    static const QRegularExpression uuidShape(QStringLiteral("^[0-9A-Za-z-]{8,64}$"));
    // The client's own uuid is kept only if it has 8 to 64 letters, digits or hyphens. "abc" is
    // too short and gets replaced.
    const bool keep = !c.uuid.isEmpty() && uuidShape.match(c.uuid).hasMatch();
    const QString uuid = keep ? c.uuid : Secrets::newUuid();
    if (!ctx.store.setDevice(ctx.me->id, uuid, text)) {
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    if (keep) {
        reply::ok(r);
        return;
    }
    // The stored uuid is not the one the client sent, so the client must be told the new one.
    r.response = Codes::RESPONSE_OK_CHANGE_UUID;
    r.client.emplace().uuid = uuid;
}

// The new password is hashed on the hashing pool, then stored back on the request's thread.
void setPassword(RequestContext &ctx, DataClass &r)
{
    const QString password = ctx.request.account ? ctx.request.account->password : QString();
    if (!passwordAcceptable(password)) {
        reply::fail(r, ctx.text(Text::PasswordRule, { kMinPasswordLength }));
        return;
    }
    // Shared by the two steps below and empty until the pool job has run. The job gets copies of
    // the password and the hashing mode, because it runs after this function has returned.
    auto hash = std::make_shared<QString>();
    ctx.slowWork = [hash, password, fast = ctx.options().fastPasswordHashing] {
        *hash = Secrets::hashPassword(password, fast);
    };
    ctx.slowFinish = [hash](RequestContext &ctx, DataClass &r) {
        // An empty hash ends the request before a transaction is opened, so there is nothing to
        // roll back here.
        if (hash->isEmpty() || !ctx.store.begin()) {
            reply::fail(r, ctx.text(Text::SomethingWentWrong));
            return;
        }
        const int id = ctx.me->id;
        QString token;
        // Old credentials are revoked before the new one is issued; the other way round the new
        // one would be revoked too. If either call fails, the token stays empty and the block
        // below rolls everything back, so the old password and sessions remain.
        if (ctx.store.setPasswordHash(id, *hash, true) && ctx.store.revokeCredentials(id))
            token = issueCredential(ctx, id);
        if (token.isEmpty() || !ctx.store.commit()) {
            ctx.store.rollback();
            reply::fail(r, ctx.text(Text::SomethingWentWrong));
            return;
        }
        signInReply(ctx, r, *ctx.me, token);
    };
}

// Turns a guest into a full account with a chosen tag and a password. The cheap checks come first
// and the hashing last, so a request that breaks a rule costs no pool time.
void completeAccount(RequestContext &ctx, DataClass &r)
{
    constexpr int kMinTag = 3, kMaxTag = 16;
    // Built from the same constants as the error text, so the rule checked and the rule told
    // agree. Player_7 fits, "ab" is too short and "a-b" has a character that is not allowed.
    static const QRegularExpression tagShape(
        QStringLiteral("^[A-Za-z0-9_]{%1,%2}$").arg(kMinTag).arg(kMaxTag));
    const QString tag = ctx.request.account ? ctx.request.account->gamerTag : QString();
    const QString password = ctx.request.account ? ctx.request.account->password : QString();
    if (!ctx.me->guest) {
        reply::fail(r, ctx.text(Text::AccountAlreadyComplete));
        return;
    }
    if (!tagShape.match(tag).hasMatch()) {
        reply::fail(r, ctx.text(Text::GamerTagRule, { kMinTag, kMaxTag }));
        return;
    }
    if (!passwordAcceptable(password)) {
        reply::fail(r, ctx.text(Text::PasswordRule, { kMinPasswordLength }));
        return;
    }
    // A tag that is plainly taken is answered before any hashing.
    if (const auto holder = ctx.store.accountByTag(tag); holder && holder->id != ctx.me->id) {
        // Only another account's tag is refused: a guest may keep the tag it already has.
        reply::fail(r, ctx.text(Text::GamerTagTaken));
        return;
    }
    auto hash = std::make_shared<QString>();
    ctx.slowWork = [hash, password, fast = ctx.options().fastPasswordHashing] {
        *hash = Secrets::hashPassword(password, fast);
    };
    ctx.slowFinish = [hash, tag](RequestContext &ctx, DataClass &r) {
        if (hash->isEmpty()) {
            reply::fail(r, ctx.text(Text::SomethingWentWrong));
            return;
        }
        // Checked again: the tag may have been taken while the password was hashed.
        const auto holder = ctx.store.accountByTag(tag);
        // A refusal by the store is answered as a taken tag as well, since the store has the last
        // word after this check.
        if ((holder && holder->id != ctx.me->id) || !ctx.store.completeAccount(ctx.me->id, tag, *hash)) {
            reply::fail(r, ctx.text(Text::GamerTagTaken));
            return;
        }
        // The age and sex of the completion form, when given and in range; the session reply
        // returns them in `profile`.
        if (ctx.request.profile) {
            // Values out of range become 0 and do not fail the request. An age of 130 with sex 2
            // is stored as 0 and 2; if both come out as 0, nothing is written.
            const int age = ctx.request.profile->age >= 1 && ctx.request.profile->age <= 100
                ? ctx.request.profile->age
                : 0;
            const int sex = ctx.request.profile->sex == 1 || ctx.request.profile->sex == 2
                ? ctx.request.profile->sex
                : 0;
            if (age > 0 || sex > 0)
                ctx.store.setAgeAndSex(ctx.me->id, age, sex);
        }
        // No new credential is issued here, so the reply carries only the id and the new tag.
        reply::ok(r);
        AccountData &a = r.account.emplace();
        a.id = ctx.me->id;
        a.gamerTag = tag;
    };
}

} // namespace

// The session handlers dereference ctx.me without a check, so they must not be put into the
// `plain` table.
void registerAccountHandlers(HandlerTable &t)
{
    t.plain.insert(Codes::REQUEST_AUTHENTICATE_USER, authenticateUser);
    t.plain.insert(Codes::REQUEST_REGISTER_GUEST_USER, registerGuest);
    t.plain.insert(Codes::REQUEST_REGISTER_USER, instantLogin);
    t.session.insert(0, authenticateSession); // also the wheel-of-fortune requests, which send the same text
    t.session.insert(Codes::REQUEST_SYNCHRONIZE_USER_INFO, clientInfo);
    t.session.insert(Codes::REQUEST_SET_PASSWORD, setPassword);
    t.session.insert(Codes::REQUEST_COMPLETE_ACCOUNT_INFO, completeAccount);
}

} // namespace lumeno::server
