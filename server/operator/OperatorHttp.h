#pragma once
// The small HTTP/1.1 side of the operator's listener: one request per connection, headers and
// body bounded, no chunked bodies, every answer closes the connection.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace lumeno::server {

struct HttpRequest
{
    QByteArray method;
    QByteArray path; // without the query
    QList<QPair<QString, QString>> query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QHostAddress peer;

    QByteArray header(const QByteArray &name) const { return headers.value(name); }
    // A cookie's value ("" when absent).
    QByteArray cookie(const QByteArray &name) const;
    // The first value of a query parameter or of an application/x-www-form-urlencoded body field.
    QString queryValue(const QString &name) const;
    QString formValue(const QString &name) const;
};

struct HttpResponse
{
    int status = 200;
    QByteArray type = "text/html; charset=utf-8";
    QByteArray body;
    QByteArray extraHeaders; // whole lines, each ending in \r\n
    QByteArray encode() const;

    static HttpResponse text(int status, const QByteArray &body);
    static HttpResponse redirect(const QByteArray &to);
};

// Parses a request from the bytes received so far: nullopt while more are needed; a response
// in `refusal` for a request that can never be served (too large, malformed).
struct HttpParse
{
    std::optional<HttpRequest> request;
    std::optional<HttpResponse> refusal;
};
HttpParse parseHttpRequest(const QByteArray &received);

QList<QPair<QString, QString>> parseUrlEncoded(const QByteArray &text);

} // namespace lumeno::server
