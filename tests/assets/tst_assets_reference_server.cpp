// The asset store against the reference game server on ephemeral ports: the catalogue it
// serves is brought down whole, every stored file matches its catalogue digest, and a second
// run finds nothing to fetch; a player's picture is fetched once and again only when the
// cached copy differs from the server's.

#include "NetTestSupport.h"
#include "ServerFixture.h"

#include "net/APIs.h"
#include "net/TransportDriver.h"
#include "startup/AssetsManager.h"
#include "startup/SharedData.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QtTest>

using namespace lumeno;
using namespace lumeno::test;

namespace {

// Both parameters are taken by value and so live in the coroutine's frame: the shared slot stays
// valid even if finish has given up waiting and returned.
template <class T> QCoro::Task<> storeResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    *out = co_await std::move(task);
}

template <class T> T finish(QCoro::Task<T> task)
{
    auto out = std::make_shared<std::optional<T>>();
    storeResult(std::move(task), out);
    // QVERIFY leaves its function with a plain return, which would not compile in one that returns
    // T, hence the lambda. A timeout is recorded as a test failure, and finish then returns an
    // empty T, so callers still check what they get.
    [&] { QVERIFY(stepFramesUntil([&] { return out->has_value(); }, 20000)); }();
    return out->has_value() ? **out : T {};
}

} // namespace

class TestAssetsReferenceServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed first: the directory holding its database outlives the
    // server.
    GameServer m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(
            m_server.start(fastOptions(m_dir.filePath("server.db"))), qPrintable(m_server.errorString()));
        installTestEnvironment();
        useShortTimings();
        // Set after useShortTimings, so that the 0 is what stays in force.
        Timings::current().failedExchangeWaitMs = 0;
        TransportDriver::resetLinkState();
        environment() = NetEnvironment {};
        environment().debug = true;
        // The ports are ephemeral and known only after start, so the server has to be running
        // before the environment is filled in.
        environment().serverPort = m_server.port();
        environment().serverLink = QStringLiteral("http://127.0.0.1:%1/v1/").arg(m_server.httpPort());
        SharedData::ApplicationPersistentDataPath = m_dir.filePath("data");
    }

    void catalogueBroughtDownAndKept()
    {
        const List<Asset> catalogue = finish(APIs::getAssetsCatalog());
        QVERIFY(catalogue && !catalogue->isEmpty());

        QCOMPARE(finish(AssetsManager::SynchronizeAssets()), true);
        QMap<QString, QDateTime> written;
        for (const Asset &entry : *catalogue) {
            const QString name = AssetsManager::AssetFileName(entry);
            QVERIFY2(!name.isEmpty(), qPrintable(entry.name));
            const std::optional<QByteArray> bytes = finish(AssetsManager::GetAsset(name));
            QVERIFY2(bytes, qPrintable(name));
            // The digest is compared as raw bytes, not as hex text. An entry without one is
            // checked only for having stored bytes.
            if (!entry.md5.isEmpty())
                QCOMPARE(QCryptographicHash::hash(*bytes, QCryptographicHash::Md5), entry.md5);
            written.insert(name, QFileInfo(m_dir.filePath("data/Assets/" + name)).lastModified());
        }

        // Both runs return true, so the result does not show whether anything was fetched. The
        // modification times do: a file written again by the second run would carry a newer one.
        QCOMPARE(finish(AssetsManager::SynchronizeAssets()), true);
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            QCOMPARE(QFileInfo(m_dir.filePath("data/Assets/" + it.key())).lastModified(), it.value());
    }

    void avatarCheckedAgainstTheServersDigest()
    {
        const std::optional<DataClass> guest
            = exchange(m_server.port(), envelope(Codes::REQUEST_REGISTER_GUEST_USER));
        QVERIFY(guest && guest->account);
        const int id = guest->account->id;

        int calls = 0;
        // Traces the three cases by result and callback count. No cached copy gives true and calls
        // becomes 1; the copy just stored gives false and leaves it at 1; the bytes "stale" differ
        // from the server's picture, give true and make it 2. The stored avatar must be the same
        // at the end as after the first fetch.
        QCOMPARE(finish(AssetsManager::CheckAvatarHash([&] { ++calls; }, id, std::nullopt)), true);
        const std::optional<QByteArray> cached = finish(AssetsManager::GetAvatar(id));
        QVERIFY(cached && !cached->isEmpty());
        QCOMPARE(finish(AssetsManager::CheckAvatarHash([&] { ++calls; }, id, cached)), false);
        QCOMPARE(finish(AssetsManager::CheckAvatarHash([&] { ++calls; }, id, QByteArray("stale"))), true);
        QCOMPARE(calls, 2);
        QCOMPARE(finish(AssetsManager::GetAvatar(id)), cached);
    }

    void cleanupTestCase()
    {
        m_server.stop();
        // The path is static and outlives this object, while QTemporaryDir deletes the directory
        // when it is destroyed.
        SharedData::ApplicationPersistentDataPath.clear();
    }
};

QTEST_GUILESS_MAIN(TestAssetsReferenceServer)
#include "tst_assets_reference_server.moc"
