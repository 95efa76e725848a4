#pragma once
// The operator's web console: plain pages made by the server, behind a sign-in with the
// operator password (its Argon2id hash is a setting; attempts are throttled as the players'
// are). A session is a random token in a cookie that scripts cannot read (HttpOnly) and that
// no other site's page sends (SameSite=Strict); every form that changes something carries the
// session's own form token, and one without it is refused. Every change to a player is written
// to the audit log (who, when, what, why) in the change's own transaction.

#include "SignInThrottle.h"
#include "operator/OperatorHttp.h"

#include <QHash>
#include <QString>

namespace lumeno::server {

struct ServerContext;
class Store;
struct AccountRow;

class Console
{
public:
    Console(ServerContext &server, Store &store);
    HttpResponse handle(const HttpRequest &request);

    static constexpr char kCookie[] = "lumeno_console";

private:
    struct Session
    {
        QString name; // who signed in, as they gave it
        QString address;
        QByteArray formToken;
        qint64 lastSeen = 0;
    };

    Session *sessionOf(const HttpRequest &request);
    HttpResponse page(
        const QString &title, const QString &body, const Session *session, int status = 200) const;
    HttpResponse signInPage(const QString &message, int status = 200) const;
    HttpResponse signIn(const HttpRequest &request);
    HttpResponse signOut(const HttpRequest &request);
    HttpResponse home(const HttpRequest &request, const Session &s);
    HttpResponse players(const HttpRequest &request, const Session &s);
    HttpResponse player(const HttpRequest &request, const Session &s);
    HttpResponse prizes(const HttpRequest &request, const Session &s);
    HttpResponse live(const Session &s);
    HttpResponse act(const HttpRequest &request, Session &s);
    QString liveFigures() const;
    QString form(const Session &s, const QString &action, const QString &fields, const QString &button,
        const QString &cls = {}) const;
    QString who(const Session &s) const;

    ServerContext &m_server;
    Store &m_store;
    SignInThrottle m_throttle;
    QHash<QByteArray, Session> m_sessions; // by the digest of the cookie's token
};

} // namespace lumeno::server
