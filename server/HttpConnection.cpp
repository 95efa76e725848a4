/*
 * Feeds arriving bytes to the parser and, once a request is whole, lets route() choose an answer
 * by its path. Most answers are made on the spot and go out through finish(), which writes the
 * response and closes after it. An accepted POST to /v1 is handed to the router and finished later
 * from a callback. m_answered stops further parsing from the moment an answer is chosen or begun,
 * and m_waiting tells the base class that one is still being made.
 */
#include "HttpConnection.h"

#include "IoWorker.h"
#include "handlers/Router.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumeno::server {

namespace {

// A new status passed to finish() needs its phrase here, or its status line says "Error".
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 416:
        return "Range Not Satisfiable";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 501:
        return "Not Implemented";
    default:
        return "Error";
    }
}
} // namespace

HttpConnection::HttpConnection(IoWorker &worker, int fd, const QByteArray &peer)
    : Connection(worker, fd, peer)
    , m_parser(kMaxHead, kMaxBody)
{
    // Taken from the same worker clock whose time sweep() is given, so the two can be subtracted.
    m_openedAt = worker.now();
}

void HttpConnection::sweep(qint64 now)
{
    // The age counts from the opening and arriving bytes do not extend it, so a client that sends
    // a byte now and then is cut off too. The time spent waiting for the router's answer counts as
    // well.
    if (!gone() && now - m_openedAt > m_worker.server().options.httpTimeoutMs)
        abort();
}

void HttpConnection::onInput()
{
    // Without this, bytes that follow the first request could be parsed again and get a second
    // answer.
    if (m_answered)
        return;
    // The whole request is kept in the input until it is complete; the parser reads only what
    // is new, and fails as soon as a whole line is malformed.
    switch (m_parser.parse(inputData(), inputSize())) {
    case HttpRequestParser::State::Head:
    case HttpRequestParser::State::Body:
        return;
    case HttpRequestParser::State::Failed:
        finish(m_parser.failStatus(), "text/plain", m_parser.failReason() + '\n');
        return;
    case HttpRequestParser::State::Done:
        break;
    }
    // The body is copied out before consume() drops the input it lies in. The cast cannot cut the
    // length short, since the parser has already refused anything above kMaxBody.
    const QByteArray content(inputData() + m_parser.bodyStart(), qsizetype(m_parser.contentLength()));
    // Bytes after the body go too. The parser expects the input from its first byte, so it must
    // not run again after this; each way through route() sets m_answered.
    consume(inputSize());
    route(m_parser.method(), m_parser.target(), content);
}

void HttpConnection::route(const QByteArray &method, const QByteArray &target, const QByteArray &body)
{
    // Only the part before the query is compared: "/geoip?x=1" is routed as "/geoip".
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    if (path == "/v1/" || path == "/v1") {
        if (method != "POST") {
            finish(405, "text/plain", "POST only\n");
            return;
        }
        // The body is "json=" followed by the raw envelope text.
        if (!body.startsWith("json=")) {
            // The refusal is a reply envelope with status 200, the same form in which the router's
            // answers are sent.
            DataClass r = Router::newReply();
            reply::fail(r, ServerTexts::text(Text::RequestUnreadable, {}));
            finish(200, "application/json; charset=utf-8", Router::encode(r));
            return;
        }
        m_answered = true; // what follows is ignored while the answer is made
        // Set before the call, because the callback clears it: set afterwards, it would stay true
        // if the answer came at once.
        m_waiting = true;
        ignoreInput();
        // mid(5) takes off "json=". The callback holds a bare this, so it must not run once the
        // connection is deleted; its gone() test covers the time between closing and deletion.
        m_worker.router().handleBodyAsync(
            body.mid(5), true, peer(), lifeToken(), [this](const QByteArray &answer) {
                m_waiting = false;
                if (!gone())
                    finish(200, "application/json; charset=utf-8", answer);
            });
        return;
    }
    if (method != "GET") {
        finish(405, "text/plain", "GET only\n");
        return;
    }
    if (path == "/geoip" || path == "/json" || path == "/json/") {
        QJsonObject o;
        // Read from the settings at each request, so the answer is not fixed when the connection
        // opens.
        o.insert(QStringLiteral("countryCode"), m_worker.server().settings()->country);
        finish(200, "application/json; charset=utf-8", QJsonDocument(o).toJson(QJsonDocument::Compact));
        return;
    }
    if (path.startsWith("/media/")) {
        // "/media/" is 7 characters long, so "/media/a.webm" gives "a.webm". Percent escapes are
        // not decoded.
        sendMedia(QString::fromLatin1(path.mid(7)));
        return;
    }
    if (path.startsWith("/eula/")) {
        finish(200, "text/html; charset=utf-8", eulaPage(QString::fromLatin1(path.mid(6)).toLower()));
        return;
    }
    finish(404, "text/plain", "Not found\n");
}

