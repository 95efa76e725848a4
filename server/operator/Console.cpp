/*
 * Serves the operator's web console: it signs operators in with one shared password, shows
 * players, prizes and live figures as HTML, and applies account changes. Requests enter through
 * handle, which finds the session by its cookie, checks the form token on a POST, and then passes
 * the request to a page method or to act. Page methods read the store and the server context,
 * build a body string and wrap it with page. In act, a change and its audit row are written in one
 * transaction, and the live hub is told after the commit. Outcomes travel back as a redirect whose
 * query the next page shows as a notice or an error.
 */
#include "operator/Console.h"

#include "IoWorker.h"
#include "Logging.h"
#include "Secrets.h"
#include "ServerContext.h"
#include "StoreWriter.h"
#include "handlers/RequestContext.h"
#include "hub/Hub.h"
#include "protocol/Clock.h"
#include "protocol/GameCatalogue.h"
#include "store/Store.h"

#include <QDateTime>
#include <QUrl>

namespace lumeno::server {

namespace {

// 8 hours, or 28,800,000 ms, without a request. The cookie set in signIn carries the same span in
// seconds as Max-Age=28800, so the two belong together.
constexpr qint64 kSessionIdleMs = 8LL * 3600 * 1000;
constexpr int kMaxSessions = 64;
// Counted in QString characters after trimming. The forms repeat this number as maxlength="500",
// which only the browser enforces, so act checks it again.
constexpr int kMaxReason = 500;
// Doubles as a marker: act stores it for a ban without an end, and when turns this value or
// anything later into words instead of a date.
constexpr qint64 kForever = 253402300799000LL; // the last moment of the year 9999
const QString kOperatorTag = QStringLiteral("\x01operator"); // no player's tag can be this

// Makes text fit for HTML content and for attributes in double quotes. Single quotes are left as
// they are, so markup built here must keep using double quotes around attribute values.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Formats wall-clock milliseconds since the epoch, not the monotonic times used for sessions. Zero
// or less gives "never", and 86400000 gives "1970-01-02 00:00 UTC".
QString when(qint64 ms)
{
    if (ms <= 0)
        return QStringLiteral("never");
    if (ms >= kForever)
        return QStringLiteral("for good");
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
}

QByteArray peerBytes(const QHostAddress &a)
{
    const Q_IPV6ADDR raw = a.toIPv6Address();
    return QByteArray(reinterpret_cast<const char *>(&raw), sizeof raw);
}

// Compares without stopping at the first difference, so the time taken does not tell how many
// leading bytes matched. Differences gather in diff through OR, and one unequal byte keeps it
// non-zero. Two empty tokens count as unequal, so a missing form field can never pass.
bool sameToken(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Falls back to the stored key when the catalogue has no such game, so old records still show
// something. The result is plain text, which callers must escape.
QString gameName(const QString &key)
{
    const GameInfo *g = GameCatalogue::byKey(key);
    return g ? QString::fromUtf8(g->nameEnglish) : key;
}

// Adds the plus sign that QString::number leaves out: 50 gives "+50", while -50 already has its
// sign and 0 gets none.
QString signedNumber(int n)
{
    return n > 0 ? QStringLiteral("+%1").arg(n) : QString::number(n);
}

// Inlined into the head of each page, so handle needs no route for a stylesheet. The class names
// are those used in the markup built below.
const char *const kStyle = R"(
body{font:15px/1.45 system-ui,sans-serif;margin:0;background:#f4f5f7;color:#1d2330}
header{background:#23304a;color:#fff;padding:10px 24px;display:flex;gap:24px;align-items:center}
header a{color:#dfe6f5;text-decoration:none}header a:hover{text-decoration:underline}
header .brand{font-weight:600;color:#fff;margin-right:12px}header .me{margin-left:auto;display:flex;gap:12px;align-items:center}
main{max-width:1040px;margin:24px auto;padding:0 24px}
h1{font-size:22px;margin:0 0 16px}h2{font-size:17px;margin:28px 0 10px}
.card{background:#fff;border:1px solid #dde1e8;border-radius:8px;padding:16px 20px;margin-bottom:16px}
table{border-collapse:collapse;width:100%;background:#fff}th,td{text-align:left;padding:7px 10px;border-bottom:1px solid #e6e8ee}
th{background:#eef1f6;font-weight:600;font-size:13px;color:#4a5568}
.figures{display:flex;gap:12px;flex-wrap:wrap}.figure{background:#fff;border:1px solid #dde1e8;border-radius:8px;padding:12px 16px;min-width:140px}
.figure b{display:block;font-size:24px}.figure span{color:#5b6475;font-size:13px}
form.inline{display:inline}input,select,button{font:inherit;padding:6px 9px;border:1px solid #c3c9d4;border-radius:5px}
button{background:#2f6fdf;color:#fff;border-color:#2f6fdf;cursor:pointer}button.warn{background:#c0392b;border-color:#c0392b}
button.quiet{background:#fff;color:#23304a}
.actions{display:grid;grid-template-columns:repeat(auto-fill,minmax(300px,1fr));gap:12px}
.actions form{background:#fff;border:1px solid #dde1e8;border-radius:8px;padding:12px 14px;display:flex;flex-direction:column;gap:8px}
.notice{background:#e7f6ea;border:1px solid #9fd6ab;padding:10px 14px;border-radius:6px;margin-bottom:16px}
.error{background:#fdecea;border:1px solid #f5b5ae;padding:10px 14px;border-radius:6px;margin-bottom:16px}
.card table th{width:180px}.muted{color:#6b7384}.signin{max-width:360px;margin:80px auto}.signin form{display:flex;flex-direction:column;gap:10px}
)";

} // namespace

Console::Console(ServerContext &server, Store &store)
    : m_server(server)
    , m_store(store)
    , m_throttle(SignInThrottle::scaled(qMax<qint64>(server.options.signInDelayMs, 1)))
{
}

// The form in which an operator appears in audit rows and in the log. The name is what was typed
// at sign-in; with one password for all operators, it is the name and address that tell them
// apart.
QString Console::who(const Session &s) const
{
    return QStringLiteral("%1 (%2)").arg(s.name, s.address);
}

// Finds the session for the request's cookie and renews its idle time, or returns null when there
// is none. The pointer leads into m_sessions, so it must not be kept once entries are added or
// removed.
Console::Session *Console::sessionOf(const HttpRequest &request)
{
    const QByteArray token = request.cookie(kCookie);
    // An oversized cookie is turned away before any hashing is spent on it.
    if (token.isEmpty() || token.size() > 128)
        return nullptr;
    // m_sessions is keyed by the token's digest, so the token itself is not held in memory as a
    // key. signIn and signOut must derive the key in the same way.
    const QByteArray key = Secrets::tokenDigest(QString::fromLatin1(token));
    auto it = m_sessions.find(key);
    if (it == m_sessions.end())
        return nullptr;
    // Monotonic time keeps a change of the system clock from ending sessions early or stretching
    // them.
    const qint64 now = Clock::instance().monotonicMs();
    // An idle session is removed only when its own cookie comes back. One whose browser never
    // returns stays until signIn needs the room.
    if (now - it->lastSeen > kSessionIdleMs) {
        m_sessions.erase(it);
        return nullptr;
    }
    it->lastSeen = now;
    return &*it;
}

// Wraps a body in the common frame; a null session leaves out the navigation and the sign-out
// button. The title is escaped here, but the body goes in as it is, so the caller must have
// escaped all text inside it.
HttpResponse Console::page(const QString &title, const QString &body, const Session *s, int status) const
{
    // Both values go into one arg call, which does not look for placeholders in the text it
    // inserts. Percent signs in the style sheet or the title therefore stay as they are.
    QString html = QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                                  "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                                  "<title>%1 · Lumeno operator</title><style>%2</style></head><body>")
                       .arg(esc(title), QString::fromUtf8(kStyle));
    if (s) {
        html += QStringLiteral(
            "<header><span class=\"brand\">Lumeno operator</span>"
            "<a href=\"/\" id=\"nav-players\">Players</a><a href=\"/prizes\" id=\"nav-prizes\">Prizes</a>"
            "<a href=\"/live\" id=\"nav-live\">Live figures</a>"
            "<span class=\"me\">%1 %2</span></header>")
                    .arg(esc(s->name),
                        form(*s, QStringLiteral("/sign-out"), {}, QStringLiteral("Sign out"),
                            QStringLiteral("quiet")));
    }
    // The body is joined on rather than passed through arg, so a percent sign followed by a digit
    // in it is not taken for a placeholder.
    html += QStringLiteral("<main>") + body + QStringLiteral("</main></body></html>");
    HttpResponse r;
    r.status = status;
    r.body = html.toUtf8();
    return r;
}

// Builds a one-button POST form that carries the session's form token, without which handle
// refuses the post. The action and the button text are escaped here; fields and cls are inserted
// raw, so fields must be finished markup with its values already escaped.
QString Console::form(const Session &s, const QString &action, const QString &fields, const QString &button,
    const QString &cls) const
{
    return QStringLiteral(
        "<form class=\"inline\" method=\"post\" action=\"%1\">"
        "<input type=\"hidden\" name=\"token\" value=\"%2\">%3<button class=\"%4\">%5</button></form>")
        .arg(esc(action), QString::fromLatin1(s.formToken), fields, cls, esc(button));
}

// Shown without a session, hence the null passed to page and a form without a token. The message
// is plain text and is escaped here.
HttpResponse Console::signInPage(const QString &message, int status) const
{
    QString body = QStringLiteral("<div class=\"signin card\"><h1>Lumeno operator console</h1>");
    if (!message.isEmpty())
        body += QStringLiteral("<div class=\"error\" id=\"error\">%1</div>").arg(esc(message));
    // With no hash set, signIn refuses all passwords, so the page says what has to be configured
    // first.
    if (m_server.settings()->operatorPasswordHash.isEmpty())
        body += QStringLiteral("<p class=\"muted\">No operator password is set: put its hash (lumeno-server "
                               "--hash-password) in operator.password_hash and reload the settings.</p>");
    body += QStringLiteral(
        "<form method=\"post\" action=\"/sign-in\">"
        "<label>Your name (for the audit log)<br><input name=\"name\" id=\"name\" required "
        "maxlength=\"40\" autocomplete=\"username\"></label>"
        "<label>Operator password<br><input type=\"password\" name=\"password\" id=\"password\" "
        "required autocomplete=\"current-password\"></label>"
        "<button id=\"sign-in\">Sign in</button></form></div>");
    return page(QStringLiteral("Sign in"), body, nullptr, status);
}

// Routes a request in a fixed order: sign-in, session, form token, then path. Each later step
// relies on the earlier ones, so the page methods and act can take a live session for granted.
HttpResponse Console::handle(const HttpRequest &request)
{
    // Must come before the session lookup, since someone signing in has no session yet.
    if (request.method == "POST" && request.path == "/sign-in")
        return signIn(request);
    Session *s = sessionOf(request);
    // Without a session, a GET for another page is sent to "/", which shows the sign-in form. A
    // POST gets the form at once with 403, and what it submitted is dropped, so the operator has
    // to repeat the action after signing in.
    if (!s) {
        if (request.method == "GET" && request.path == "/")
            return signInPage({});
        if (request.method == "GET")
            return HttpResponse::redirect("/");
        return signInPage(QStringLiteral("Your session has ended: sign in again."), 403);
    }
    if (request.method == "POST") {
        // Stands before both sign-out and act, so no state changes on a POST that merely arrives
        // with the right cookie: the form must also carry the token that was written into the
        // page. The session itself survives a refusal.
        if (!sameToken(request.formValue(QStringLiteral("token")).toLatin1(), s->formToken)) {
            qCWarning(lcServer) << "operator console: a form without its token was refused from"
                                << request.peer.toString();
            return page(QStringLiteral("Refused"),
                QStringLiteral(
                    "<div class=\"error\" id=\"error\">This form has no valid token, so nothing was "
                    "changed. Open the page again from the console and retry.</div>"),
                s, 403);
        }
        if (request.path == "/sign-out")
            return signOut(request);
        return act(request, *s);
    }
    if (request.method != "GET")
        return HttpResponse::text(405, "GET or POST only\n");
    if (request.path == "/")
        return home(request, *s);
    if (request.path == "/players")
        return players(request, *s);
    if (request.path == "/player")
        return player(request, *s);
    if (request.path == "/prizes")
        return prizes(request, *s);
    if (request.path == "/live")
        return live(*s);
    return page(QStringLiteral("Not found"), QStringLiteral("<h1>No such page</h1>"), s, 404);
}

// Checks the shared password under the throttle and opens a session. On success the browser gets a
// fresh token in a cookie, while the session map is given its digest.
HttpResponse Console::signIn(const HttpRequest &request)
{
    const QString name = request.formValue(QStringLiteral("name")).trimmed().left(40);
    const QString password = request.formValue(QStringLiteral("password"));
    const QByteArray peer = peerBytes(request.peer);
    const qint64 now = Clock::instance().monotonicMs();
    // Asked before the password is looked at, so an attempt made during the wait costs no hashing
    // and learns nothing about the password.
    const qint64 readyAt = m_throttle.readyAt(kOperatorTag, peer, now);
    if (readyAt > now) {
        return signInPage(QStringLiteral("Too many wrong passwords: wait %1 s and try again.")
                              .arg((readyAt - now + 999) / 1000),
            429);
    }
    const QString hash = m_server.settings()->operatorPasswordHash;
    // begin and end bracket the check with the same tag and peer. Keep returns out of the lines
    // between them, or an attempt would be begun and never ended.
    m_throttle.begin(kOperatorTag, peer, now);
    // The cheap tests come first, so the hash is computed only when a password is configured, a
    // name was given and the input has at most 1024 characters. An empty name makes the attempt
    // fail as a wrong password does, and it is reported to the throttle in the same way.
    const bool ok = !hash.isEmpty() && !name.isEmpty() && password.size() <= 1024
        && Secrets::verifyPassword(hash, password);
    // The clock is read again because time has passed while the password was being verified.
    m_throttle.end(kOperatorTag, peer, ok, Clock::instance().monotonicMs());
    if (!ok) {
        qCWarning(lcServer) << "operator console: a wrong password from" << request.peer.toString();
        return signInPage(name.isEmpty() ? QStringLiteral("Give your name and the operator password.")
                                         : QStringLiteral("Wrong password."),
            403);
    }
    // At the limit of 64 the session unused for longest makes way, so a correct password always
    // gets in. The map cannot be empty here, so begin is a valid starting point for the scan.
    if (m_sessions.size() >= kMaxSessions) {
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            if (it->lastSeen < oldest->lastSeen)
                oldest = it;
        m_sessions.erase(oldest);
    }
    const QString token = Secrets::newToken();
    Session s;
    s.name = name;
    s.address = request.peer.toString();
    // A second token, independent of the cookie's: this one is written into pages, while HttpOnly
    // keeps the cookie out of reach of scripts.
    s.formToken = Secrets::newToken().toLatin1();
    s.lastSeen = Clock::instance().monotonicMs();
    // The session must be stored under the digest of the token sent in the cookie below, because
    // sessionOf looks it up by that digest.
    m_sessions.insert(Secrets::tokenDigest(token), s);
    qCInfo(lcServer) << "operator console: signed in:" << qPrintable(who(s));
    HttpResponse r = HttpResponse::redirect("/");
    r.extraHeaders += "Set-Cookie: " + QByteArray(kCookie) + '=' + token.toLatin1()
        + "; Path=/; HttpOnly; SameSite=Strict; Max-Age=28800\r\n";
    return r;
}

// Works from the cookie instead of taking the session, because the removal destroys the entry that
// handle's pointer refers to. Nothing may use that pointer afterwards.
HttpResponse Console::signOut(const HttpRequest &request)
{
    m_sessions.remove(Secrets::tokenDigest(QString::fromLatin1(request.cookie(kCookie))));
    HttpResponse r = HttpResponse::redirect("/");
    // Max-Age=0 makes the browser drop the cookie. The name and path have to match those set in
    // signIn, or the old cookie would stay.
    r.extraHeaders
        += "Set-Cookie: " + QByteArray(kCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0\r\n";
    return r;
}

// Shared by the home page and the live page. The numbers are read one after another while the
// server runs, so they are not a single snapshot and may disagree slightly.
QString Console::liveFigures() const
{
    int connections = 0;
    for (IoWorker *w : m_server.workers)
        connections += w->connections();
    const auto figure = [](const QString &id, qint64 n, const QString &what) {
        return QStringLiteral("<div class=\"figure\" id=\"%1\"><b>%2</b><span>%3</span></div>")
            .arg(id)
            .arg(n)
            .arg(what);
    };
    QString out = QStringLiteral("<div class=\"figures\">");
    out += figure(QStringLiteral("live-online"), m_server.presence.total(), QStringLiteral("players online"));
    out += figure(QStringLiteral("live-connections"), connections, QStringLiteral("connections"));
    out += figure(
        QStringLiteral("live-pipelines"), m_server.metrics.pipelines(), QStringLiteral("pipelines"));
    int running = 0;
    for (const GameInfo &g : GameCatalogue::all())
        running += m_server.metrics.matchesRunning(g.keyString());
    out += figure(QStringLiteral("live-matches"), running, QStringLiteral("matches running"));
    // The server may run without a writer, in which case the queue is shown as 0.
    out += figure(QStringLiteral("live-queue"), m_server.writer ? m_server.writer->backlog() : 0,
        QStringLiteral("store writes queued"));
    out += QStringLiteral("</div>");
    return out;
}

HttpResponse Console::home(const HttpRequest &request, const Session &s)
{
    QString body = QStringLiteral("<h1>Players</h1>");
    // act redirects here with done=reload and the outcome in the query. The outcome comes out of
    // the URL, so it is escaped like any other input.
    if (request.queryValue(QStringLiteral("done")) == QLatin1String("reload"))
        body += QStringLiteral("<div class=\"notice\" id=\"notice\">%1</div>")
                    .arg(esc(request.queryValue(QStringLiteral("outcome"))));
    body
        += QStringLiteral("<div class=\"card\"><form method=\"get\" action=\"/players\">"
                          "<input name=\"q\" id=\"find\" placeholder=\"Gamer tag or account id\" size=\"34\" "
                          "required> <button id=\"find-button\">Find</button></form></div>");
    body += QStringLiteral("<h2>Live figures</h2>") + liveFigures();
    body += QStringLiteral("<h2>Settings</h2><div class=\"card\"><p class=\"muted\">Reads the settings file "
                           "again, as SIGHUP does; matches running keep the settings they began with.</p>")
        + form(s, QStringLiteral("/act/reload"), {}, QStringLiteral("Reload settings"))
        + QStringLiteral("</div>");
    return page(QStringLiteral("Players"), body, &s);
}

// Searches by account id or gamer tag. A single hit goes straight to that player's page; otherwise
// the hits are listed, or a note says that there are none.
HttpResponse Console::players(const HttpRequest &request, const Session &s)
{
    const QString q = request.queryValue(QStringLiteral("q")).trimmed().left(64);
    const QList<AccountRow> found = m_store.findAccounts(q, 50);
    m_store.finishAll();
    if (found.size() == 1)
        return HttpResponse::redirect("/player?id=" + QByteArray::number(found.first().id));
    QString body = QStringLiteral("<h1>Players matching “%1”</h1>").arg(esc(q));
    if (found.isEmpty()) {
        body += QStringLiteral(
            "<div class=\"card\" id=\"none\">No player has this id or a gamer tag beginning "
            "so.</div>");
    } else {
        body += QStringLiteral(
            "<table id=\"results\"><tr><th>Id</th><th>Gamer tag</th><th>Coins</th><th>Cups</th>"
            "<th>Score</th></tr>");
        for (const AccountRow &a : found) {
            body += QStringLiteral(
                "<tr><td>%1</td><td><a href=\"/player?id=%1\">%2</a></td><td>%3</td><td>%4</td>"
                "<td>%5</td></tr>")
                        .arg(a.id)
                        .arg(esc(a.gamerTag))
                        .arg(a.coins)
                        .arg(a.cups)
                        .arg(a.score);
        }
        body += QStringLiteral("</table>");
    }
    return page(QStringLiteral("Find a player"), body, &s);
}

// Shows one account with its state, the forms to change it, its games, matches and audit log. It
// changes nothing itself: each form posts to act, which redirects back here with done or error in
// the query.
HttpResponse Console::player(const HttpRequest &request, const Session &s)
{
    // A missing or non-numeric id becomes 0 and takes the same path as any other id.
    const int id = request.queryValue(QStringLiteral("id")).toInt();
    const auto a = m_store.account(id);
    if (!a) {
        m_store.finishAll();
        return page(QStringLiteral("No such player"),
            QStringLiteral("<h1>No player has the id %1</h1>").arg(id), &s, 404);
    }
    // Wall-clock time, as the premium, mute and ban ends stored with the account are epoch
    // milliseconds. An end that has passed counts as not set, without the row having to be cleaned
    // up.
    const qint64 now = Clock::instance().epochMs();
    QString body = QStringLiteral("<h1 id=\"player-title\">%1 <span class=\"muted\">#%2</span></h1>")
                       .arg(esc(a->gamerTag))
                       .arg(a->id);
    const QString done = request.queryValue(QStringLiteral("done"));
    if (!done.isEmpty())
        body += QStringLiteral("<div class=\"notice\" id=\"notice\">Done: %1.</div>").arg(esc(done));
    const QString error = request.queryValue(QStringLiteral("error"));
    if (!error.isEmpty())
        body += QStringLiteral("<div class=\"error\" id=\"error\">%1</div>").arg(esc(error));
    // Inserts the value as raw markup, so free text such as the ban reason must be escaped by the
    // caller.
    const auto row = [](const QString &label, const QString &id, const QString &value) {
        return QStringLiteral("<tr><th>%1</th><td id=\"%2\">%3</td></tr>").arg(label, id, value);
    };
    body += QStringLiteral("<div class=\"card\"><table>");
    body += row(QStringLiteral("Coins"), QStringLiteral("coins"), QString::number(a->coins));
    body += row(QStringLiteral("Cups"), QStringLiteral("cups"), QString::number(a->cups));
    body += row(QStringLiteral("Score"), QStringLiteral("score"), QString::number(a->score));
    body += row(QStringLiteral("Level"), QStringLiteral("level"), QString::number(Levels::levelOf(a->score)));
    body += row(QStringLiteral("Account"), QStringLiteral("kind"),
        a->bot         ? QStringLiteral("bot")
            : a->guest ? QStringLiteral("guest")
                       : QStringLiteral("member"));
    body += row(QStringLiteral("Online"), QStringLiteral("online"),
        m_server.presence.online(a->id) ? QStringLiteral("yes") : QStringLiteral("no"));
    body += row(QStringLiteral("Premium until"), QStringLiteral("premium"),
        a->premiumUntil > now ? when(a->premiumUntil) : QStringLiteral("—"));
    body += row(QStringLiteral("Muted until"), QStringLiteral("muted"),
        a->mutedUntil > now ? when(a->mutedUntil) : QStringLiteral("—"));
    body += row(QStringLiteral("Banned"), QStringLiteral("banned"),
        a->bannedUntil > now ? QStringLiteral("%1: %2").arg(when(a->bannedUntil), esc(a->banReason))
                             : QStringLiteral("no"));
    body += QStringLiteral("</table></div>");

    // A template whose %1 is filled with the action's name for each form, giving distinct element
    // ids such as coins-reason and ban-reason on the one page.
    const QString reason
        = QStringLiteral("<input name=\"reason\" placeholder=\"Reason (kept in the audit log)\" "
                         "required maxlength=\"500\" id=\"%1-reason\">");
    const QString idField = QStringLiteral("<input type=\"hidden\" name=\"id\" value=\"%1\">").arg(a->id);
    body += QStringLiteral("<h2>Act</h2><div class=\"actions\">");
    // The first string of each pair becomes the path, as in /act/coins, and must equal the name
    // that act compares with. The second is the label shown to the operator.
    for (const auto &[kind, label] : { std::pair { QStringLiteral("coins"), QStringLiteral("Correct coins") },
             std::pair { QStringLiteral("cups"), QStringLiteral("Correct cups") } }) {
        body += QStringLiteral("<form method=\"post\" action=\"/act/%1\" id=\"%1-form\"><b>%2</b>"
                               "<input type=\"hidden\" name=\"token\" value=\"%3\">%4"
                               "<input name=\"amount\" id=\"%1-amount\" type=\"number\" required "
                               "placeholder=\"Amount to add (negative takes away)\">%5"
                               "<button id=\"%1-button\">%2</button></form>")
                    .arg(kind, label, QString::fromLatin1(s.formToken), idField, reason.arg(kind));
    }
    // Builds the forms that need no amount. The kind must again be a name act knows, and extra is
    // finished markup for further fields, such as the choice of days for a ban.
    const auto simple = [&](const QString &kind, const QString &label, const QString &extra, bool warn) {
        return QStringLiteral("<form method=\"post\" action=\"/act/%1\" id=\"%1-form\"><b>%2</b>"
                              "<input type=\"hidden\" name=\"token\" value=\"%3\">%4%5%6"
                              "<button id=\"%1-button\" class=\"%7\">%2</button></form>")
            .arg(kind, label, QString::fromLatin1(s.formToken), idField, extra, reason.arg(kind),
                warn ? QStringLiteral("warn") : QString());
    };
    body += simple(QStringLiteral("mute"),
        QStringLiteral("Mute for %1 minutes").arg(m_server.settings()->muteDurationMs / 60000), {}, false);
    body += simple(
        QStringLiteral("kick"), QStringLiteral("Kick from every match and the chat room"), {}, false);
    // Offers either lifting or banning, by the same test as the Banned row above, so an expired
    // ban brings the ban form back.
    if (a->bannedUntil > now) {
        body += simple(QStringLiteral("unban"), QStringLiteral("Lift the ban"), {}, false);
    } else {
        body += simple(QStringLiteral("ban"), QStringLiteral("Ban"),
            QStringLiteral(
                "<select name=\"days\" id=\"ban-days\"><option value=\"1\">1 day</option><option "
                "value=\"7\">7 days</option><option value=\"30\">30 days</option><option value=\"0\">for "
                "good</option></select>"),
            true);
    }
    body += QStringLiteral("</div>");

    body += QStringLiteral("<h2>Per game</h2>");
    const QList<GameFigures> figures = m_store.gameFigures(a->id);
    if (figures.isEmpty()) {
        body += QStringLiteral("<div class=\"card muted\">No match played yet.</div>");
    } else {
        body += QStringLiteral(
            "<table id=\"games\"><tr><th>Game</th><th>Matches</th><th>Won</th><th>Rating</th></tr>");
        for (const GameFigures &g : figures) {
            body += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                        .arg(esc(gameName(g.gameKey)))
                        .arg(g.matches)
                        .arg(g.won)
                        .arg(g.rating > 0 ? QString::number(qRound(g.rating)) : QStringLiteral("—"));
        }
        body += QStringLiteral("</table>");
    }
    body += QStringLiteral("<h2>Recent matches</h2>");
    const QList<MatchRecord> matches = m_store.recentMatches(a->id, 20);
    if (matches.isEmpty()) {
        body += QStringLiteral("<div class=\"card muted\">None.</div>");
    } else {
        body += QStringLiteral(
            "<table id=\"matches\"><tr><th>When</th><th>Game</th><th>Outcome</th><th>Coins</th>"
            "<th>Score</th></tr>");
        for (const MatchRecord &m : matches) {
            body += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                        .arg(when(m.finishedAt), esc(gameName(m.gameKey)), esc(m.outcome))
                        .arg(m.coins)
                        .arg(m.score);
        }
        body += QStringLiteral("</table>");
    }
    body += QStringLiteral("<h2>Audit log</h2>");
    const QList<AuditRow> audit = m_store.auditOf(a->id, 50);
    // The last store read for this page is done, and the rows below come from lists already
    // fetched. The early return for an unknown id makes the same call.
    m_store.finishAll();
    if (audit.isEmpty()) {
        body += QStringLiteral(
            "<div class=\"card muted\" id=\"audit-empty\">No operator has changed this account.</div>");
    } else {
        body += QStringLiteral("<table id=\"audit\"><tr><th>When</th><th>Who</th><th>What</th><th>Change</th>"
                               "<th>Why</th></tr>");
        for (const AuditRow &r : audit) {
            body += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                        .arg(when(r.at), esc(r.operatorName), esc(r.action), esc(r.detail), esc(r.reason));
        }
        body += QStringLiteral("</table>");
    }
    // The tag is passed unescaped because page escapes its title; doing it here as well would show
    // the escape codes in the browser's title bar.
    return page(a->gamerTag, body, &s);
}

// Lists won prizes still to be delivered, each with a form that posts to act as "deliver". The
// text typed there says how the prize was sent and becomes the reason in the audit row.
HttpResponse Console::prizes(const HttpRequest &request, const Session &s)
{
    QString body = QStringLiteral("<h1>Won prizes to deliver</h1>");
    if (!request.queryValue(QStringLiteral("done")).isEmpty())
        body += QStringLiteral("<div class=\"notice\" id=\"notice\">Marked delivered.</div>");
    const QString error = request.queryValue(QStringLiteral("error"));
    if (!error.isEmpty())
        body += QStringLiteral("<div class=\"error\" id=\"error\">%1</div>").arg(esc(error));
    const QList<UndeliveredPrize> list = m_store.undeliveredPrizes(200);
    m_store.finishAll();
    if (list.isEmpty()) {
        body += QStringLiteral(
            "<div class=\"card muted\" id=\"no-prizes\">Every won prize has been delivered.</div>");
        return page(QStringLiteral("Prizes"), body, &s);
    }
    body += QStringLiteral(
        "<table id=\"prizes\"><tr><th>Draw</th><th>Lottery</th><th>Prize</th><th>Winner</th>"
        "<th>Contact details</th><th></th></tr>");
    for (const UndeliveredPrize &u : list) {
        // Finished markup for form, which adds the token and the button. The prize id takes the
        // place of the player id that other actions send, and it also keeps the input ids distinct
        // between rows.
        const QString fields = QStringLiteral(
            "<input type=\"hidden\" name=\"prize\" value=\"%1\">"
            "<input name=\"reason\" placeholder=\"How it was sent\" required maxlength=\"500\" "
            "id=\"deliver-reason-%1\"> ")
                                   .arg(u.prize.id);
        // All eight values go into one arg call, so a "%1" typed into the contact details stays
        // plain text. That call takes strings, hence the conversion of the ids.
        body += QStringLiteral(
            "<tr id=\"prize-%1\"><td>%2</td><td>%3</td><td>%4</td><td><a href=\"/player?id=%5\">%6</a>"
            "</td><td>%7</td><td>%8</td></tr>")
                    .arg(QString::number(u.prize.id), when(u.drawnAt),
                        esc(LocalizedText::fromStored(u.lotteryTitle).en),
                        esc(LocalizedText::fromStored(u.prize.name).en), QString::number(u.prize.ownerId),
                        esc(u.prize.ownerTag),
                        u.prize.payload.isEmpty()
                            ? QStringLiteral("<span class=\"muted\">not given yet</span>")
                            : esc(u.prize.payload),
                        form(s, QStringLiteral("/act/deliver"), fields, QStringLiteral("Mark delivered")));
    }
    body += QStringLiteral("</table>");
    return page(QStringLiteral("Prizes"), body, &s);
}

// Adds a table per game to the shared figures. It goes through the whole catalogue, so games
// without a match appear too.
HttpResponse Console::live(const Session &s)
{
    QString body = QStringLiteral("<h1>Live figures</h1>") + liveFigures();
    body += QStringLiteral("<h2>Matches per game</h2><table id=\"per-game\"><tr><th>Game</th><th>Running</th>"
                           "<th>Finished since start</th></tr>");
    for (const GameInfo &g : GameCatalogue::all()) {
        body += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(esc(QString::fromUtf8(g.nameEnglish)))
                    .arg(m_server.metrics.matchesRunning(g.keyString()))
                    .arg(m_server.metrics.matchesFinished(g.keyString()));
    }
    body += QStringLiteral("</table><p class=\"muted\">The same figures and more are on <a "
                           "href=\"/metrics\">/metrics</a> for Prometheus.</p>");
    return page(QStringLiteral("Live figures"), body, &s);
}

// Carries out a posted action; handle has already checked the form token. Reload and deliver are
// dealt with first because they name no player. The others share one path: load the account, check
// the reason, write the change and its audit row, commit, then tell the hub.
HttpResponse Console::act(const HttpRequest &request, Session &s)
{
    // "/act/coins" gives "coins". For a path shorter than five characters mid returns an empty
    // string, so taking it before the prefix check below does no harm.
    const QString action = QString::fromLatin1(request.path.mid(5)); // after "/act/"
    if (!request.path.startsWith("/act/"))
        return page(QStringLiteral("Not found"), QStringLiteral("<h1>No such action</h1>"), &s, 404);
    const qint64 now = Clock::instance().epochMs();
    // Needs neither an account nor a reason, so it must be handled before the checks that demand
    // them.
    if (action == QLatin1String("reload")) {
        const ReloadOutcome outcome = m_server.reloadSettings(m_store);
        m_store.finishAll();
        qCInfo(lcServer) << "operator console:" << qPrintable(who(s))
                         << "reloaded the settings:" << qPrintable(outcome.summary());
        if (!outcome.applied) {
            return page(QStringLiteral("Settings refused"),
                QStringLiteral(
                    "<h1>The settings file was refused</h1><div class=\"error\" id=\"error\">%1</div>"
                    "<p>The settings in force stay as they were.</p>")
                    .arg(esc(outcome.problems.join(QLatin1Char('\n')))
                             .replace(QLatin1Char('\n'), QStringLiteral("<br>"))),
                &s, 400);
        }
        // Answering a POST with a redirect means that refreshing the page does not repeat the
        // action. The encoding keeps an & or = in the summary from splitting the query.
        return HttpResponse::redirect("/?done=reload&outcome=" + QUrl::toPercentEncoding(outcome.summary()));
    }

    const QString reason = request.formValue(QStringLiteral("reason")).trimmed();
    // Redirects with one more query value and picks the separator: "/prizes" becomes
    // "/prizes?error=…", and "/player?id=7" becomes "/player?id=7&error=…". The receiving page
    // escapes the text when it shows it.
    const auto back = [](const QByteArray &to, const QString &key, const QString &text) {
        return HttpResponse::redirect(
            to + (to.contains('?') ? "&" : "?") + key.toLatin1() + '=' + QUrl::toPercentEncoding(text));
    };
    if (action == QLatin1String("deliver")) {
        const int prizeId = request.formValue(QStringLiteral("prize")).toInt();
        if (reason.isEmpty() || reason.size() > kMaxReason)
            return back("/prizes", QStringLiteral("error"), QStringLiteral("Say how the prize was sent."));
        const auto prize = m_store.prize(prizeId);
        Transaction tx(m_store);
        // The order matters: prize is tested before it is dereferenced, and commit comes last, so
        // it is reached only when both the mark and the audit row were written. Any failure along
        // the chain ends in the same message.
        const bool ok = prize && tx && m_store.markPrizeDelivered(prizeId, now)
            && m_store.addAudit(AuditRow { now, who(s), prize->ownerId, QStringLiteral("prize delivered"),
                LocalizedText::fromStored(prize->name).en + QStringLiteral(" (prize %1)").arg(prizeId),
                reason })
            && tx.commit();
        m_store.finishAll();
        if (!ok)
            return back("/prizes", QStringLiteral("error"),
                QStringLiteral("That prize has no winner or was marked delivered already."));
        return HttpResponse::redirect("/prizes?done=1");
    }

    const int id = request.formValue(QStringLiteral("id")).toInt();
    const QByteArray playerPage = "/player?id=" + QByteArray::number(id);
    const auto target = m_store.account(id);
    // Bots get the same answer as an unknown id, so nothing below ever changes one.
    if (!target || target->bot)
        return back(playerPage, QStringLiteral("error"), QStringLiteral("No such player."));
    if (reason.isEmpty() || reason.size() > kMaxReason)
        return back(playerPage, QStringLiteral("error"),
            QStringLiteral("Give a reason of at most %1 characters: it goes to the audit log.")
                .arg(kMaxReason));

    // The branches below fill in the empty detail; the rest is the same for each action. Its time
    // is the same now from which the ends of mutes and bans are counted.
    AuditRow audit { now, who(s), id, action, {}, reason };
    Transaction tx(m_store);
    bool ok = bool(tx);
    // The general message for a failed write; the balance branch replaces it with a more telling
    // one.
    QString refusal = QStringLiteral("The store refused the change.");
    Hub *hub = m_server.hub;
    // What the running server has to do once the change is stored. It stays empty for balance
    // corrections and for lifting a ban.
    std::function<void()> effect;
    if (action == QLatin1String("coins") || action == QLatin1String("cups")) {
        bool number = false;
        const qint64 amount = request.formValue(QStringLiteral("amount")).toLongLong(&number);
        // The limit of 1,000,000,000 fits in an int, so the narrowing casts below lose nothing.
        // Text that is not a number leaves number false.
        if (!number || amount == 0 || qAbs(amount) > 1000000000) {
            return back(
                playerPage, QStringLiteral("error"), QStringLiteral("Give a whole number other than 0."));
        }
        const bool coins = action == QLatin1String("coins");
        const int before = coins ? target->coins : target->cups;
        // One call serves both balances, with 0 for the one that is to stay unchanged.
        ok = ok && m_store.correctBalance(id, coins ? int(amount) : 0, coins ? 0 : int(amount));
        if (!ok)
            refusal = QStringLiteral("That would leave fewer than 0.");
        // With 120 before and an amount of -50 this reads "-50 (120 → 70)". The sum is computed in
        // 64 bits because amount is a qint64.
        audit.detail
            = QStringLiteral("%1 (%2 → %3)").arg(signedNumber(int(amount))).arg(before).arg(before + amount);
    } else if (action == QLatin1String("mute")) {
        // Computed once, so the store, the audit text and the hub all get the same end.
        const qint64 until = now + m_server.settings()->muteDurationMs;
        ok = ok && m_store.setMutedUntil(id, until);
        audit.detail = QStringLiteral("until %1").arg(when(until));
        effect = [hub, id, until] { hub->mute(id, until); };
    } else if (action == QLatin1String("kick")) {
        // Changes nothing in the store except for the audit row, yet still takes the common path:
        // if that row cannot be written, nobody is kicked.
        audit.detail = QStringLiteral("removed from every match and the chat room");
        effect = [hub, id] { hub->kick(id); };
    } else if (action == QLatin1String("ban")) {
        const int days = request.formValue(QStringLiteral("days")).toInt();
        // The cast must come before the multiplication: 30 days are 2,592,000,000 ms, more than a
        // 32-bit int can hold. The option "for good" sends 0 and so takes kForever.
        const qint64 until = days > 0 ? now + qint64(days) * 24 * 3600 * 1000 : kForever;
        ok = ok && m_store.setBan(id, until, reason) && m_store.revokeCredentials(id);
        audit.detail = days > 0 ? QStringLiteral("until %1").arg(when(until)) : QStringLiteral("for good");
        // The stored ban does not by itself remove a player who is connected now, so the hub is
        // also asked to kick.
        effect = [hub, id] { hub->kick(id); };
    } else if (action == QLatin1String("unban")) {
        // An end of 0 lies before any current time, so the player page reads it as not banned.
        ok = ok && m_store.setBan(id, 0, QString());
        audit.detail = QStringLiteral("ban lifted");
    } else {
        return page(QStringLiteral("Not found"), QStringLiteral("<h1>No such action</h1>"), &s, 404);
    }
    // The audit row belongs to the same transaction as the change, and commit is reached only if
    // both succeeded, so no change is kept without its record.
    ok = ok && m_store.addAudit(audit) && tx.commit();
    m_store.finishAll();
    if (!ok)
        return back(playerPage, QStringLiteral("error"), refusal);
    qCInfo(lcServer) << "operator console:" << qPrintable(who(s)) << action << "account" << id << audit.detail
                     << "because" << reason;
    // Runs only after a successful commit, so the hub never acts on a change that was refused. The
    // call is queued to the hub's own thread and may run after act has returned, which is why the
    // lambdas capture by value. An empty effect must be skipped, as calling one would throw.
    if (effect && hub)
        QMetaObject::invokeMethod(hub, effect, Qt::QueuedConnection);
    // The player page shows this as, for example, "Done: coins +50 (120 → 170)."
    return back(playerPage, QStringLiteral("done"), QStringLiteral("%1 %2").arg(action, audit.detail));
}

} // namespace lumeno::server
