#pragma once
// A scripted game server for the asset store tests: answers the catalogue (failing a chosen
// number of times first), asset downloads by name and the two picture requests by user id, and
// records every request it saw as a short line ("catalogue", "asset Avatar-12.png",
// "hash 12", "bytes 12").

#include "FakeServer.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace lumeno::test {

class AssetServer
{
public:
    AssetServer();

    quint16 port() const { return m_server->port(); }

    // The JSON array sent as the catalogue's "assets".
    void setCatalogue(const QByteArray &assetsArray);
    // The next `count` catalogue requests are answered without a catalogue.
    void failCatalogue(int count);
    void serveAsset(const QString &name, const QByteArray &content);
    // Every asset download is answered with this content, whatever the name.
    void serveAnyAsset(const QByteArray &content);
    void serveHash(int userId, const QByteArray &md5);
    void servePicture(int userId, const QByteArray &bytes);
    // Asset downloads are held until this many are in flight at once (or 2 s passed, when
    // they are answered without content).
    void holdDownloadsUntil(int inFlight);

    QStringList requests() const;
    int count(const QString &request) const;

private:
    QByteArray answer(const QByteArray &body);
    QByteArray answerAsset(const QString &name);

    mutable std::mutex m_mutex;
    std::condition_variable m_inFlightChanged;
    QByteArray m_catalogue = "[]";
    int m_catalogueFailures = 0;
    QMap<QString, QByteArray> m_assets;
    std::optional<QByteArray> m_anyAsset;
    QMap<int, QByteArray> m_hashes;
    QMap<int, QByteArray> m_pictures;
    int m_holdUntil = 0;
    int m_inFlight = 0;
    QStringList m_requests;
    std::unique_ptr<FakeServer> m_server;
};

} // namespace lumeno::test
