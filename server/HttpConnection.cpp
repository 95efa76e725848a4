#include "HttpConnection.h"

#include "IoWorker.h"
#include "handlers/Router.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumeno::server {

namespace {
constexpr qsizetype kMaxHeader = 16 * 1024;
constexpr qint64 kMaxBody = 10485760 + 5;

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
    default:
        return "Error";
    }
}
} // namespace

HttpConnection::HttpConnection(IoWorker &worker, int fd, const QByteArray &peer)
    : Connection(worker, fd, peer)
{
    m_openedAt = worker.now();
}

void HttpConnection::sweep(qint64 now)
{
    if (!gone() && now - m_openedAt > m_worker.server().options.httpTimeoutMs)
        abort();
}

void HttpConnection::onInput()
{
    if (m_answered)
        return;
    // The whole request is kept in the input until it is complete.
    const QByteArray in = QByteArray::fromRawData(inputData(), inputSize());
    if (m_headerEnd < 0) {
        m_headerEnd = in.indexOf("\r\n\r\n");
        if (m_headerEnd < 0) {
            if (in.size() > kMaxHeader)
                finish(413, "text/plain", "Header too large\n");
            return;
        }
        if (m_headerEnd > kMaxHeader) {
            finish(413, "text/plain", "Header too large\n");
            return;
        }
        const QList<QByteArray> lines = in.left(m_headerEnd).split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "range")
                m_range = line.mid(colon + 1).trimmed();
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
                bool ok = false;
                m_contentLength = line.mid(colon + 1).trimmed().toLongLong(&ok);
                if (!ok || m_contentLength < 0) {
                    finish(400, "text/plain", "Bad Content-Length\n");
                    return;
                }
            }
        }
        if (m_contentLength > kMaxBody) {
            finish(413, "text/plain", "Body too large\n");
            return;
        }
    }
    const qsizetype bodyStart = m_headerEnd + 4;
    if (in.size() - bodyStart < m_contentLength)
        return;
    const QByteArray requestLine = in.left(in.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.")) {
        finish(400, "text/plain", "Bad request line\n");
        return;
    }
    const QByteArray content(in.constData() + bodyStart, m_contentLength);
    consume(inputSize());
    route(parts[0], parts[1], content);
}

void HttpConnection::route(const QByteArray &method, const QByteArray &target, const QByteArray &body)
{
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    if (path == "/v1/" || path == "/v1") {
        if (method != "POST") {
            finish(405, "text/plain", "POST only\n");
            return;
        }
        // The body is "json=" followed by the raw envelope text.
        if (!body.startsWith("json=")) {
            DataClass r = Router::newReply();
            reply::fail(r, ServerTexts::text(Text::RequestUnreadable, {}));
            finish(200, "application/json; charset=utf-8", Router::encode(r));
            return;
        }
        m_answered = true; // what follows is ignored while the answer is made
        m_waiting = true;
        ignoreInput();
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
        o.insert(QStringLiteral("countryCode"), m_worker.server().settings()->country);
        finish(200, "application/json; charset=utf-8", QJsonDocument(o).toJson(QJsonDocument::Compact));
        return;
    }
    if (path.startsWith("/media/")) {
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
    QFile media(QStringLiteral(":/lumeno/server/media/") + name);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))
        || !media.open(QIODevice::ReadOnly)) {
        finish(404, "text/plain", "Not found\n");
        return;
    }
    const QByteArray type = name.endsWith(QLatin1String(".webm")) ? "video/webm" : "application/octet-stream";
    const QByteArray bytes = media.readAll();
    const qint64 size = bytes.size();
    if (m_range.startsWith("bytes=") && !m_range.contains(',')) {
        const QList<QByteArray> ends = m_range.mid(6).split('-');
        bool startOk = false;
        bool endOk = true;
        const qint64 start = ends.value(0).trimmed().toLongLong(&startOk);
        qint64 last = size - 1;
        if (ends.size() == 2 && !ends[1].trimmed().isEmpty())
            last = qMin(size - 1, ends[1].trimmed().toLongLong(&endOk));
        if (ends.size() == 2 && startOk && endOk && start >= 0) {
            if (start >= size || last < start) {
                finish(416, "text/plain", "Range not satisfiable\n",
                    "Content-Range: bytes */" + QByteArray::number(size) + "\r\n");
                return;
            }
            finish(206, type, bytes.mid(start, last - start + 1),
                "Accept-Ranges: bytes\r\nContent-Range: bytes " + QByteArray::number(start) + '-'
                    + QByteArray::number(last) + '/' + QByteArray::number(size) + "\r\n");
            return;
        }
    }
    finish(200, type, bytes, "Accept-Ranges: bytes\r\n");
}

void HttpConnection::finish(
    int status, const QByteArray &type, const QByteArray &body, const QByteArray &extraHeaders)
{
    m_answered = true;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += extraHeaders;
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    write(out);
    closeAfterWrite();
}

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
