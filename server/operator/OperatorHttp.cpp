/*
 * Reads one HTTP/1 request from the bytes received so far and turns responses into bytes.
 * parseHttpRequest() ends in one of three ways: a refusal ready to send, a finished request, or
 * neither, which means it has to be called again with a longer buffer. Encoded responses announce
 * that the connection closes, and bytes after the first request are left out.
 */
#include "operator/OperatorHttp.h"

#include <QUrl>

namespace lumeno::server {

namespace {
constexpr qsizetype kMaxHeader = 16 * 1024;
constexpr qsizetype kMaxBody = 64 * 1024;

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 501:
        return "Not Implemented";
    default:
        return "Error";
    }
}
} // namespace

// Keeps the order and repeated keys; queryValue() and formValue() take the first match. A part
// without `=` becomes a key with an empty value.
QList<QPair<QString, QString>> parseUrlEncoded(const QByteArray &text)
{
    QList<QPair<QString, QString>> out;
    for (const QByteArray &part : text.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        QByteArray key = eq < 0 ? part : part.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // Done before the percent decoding, so that an encoded plus survives: `1%2B2+3` becomes
        // `1+2 3`.
        key.replace('+', ' ');
        value.replace('+', ' ');
        out.append({ QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value) });
    }
    return out;
}

QByteArray HttpRequest::cookie(const QByteArray &name) const
{
    for (const QByteArray &part : header("cookie").split(';')) {
        const QByteArray c = part.trimmed();
        // The `=` belongs to the comparison: without it, looking for `a` would also hit `ab=1`.
        if (c.startsWith(name + '='))
            return c.mid(name.size() + 1);
    }
    return {};
}

QString HttpRequest::queryValue(const QString &name) const
{
    for (const auto &[k, v] : query)
        if (k == name)
            return v;
    return {};
}

QString HttpRequest::formValue(const QString &name) const
{
    // A prefix test, as a charset may follow the type. Any other type gives an empty value, the
    // same as a missing field.
    if (!header("content-type").startsWith("application/x-www-form-urlencoded"))
        return {};
    for (const auto &[k, v] : parseUrlEncoded(body))
        if (k == name)
            return v;
    return {};
}

QByteArray HttpResponse::encode() const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    out += "X-Frame-Options: DENY\r\n";
    out += "Referrer-Policy: no-referrer\r\n";
    out += "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; "
           "form-action 'self'; frame-ancestors 'none'\r\n";
    // Each extra header has to bring its own line end, or it would run into the next line.
    out += extraHeaders;
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}

HttpResponse HttpResponse::text(int status, const QByteArray &body)
{
    HttpResponse r;
    r.status = status;
    r.type = "text/plain; charset=utf-8";
    r.body = body;
    return r;
}

HttpResponse HttpResponse::redirect(const QByteArray &to)
{
    HttpResponse r;
    // 303 makes the browser fetch the target with GET, so reloading after a posted form does not
    // post it again.
    r.status = 303;
    r.extraHeaders = "Location: " + to + "\r\n";
    return r;
}

HttpParse parseHttpRequest(const QByteArray &in)
{
    HttpParse out;
    const qsizetype end = in.indexOf("\r\n\r\n");
    if (end < 0) {
        // No blank line yet: wait for more, but only up to the limit, so a header without an end
        // cannot grow the buffer forever.
        if (in.size() > kMaxHeader)
            out.refusal = HttpResponse::text(413, "Header too large\n");
        return out;
    }
    if (end > kMaxHeader) {
        out.refusal = HttpResponse::text(413, "Header too large\n");
        return out;
    }
    const QList<QByteArray> lines = in.left(end).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.") || !first[1].startsWith('/')) {
        out.refusal = HttpResponse::text(400, "Bad request line\n");
        return out;
    }
    HttpRequest r;
    r.method = first[0];
    const qsizetype q = first[1].indexOf('?');
    r.path = q < 0 ? first[1] : first[1].left(q);
    if (q >= 0)
        r.query = parseUrlEncoded(first[1].mid(q + 1));
    qint64 length = 0;
    bool sawLength = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            out.refusal = HttpResponse::text(400, "Bad header\n");
            return out;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // The body's end is found by Content-Length alone, so a body framed otherwise can't be
        // read.
        if (name == "transfer-encoding") {
            out.refusal = HttpResponse::text(501, "Chunked bodies are not taken\n");
            return out;
        }
        if (name == "content-length") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            // A repeated length passes only if it agrees: 5 and 5 is taken, 5 and 6 is refused.
            if (!ok || n < 0 || (sawLength && n != length)) {
                out.refusal = HttpResponse::text(400, "Bad Content-Length\n");
                return out;
            }
            length = n;
            sawLength = true;
        }
        r.headers.insert(name, value);
    }
    // Checked before waiting for the body, so a large one is refused from its header alone.
    if (length > kMaxBody) {
        out.refusal = HttpResponse::text(413, "Body too large\n");
        return out;
    }
    // With the blank line found at 100 and a length of 20, 124 bytes are needed; until then
    // neither result is set.
    if (in.size() - (end + 4) < length)
        return out;
    r.body = in.mid(end + 4, length);
    out.request = std::move(r);
    return out;
}

} // namespace lumeno::server
