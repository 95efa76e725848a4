#pragma once
// One HTTP/1.1 exchange on the HTTP port: POST /v1/ with a "json=" body (the request link's
// fallback), the geo-IP lookup, the licence page and the built-in media (with byte ranges, so
// a video player can seek). One request per connection, bounded
// headers and body, and a deadline for the whole exchange.

#include "Connection.h"
#include "HttpRequest.h"

#include <QByteArray>
#include <QString>

namespace lumeno::server {

class HttpConnection : public Connection
{
public:
    HttpConnection(IoWorker &worker, int fd, const QByteArray &peer);
    void sweep(qint64 now) override;

protected:
    void onInput() override;
    bool awaitingAnswer() const override { return m_waiting; }
    qsizetype expectedInput() const override { return m_parser.total(); }

private:
    void finish(
        int status, const QByteArray &type, const QByteArray &body, const QByteArray &extraHeaders = {});
    void route(const QByteArray &method, const QByteArray &path, const QByteArray &body);
    void sendMedia(const QString &name);

    static constexpr qsizetype kMaxHead = 16 * 1024;
    static constexpr qint64 kMaxBody = 10485760 + 5; // "json=" and the largest frame's body

    qint64 m_openedAt = 0;
    HttpRequestParser m_parser;
    bool m_answered = false;
    bool m_waiting = false; // for the reply of a request being made elsewhere
};

// The licence page in a language ("en" or "fa"; anything else gets English).
QByteArray eulaPage(const QString &language);

} // namespace lumeno::server