// Files built into the server only: a name, never a path. "Range: bytes=a-b" (or "a-") gets
// that part; any other range form gets the whole file.
void HttpConnection::sendMedia(const QString &name)
{
    // The ":/" prefix makes this a Qt resource, not a file on disk. open() comes last in the
    // condition below, so a name with a slash or a leading dot is refused before anything is
    // opened.
    QFile media(QStringLiteral(":/lumeno/server/media/") + name);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))
        || !media.open(QIODevice::ReadOnly)) {
        finish(404, "text/plain", "Not found\n");
        return;
    }
    const QByteArray type = name.endsWith(QLatin1String(".webm")) ? "video/webm" : "application/octet-stream";
    const QByteArray bytes = media.readAll();
    const qint64 size = bytes.size();
    if (m_parser.hasRange()) {
        const ByteRange part = byteRange(m_parser.range(), size);
        // The answer still names the full size, so the client can ask again within it.
        if (part.kind == ByteRange::Unsatisfiable) {
            finish(416, "text/plain", "Range not satisfiable\n",
                "Content-Range: bytes */" + QByteArray::number(size) + "\r\n");
            return;
        }
        // For 1000 bytes and "bytes=200-", first is 200 and last 999: mid() takes 800 bytes and
        // the header says 200-999/1000. The 1 is added because last is inclusive.
        if (part.kind == ByteRange::Part) {
            finish(206, type, bytes.mid(part.first, part.last - part.first + 1),
                "Accept-Ranges: bytes\r\nContent-Range: bytes " + QByteArray::number(part.first) + '-'
                    + QByteArray::number(part.last) + '/' + QByteArray::number(size) + "\r\n");
            return;
        }
    }
    finish(200, type, bytes, "Accept-Ranges: bytes\r\n");
}

// extraHeaders goes in as it is, so each line in it must bring its own CR LF. Call this once per
// connection, as it also starts the closing.
void HttpConnection::finish(
    int status, const QByteArray &type, const QByteArray &body, const QByteArray &extraHeaders)
{
    m_answered = true;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += extraHeaders;
    // The size counts bytes, not characters, which matters for the Persian page.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    // The second CR LF is the empty line that ends the head, so any new header belongs above this
    // one.
    out += "Connection: close\r\n\r\n";
    out += body;
    write(out);
    closeAfterWrite();
}

// The match is exact, and route() lowers the case first: "FA" gets the Persian page, but "fa-IR"
// the English one.
QByteArray eulaPage(const QString &language)
{
    if (language == QLatin1String("fa")) {
        return QStringLiteral(
            "<!DOCTYPE html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
            "<title>قوانین لومنو</title></head><body>"
            "<h1>قوانین استفاده از لومنو</h1>"
            "<p>با بازی در لومنو می‌پذیرید که با بازیکنان دیگر "
            "محترمانه "
            "رفتار "
            "کنید، "
            "از "
            "نام‌ها و پیام‌های "
            "توهین‌آمیز پرهیز کنید و از خطاها یا ابزارهای تقلب "
            "بهره "
            "نگیرید.</p>"
            "<p>سکه‌ها، فنجان‌ها و بلیت‌ها فقط درون بازی ارزش "
            "دارند "
            "و "
            "قابل "
            "تبدیل "
            "به "
            "پول نیستند.</p>"
            "<p>ناظران می‌توانند بازیکنانی را که قوانین را زیر پا "
            "می‌گذارند "
            "هشدار "
            "دهند، ساکت کنند یا بیرون "
            "کنند.</p></body></html>")
            .toUtf8();
    }
    return QByteArrayLiteral(
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Lumeno "
        "rules</title></head><body>"
        "<h1>Lumeno terms of use</h1>"
        "<p>By playing Lumeno you agree to treat other players with respect, to avoid offensive names and "
        "messages, and not to use bugs or cheating tools.</p>"
        "<p>Coins, cups and tickets have value inside the game only and cannot be exchanged for money.</p>"
        "<p>Moderators may warn, mute or remove players who break these rules.</p></body></html>");
}

} // namespace lumeno::server
