/*
 * Answers framed JSON requests from contents that a test sets beforehand, and logs each request as
 * it is answered. The connection handler reads one frame, passes it to answer and writes the reply
 * back; asset downloads branch off to answerAsset, which can hold them on a condition variable.
 * One mutex guards the scripted contents, the counters and the log, so a test may change or read
 * them while requests are being served.
 */
#include "AssetServer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

namespace lumeno::test {

namespace {

constexpr int kCatalogue = 1041;
constexpr int kAsset = 1042;
constexpr int kProfile = 1018;
constexpr int kFileBytes = 3;
constexpr int kFileHash = 4;

const QByteArray kFailed = R"({"response":-100})";

// ok({}) gives {"response":100}: a success that carries no file, which is how a user without a
// scripted hash or picture is answered, as opposed to kFailed.
QByteArray ok(const QJsonObject &fields)
{
    QJsonObject reply = fields;
    reply.insert(QStringLiteral("response"), 100);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Nests the bytes as base64 text: key "file", field "md5" and bytes "abc" give
// {"file":{"md5":"YWJj"}}. Digests are encoded too, so serveHash takes the bytes as they are
// before encoding.
QJsonObject withFile(const QString &key, const QString &field, const QByteArray &bytes)
{
    QJsonObject file;
    file.insert(field, QString::fromLatin1(bytes.toBase64()));
    return QJsonObject { { key, file } };
}

} // namespace

AssetServer::AssetServer()
{
    // Created in the constructor's body, when the members the handler uses already exist; m_server
    // is also declared last, so it is destroyed before them.
    m_server = std::make_unique<FakeServer>([this](FakeConnection &c) {
        const std::optional<QByteArray> body = c.readFrame();
        if (!body)
            return;
        const QByteArray reply = answer(*body);
        if (!reply.isEmpty())
            c.writeFrame(reply);
    });
}

void AssetServer::setCatalogue(const QByteArray &assetsArray)
{
    std::lock_guard lock(m_mutex);
    m_catalogue = assetsArray;
}

void AssetServer::failCatalogue(int count)
{
    std::lock_guard lock(m_mutex);
    m_catalogueFailures = count;
}

void AssetServer::serveAsset(const QString &name, const QByteArray &content)
{
    std::lock_guard lock(m_mutex);
    m_assets.insert(name, content);
}

void AssetServer::serveAnyAsset(const QByteArray &content)
{
    std::lock_guard lock(m_mutex);
    m_anyAsset = content;
}

void AssetServer::serveHash(int userId, const QByteArray &md5)
{
    std::lock_guard lock(m_mutex);
    m_hashes.insert(userId, md5);
}

void AssetServer::servePicture(int userId, const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    m_pictures.insert(userId, bytes);
}

void AssetServer::holdDownloadsUntil(int inFlight)
{
    std::lock_guard lock(m_mutex);
    m_holdUntil = inFlight;
}

QStringList AssetServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int AssetServer::count(const QString &request) const
{
    std::lock_guard lock(m_mutex);
    return int(m_requests.count(request));
}

QByteArray AssetServer::answer(const QByteArray &body)
{
    const QJsonObject request = QJsonDocument::fromJson(body).object();
    const int code = request.value(QStringLiteral("request")).toInt();
    const int sub = request.value(QStringLiteral("subRequest")).toInt();
    const int userId
        = request.value(QStringLiteral("account")).toObject().value(QStringLiteral("id")).toInt();

    // Handled before the lock below, because answerAsset locks the same mutex and std::mutex must
    // not be locked twice by one thread.
    if (code == kAsset)
        return answerAsset(
            request.value(QStringLiteral("asset")).toObject().value(QStringLiteral("name")).toString());

    std::lock_guard lock(m_mutex);
    if (code == kCatalogue) {
        m_requests << QStringLiteral("catalogue");
        if (m_catalogueFailures > 0) {
            --m_catalogueFailures;
            return kFailed;
        }
        // The catalogue text is spliced in unchecked, so it has to be valid JSON; the initial "[]"
        // gives an empty list. Failed attempts are logged above as well and so appear in
        // count("catalogue").
        return R"({"response":100,"assets":)" + m_catalogue + "}";
    }
    if (code == kProfile && sub == kFileHash) {
        m_requests << QStringLiteral("hash %1").arg(userId);
        return m_hashes.contains(userId) ? ok(withFile("file", "md5", m_hashes.value(userId))) : ok({});
    }
    if (code == kProfile && sub == kFileBytes) {
        m_requests << QStringLiteral("bytes %1").arg(userId);
        return m_pictures.contains(userId) ? ok(withFile("file", "base64", m_pictures.value(userId)))
                                           : ok({});
    }
    m_requests << QStringLiteral("unexpected %1/%2").arg(code).arg(sub);
    return kFailed;
}

QByteArray AssetServer::answerAsset(const QString &name)
{
    std::unique_lock lock(m_mutex);
    m_requests << QStringLiteral("asset ") + name;
    ++m_inFlight;
    m_inFlightChanged.notify_all();
    // The wait releases the mutex, so other requests can get in and change the count. With
    // m_holdUntil at 0 it returns at once; after a timeout the reply is kFailed even if content is
    // scripted.
    const bool met = m_inFlightChanged.wait_for(
        lock, std::chrono::seconds(2), [this] { return m_inFlight >= m_holdUntil; });
    std::optional<QByteArray> content = m_anyAsset;
    // Content scripted for this name wins over the content for any name.
    if (m_assets.contains(name))
        content = m_assets.value(name);
    if (!met || !content)
        return kFailed;
    return ok(withFile("asset", "base64", *content));
}

} // namespace lumeno::test
