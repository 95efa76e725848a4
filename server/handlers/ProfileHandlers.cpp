// Profile texts (phone, e-mail, name, bio), profile reads with the viewer's friendship, and
// the profile picture: its digest, its bytes and its upload.

#include "handlers/RequestContext.h"

#include "protocol/Codes.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace lumeno::server {

namespace {

// Validates and stores the player's own texts and picture, and serves profiles and pictures of any
// player. The text setters check their value and end in saved, which turns the store's result into
// the reply. Picture requests share the profile request code and are told apart by a selector,
// which pictureReply handles for callers with and without a session. An upload stores the bytes
// with their MD5, and that digest is what later reads return.
constexpr qint64 kMaxPhone = 999999999999999LL; // 15 digits
constexpr int kMaxPictureBytes = 2 * 1024 * 1024;

void saved(const RequestContext &ctx, DataClass &r, bool ok)
{
    if (ok)
        reply::ok(r);
    else
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
}

void setPhone(RequestContext &ctx, DataClass &r)
{
    const qint64 phone = ctx.request.account ? ctx.request.account->phoneNumber : 0;
    // 0 is accepted, and it is also what a request without an account gives.
    if (phone < 0 || phone > kMaxPhone) {
        reply::fail(r, ctx.text(Text::PhoneNotValid));
        return;
    }
    saved(ctx, r, ctx.store.setPhone(ctx.me->id, phone));
}

void setEmail(RequestContext &ctx, DataClass &r)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString email = ctx.request.account ? ctx.request.account->email.trimmed() : QString();
    if (!email.isEmpty() && (email.size() > 254 || !shape.match(email).hasMatch())) {
        reply::fail(r, ctx.text(Text::EmailNotValid));
        return;
    }
    saved(ctx, r, ctx.store.setText(ctx.me->id, "email", email));
}

// column names the field to write and must come from the code, as the literals in setBio and
// setName do, never from the request. An empty value passes and clears the field.
void setTextField(RequestContext &ctx, DataClass &r, const char *column, const QString &value, int max)
{
    if (value.size() > max) {
        reply::fail(r, ctx.text(Text::TextTooLong, { max }));
        return;
    }
    saved(ctx, r, ctx.store.setText(ctx.me->id, column, value));
}

void setBio(RequestContext &ctx, DataClass &r)
{
    setTextField(ctx, r, "bio", ctx.request.account ? ctx.request.account->bio : QString(), 200);
}

void setName(RequestContext &ctx, DataClass &r)
{
    setTextField(ctx, r, "name", ctx.request.account ? ctx.request.account->name : QString(), 40);
}

// The player part wins if its id is positive, then the account part; 0 means that the request
// names nobody.
int targetOf(const DataClass &req)
{
    if (req.player && req.player->id > 0)
        return req.player->id;
    return req.account ? req.account->id : 0;
}

// Digest (4) or bytes (3) of a player's picture.
void pictureReply(RequestContext &ctx, DataClass &r, int selector)
{
    const int id = targetOf(ctx.request);
    const auto row = id > 0 ? ctx.store.account(id) : std::nullopt;
    if (!row) {
        reply::fail(r, ctx.text(Text::NoSuchPlayer));
        return;
    }
    reply::ok(r);
    // A player without a picture is no error: the reply is OK and has no file part, for the digest
    // as for the bytes.
    if (selector == Codes::REQUEST_FILE_HASH) {
        if (!row->pictureMd5.isEmpty())
            r.file.emplace().md5 = row->pictureMd5;
        return;
    }
    if (const auto bytes = ctx.store.picture(id)) {
        FileClass &f = r.file.emplace();
        f.base64 = QString::fromLatin1(bytes->toBase64());
        // The size of the picture itself, not of the longer Base64 text: 3 bytes travel as 4
        // characters.
        f.size = bytes->size();
        f.md5 = row->pictureMd5;
    }
}

void plainProfile(RequestContext &ctx, DataClass &r)
{
    // Without a session the selector is read from subRequest, while profile and updateProfile read
    // it from lowerSubRequest.
    const int selector = ctx.request.subRequest;
    if (selector == Codes::REQUEST_FILE_HASH || selector == Codes::REQUEST_FILE_BYTES) {
        pictureReply(ctx, r, selector);
        return;
    }
    // Full profiles need a session, so whatever is not a picture request is answered as an expired
    // credential.
    r.response = Codes::RESPONSE_CREDENTIAL_EXPIRED;
}

void profile(RequestContext &ctx, DataClass &r)
{
    const int selector = ctx.request.lowerSubRequest;
    if (selector == Codes::REQUEST_FILE_HASH || selector == Codes::REQUEST_FILE_BYTES) {
        pictureReply(ctx, r, selector);
        return;
    }
    // No player, or an id that is not positive, means the caller's own profile, which needs no
    // read from the store.
    const int id = ctx.request.player && ctx.request.player->id > 0 ? ctx.request.player->id : ctx.me->id;
    const auto row = id == ctx.me->id ? ctx.me : ctx.store.account(id);
    if (!row) {
        reply::fail(r, ctx.text(Text::NoSuchPlayer));
        return;
    }
    reply::ok(r);
    AccountData a = reply::publicAccount(*row, ctx.server, ctx.request.language);
    if (id != ctx.me->id) {
        const int state = friendshipState(ctx.store, ctx.me->id, id);
        // State 0 means there is no relation, and the friendship part is then left out. It is
        // never set on one's own profile.
        if (state != 0) {
            Friend &f = a.friendship.emplace();
            f.id = id;
            f.status = state;
        }
    }
    r.player = a;
}

// Compares only the leading signature bytes; the picture is not decoded.
bool looksLikePicture(const QByteArray &bytes)
{
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    return bytes.startsWith(png) || bytes.startsWith("\xff\xd8\xff");
}

void updateProfile(RequestContext &ctx, DataClass &r)
{
    if (ctx.request.lowerSubRequest != Codes::REQUEST_FILE_BYTES || !ctx.request.file) {
        reply::fail(r, ctx.text(Text::UnknownRequest));
        return;
    }
    const QByteArray bytes = QByteArray::fromBase64(ctx.request.file->base64.toLatin1());
    // The limit applies to the decoded bytes, and exactly 2 MiB still passes. Text that decodes to
    // nothing is caught by the empty test.
    if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes || !looksLikePicture(bytes)) {
        reply::fail(r, ctx.text(Text::PictureRule, { kMaxPictureBytes / (1024 * 1024) }));
        return;
    }
    // Computed here from the decoded bytes and not taken from the client, so the stored digest
    // always fits the stored picture.
    const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    if (!ctx.store.setPicture(ctx.me->id, bytes, md5)) {
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    reply::ok(r);
    r.file.emplace().md5 = md5;
}

} // namespace

void registerProfileHandlers(HandlerTable &t)
{
    t.session.insert(Codes::REQUEST_SET_PHONE_NUMBER, setPhone);
    t.session.insert(Codes::REQUEST_SET_EMAIL, setEmail);
    t.session.insert(Codes::REQUEST_SET_NAME, setName);
    t.session.insert(Codes::REQUEST_SET_BIO, setBio);
    // The same request code stands in both tables with different handlers: the session one serves
    // whole profiles, the plain one only pictures.
    t.session.insert(Codes::REQUEST_GET_PLAYER_PROFILE, profile);
    t.plain.insert(Codes::REQUEST_GET_PLAYER_PROFILE, plainProfile);
    t.session.insert(Codes::REQUEST_UPDATE_MY_PROFILE, updateProfile);
}

} // namespace lumeno::server
