// The asset store against a scripted server: which files the catalogue synchronisation fetches,
// how they are named and stored, the retry until a catalogue arrives, names from the server
// that could leave the assets directory, and the avatar check with its listener.

#include "AssetServer.h"
#include "NetTestSupport.h"

#include "net/NetThreads.h"
#include "net/TransportDriver.h"
#include "startup/AssetsManager.h"
#include "startup/SharedData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using namespace lumeno;
using namespace lumeno::test;

using Files = QMap<QString, QByteArray>;

namespace {

// Gives the raw 16-byte digest, not hex text. entry() turns it into base64 for the catalogue,
// while the avatar rows hand the same raw bytes to the server as its hash.
QByteArray md5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// Builds one catalogue record. The expected file name joins the fields as type-name.format, so
// "Avatar", "12", "png" stands for Avatar-12.png.
QJsonObject entry(
    const QString &type, const QString &name, const QString &format, const QByteArray &digest = {})
{
    QJsonObject e { { "type", type }, { "name", name }, { "format", format } };
    // An empty digest leaves the key out altogether instead of sending an empty string; the "no
    // md5" rows depend on the key being absent.
    if (!digest.isEmpty())
        e.insert("md5", QString::fromLatin1(digest.toBase64()));
    return e;
}

QByteArray catalogue(const QJsonArray &entries)
{
    return QJsonDocument(entries).toJson(QJsonDocument::Compact);
}

// Lets the request and file workers finish and their continuations run on the main thread,
// without advancing frame time.
void settle()
{
    // Running out of time is not reported here: the function just returns after five seconds, and
    // the caller's own comparisons have to notice unfinished work.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        // Network requests and file work use different pools, so both must be idle. One idle pool
        // proves little, as a finished download may be about to start a file write in the other.
        if (net::blockingPool().activeThreadCount() == 0
            && QThreadPool::globalInstance()->activeThreadCount() == 0) {
            // A worker can post its continuation just before its pool falls idle. Two passes run
            // that continuation and what it queues in turn; if this started new work, the second
            // count is not zero and the outer loop goes on.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            if (net::blockingPool().activeThreadCount() == 0
                && QThreadPool::globalInstance()->activeThreadCount() == 0)
                return;
        }
        QThread::msleep(1);
    }
}

// Both parameters are taken by value so that the coroutine frame owns them. The slot then outlives
// a test that returns early, and a late result is still written to valid memory.
template <class T> QCoro::Task<> storeResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    *out = co_await std::move(task);
}

// Starts a task and keeps its result slot; the frame clock is left to the test.
template <class T> std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task)
{
    // The slot stays empty until the task ends, which is how callers tell pending from finished.
    // The task returned by storeResult() is dropped on purpose: QCoro runs a coroutine eagerly,
    // and destroying its Task object does not cancel it.
    auto out = std::make_shared<std::optional<T>>();
    storeResult(std::move(task), out);
    return out;
}

// Awaits a task that needs no frame-clock time.
template <class T> T finish(QCoro::Task<T> task)
{
    auto out = start(std::move(task));
    // QVERIFY leaves its function with a plain return, which a function returning T cannot
    // contain, so it sits in a lambda. After a timeout the failure is recorded, but execution goes
    // on below with a default T.
    [&] { QVERIFY(stepFramesUntil([&] { return out->has_value(); })); }();
    // The first star reaches the optional slot and the second its value. When T is itself
    // optional, as with GetAsset(), the outer level says "finished" and the inner one "found".
    return out->has_value() ? **out : T {};
}

// Every file below root, by relative path.
Files filesBelow(const QString &root)
{
    Files files;
    // Hidden and system entries are included so that a leftover temporary file shows up in
    // comparisons. Directories are not listed, so an empty Assets directory counts as nothing.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return files;
}

// Creates missing parent directories first. A failed QVERIFY here leaves only this helper: the
// test is marked as failed, but its caller runs on.
void putFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so every row has its own server and
// directory. The environment, the timings and the data path are process-wide, which is why init()
// sets them again each time.
class TestAssetsManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<AssetServer> m_server;
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_data;

private slots:
    void initTestCase() { installTestEnvironment(); }

    void init()
    {
        useShortTimings();
        Timings::current().failedExchangeWaitMs = 0;
        TransportDriver::resetLinkState();
        m_server = std::make_unique<AssetServer>();
        // Resetting comes before the fields are filled, since the assignment would wipe them, and
        // after the server is built, since its port is needed below.
        environment() = NetEnvironment {};
        environment().debug = true;
        environment().serverPort = m_server->port();
        environment().serverLink = QStringLiteral("http://127.0.0.1:%1/v1/").arg(FakeServer::closedPort());
        // The data directory sits one level down, so anything written beside it is seen too.
        m_root = std::make_unique<QTemporaryDir>();
        m_data = m_root->filePath("data");
        QVERIFY(QDir().mkpath(m_data));
        SharedData::ApplicationPersistentDataPath = m_data;
    }

    void cleanup()
    {
        // Work still running may need the server and the data path, so it is waited for before
        // either is taken away.
        settle();
        m_server.reset();
        SharedData::ApplicationPersistentDataPath.clear();
    }

    // Keys in "cached" and "served" are bare file names, while "filesAfter" is relative to the
    // data directory and so carries the Assets/ prefix. "requested" leaves out the catalogue
    // request and must be listed in sorted order.
    void synchronisation_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<Files>("cached");
        QTest::addColumn<Files>("served");
        QTest::addColumn<QStringList>("requested");
        QTest::addColumn<Files>("filesAfter");
        QTest::addColumn<bool>("result");

        // The escape ends at P, which is no hex digit, so the first byte is 0x89. That byte alone
        // is not valid UTF-8, so a detour through text would change the contents and fail the
        // comparison.
        const QByteArray png = "\x89PNG fresh";
        const QByteArray old = "\x89PNG old";

        QTest::newRow("stored and requested as Avatar-12.png")
            << catalogue({ entry("Avatar", "12", "png", md5(png)) }) << Files {}
            << Files { { "Avatar-12.png", png } } << QStringList { "asset Avatar-12.png" }
            << Files { { "Assets/Avatar-12.png", png } } << true;
        QTest::newRow("digest matches: no request")
            << catalogue({ entry("Avatar", "12", "png", md5(png)) }) << Files { { "Avatar-12.png", png } }
            << Files { { "Avatar-12.png", png } } << QStringList {}
            << Files { { "Assets/Avatar-12.png", png } } << true;
        QTest::newRow("digest differs: replaced")
            << catalogue({ entry("Avatar", "12", "png", md5(png)) }) << Files { { "Avatar-12.png", old } }
            << Files { { "Avatar-12.png", png } } << QStringList { "asset Avatar-12.png" }
            << Files { { "Assets/Avatar-12.png", png } } << true;
        // The server holds different bytes from the cached file, so finding the old ones
        // afterwards shows that nothing was replaced.
        QTest::newRow("no md5 and a file: kept")
            << catalogue({ entry("Avatar", "12", "png") }) << Files { { "Avatar-12.png", old } }
            << Files { { "Avatar-12.png", png } } << QStringList {}
            << Files { { "Assets/Avatar-12.png", old } } << true;
        QTest::newRow("no md5 and no file: fetched")
            << catalogue({ entry("Avatar", "12", "png") }) << Files {} << Files { { "Avatar-12.png", png } }
            << QStringList { "asset Avatar-12.png" } << Files { { "Assets/Avatar-12.png", png } } << true;
        // The server would deliver this file if asked, so a wrong request would show both in the
        // request list and on disk.
        QTest::newRow("String entries are not files")
            << catalogue({ entry("Text", "rules", "String") }) << Files {}
            << Files { { "Text-rules.String", png } } << QStringList {} << Files {} << true;
        QTest::newRow("empty catalogue")
            << catalogue({}) << Files {} << Files {} << QStringList {} << Files {} << true;
        // Avatar-2.png is not served, so its request fails between two that succeed. The outer two
        // have different contents, which would expose bytes stored under the wrong name.
        QTest::newRow("a failed download makes it false, the others are stored")
            << catalogue(
                   { entry("Avatar", "1", "png"), entry("Avatar", "2", "png"), entry("Avatar", "3", "png") })
            << Files {} << Files { { "Avatar-1.png", png }, { "Avatar-3.png", old } }
            << QStringList { "asset Avatar-1.png", "asset Avatar-2.png", "asset Avatar-3.png" }
            << Files { { "Assets/Avatar-1.png", png }, { "Assets/Avatar-3.png", old } } << false;
    }

    void synchronisation()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(Files, cached);
        QFETCH(Files, served);
        QFETCH(QStringList, requested);
        QFETCH(Files, filesAfter);
        QFETCH(bool, result);

        for (auto it = cached.cbegin(); it != cached.cend(); ++it)
            putFile(m_data + "/Assets/" + it.key(), it.value());
        for (auto it = served.cbegin(); it != served.cend(); ++it)
            m_server->serveAsset(it.key(), it.value());
        m_server->setCatalogue(catalogue);

        QCOMPARE(finish(AssetsManager::SynchronizeAssets()), result);
        QStringList seen = m_server->requests();
        QCOMPARE(seen.takeFirst(), QStringLiteral("catalogue"));
        // The catalogue has to come first, but the downloads overlap and may arrive in any order,
        // so only the remainder is sorted before comparing.
        seen.sort();
        QCOMPARE(seen, requested);
        QCOMPARE(filesBelow(m_data), filesAfter);
    }

    void catalogueRetriedOnTheFrameClock()
    {
        m_server->failCatalogue(2);
        m_server->setCatalogue(catalogue({ entry("Avatar", "12", "png") }));
        m_server->serveAsset("Avatar-12.png", "png");
        // The steps below are worked out for a wait of 1000 ms. A changed timing stops the test
        // here instead of at a puzzling request count.
        QCOMPARE(Timings::current().assetCatalogueRetryMs, 1000);

        auto result = start(AssetsManager::SynchronizeAssets());
        settle();
        QCOMPARE(m_server->count("catalogue"), 1);
        // After 0.9 s the wait is not over and the count stays at 1. Another 0.11 s makes 1.01 s
        // and brings the second request, which fails too; a further full second brings the third,
        // which succeeds. Each step is followed by settle() so that the request has arrived before
        // it is counted.
        FrameClock::instance().step(0.9);
        settle();
        QCOMPARE(m_server->count("catalogue"), 1);
        FrameClock::instance().step(0.11);
        settle();
        QCOMPARE(m_server->count("catalogue"), 2);
        QVERIFY(!result->has_value());
        FrameClock::instance().step(1.0);
        settle();
        QCOMPARE(m_server->count("catalogue"), 3);
        QCOMPARE(m_server->count("asset Avatar-12.png"), 1);
        QVERIFY(result->has_value());
        QCOMPARE(**result, true);
    }

    void downloadsRunSideBySide()
    {
        m_server->setCatalogue(catalogue({ entry("Avatar", "1", "png"), entry("Avatar", "2", "png") }));
        m_server->serveAnyAsset("png");
        // The count matches the two catalogue entries, so both downloads have to be open at the
        // same time for the synchronisation to finish.
        m_server->holdDownloadsUntil(2);
        QCOMPARE(finish(AssetsManager::SynchronizeAssets()), true);
    }

    void unsafeNamesRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");

        // An absolute type would make the whole name absolute, so that row points into the
        // temporary directory: a regression there must not leave files on the machine.
        const QString absolute = QDir::tempPath() + "/lumeno-assets-absolute";
        // The length is passed explicitly so that the zero character survives; without it the
        // string would end at "x", a harmless name.
        const QStringList bad { "../x", "/etc/passwd", "a/b", "a\\b", QString::fromUtf8("x\0y", 3), "..", "",
            absolute };
        for (const QString field : { "type", "name", "format" }) {
            for (const QString &value : bad) {
                // In the other two fields this value stays inside a relative name, such as
                // Avatar-/etc/passwd.png, so only the type row is left out: 3 fields times 8
                // values, less one, gives 23 rows.
                if (field == "type" && value == "/etc/passwd")
                    continue;
                // The row name passes through a C string, which a zero character would cut short,
                // so it is spelled out as a backslash and 0.
                QTest::addRow("%s %s", qPrintable(field), qPrintable(QString(value).replace(QChar(0), "\\0")))
                    << field << value;
            }
        }
    }

    void unsafeNamesRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);

        // Starts from a valid entry and overwrites one field, so a refusal can only be due to that
        // field. The valid Avatar-8 entry after it shows that a refused one does not stop the
        // rest.
        QJsonObject bad = entry("Avatar", "7", "png");
        bad.insert(field, value);
        m_server->setCatalogue(catalogue({ bad, entry("Avatar", "8", "png") }));
        m_server->serveAnyAsset("served");
        // This is where "../x" leads from the Assets directory. The file exists so that GetAsset()
        // at the end would return its contents if it followed that path.
        putFile(m_data + "/x", "outside the assets directory");

        const bool result = finish(AssetsManager::SynchronizeAssets());
        // Removal comes before any check, because a failing check returns at once and would leave
        // the file behind. Only the row with the absolute path as type can produce this name.
        const bool escaped = QFile::remove(QDir::tempPath() + "/lumeno-assets-absolute-7.png");
        QVERIFY(!escaped);
        QCOMPARE(result, true);
        QCOMPARE(m_server->requests(), (QStringList { "catalogue", "asset Avatar-8.png" }));
        // Compares from the temporary root, one level above the data directory, so a file that
        // climbed out of it is seen as well.
        QCOMPARE(filesBelow(m_root->path()),
            (Files {
                { "data/x", "outside the assets directory" }, { "data/Assets/Avatar-8.png", "served" } }));

        QCOMPARE(finish(AssetsManager::GetAsset(value)), std::optional<QByteArray> {});
    }

    void getAsset()
    {
        putFile(m_data + "/Assets/Avatar-12.png", "png");
        QCOMPARE(finish(AssetsManager::GetAsset("Avatar-12.png")), std::optional<QByteArray>("png"));
        QCOMPARE(finish(AssetsManager::GetAsset("Avatar-13.png")), std::optional<QByteArray> {});
    }

    // An empty optional for the hash or the picture means the server is given none. "cached" is
    // only passed as an argument and never written to disk, and "listenerCalled" also stands for
    // the expected return value and for whether a file is stored.
    void avatarCheck_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("cached");
        QTest::addColumn<std::optional<QByteArray>>("serverHash");
        QTest::addColumn<std::optional<QByteArray>>("serverPicture");
        QTest::addColumn<QStringList>("requested");
        QTest::addColumn<bool>("listenerCalled");

        using Bytes = std::optional<QByteArray>;
        const QByteArray pic = "jpeg new";
        const QByteArray old = "jpeg old";

        QTest::newRow("no cached picture: download without a digest request")
            << Bytes {} << Bytes { md5(pic) } << Bytes { pic } << QStringList { "bytes 12" } << true;
        QTest::newRow("same digest: no download")
            << Bytes { pic } << Bytes { md5(pic) } << Bytes { pic } << QStringList { "hash 12" } << false;
        QTest::newRow("different digest: downloaded") << Bytes { old } << Bytes { md5(pic) } << Bytes { pic }
                                                      << QStringList { "hash 12", "bytes 12" } << true;
        // The picture itself is available, so a download tried in spite of the missing digest
        // would succeed and call the listener.
        QTest::newRow("no digest back: the cached picture stays")
            << Bytes { old } << Bytes {} << Bytes { pic } << QStringList { "hash 12" } << false;
        QTest::newRow("picture request fails: no listener") << Bytes { old } << Bytes { md5(pic) } << Bytes {}
                                                            << QStringList { "hash 12", "bytes 12" } << false;
        QTest::newRow("no cached picture and none on the server")
            << Bytes {} << Bytes {} << Bytes {} << QStringList { "bytes 12" } << false;
    }

    void avatarCheck()
    {
        QFETCH(std::optional<QByteArray>, cached);
        QFETCH(std::optional<QByteArray>, serverHash);
        QFETCH(std::optional<QByteArray>, serverPicture);
        QFETCH(QStringList, requested);
        QFETCH(bool, listenerCalled);

        if (serverHash)
            m_server->serveHash(12, *serverHash);
        if (serverPicture)
            m_server->servePicture(12, *serverPicture);

        int calls = 0;
        bool onMainThread = false;
        const bool called = finish(AssetsManager::CheckAvatarHash(
            [&] {
                ++calls;
                onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            },
            12, cached));

        QCOMPARE(m_server->requests(), requested);
        QCOMPARE(called, listenerCalled);
        QCOMPARE(calls, listenerCalled ? 1 : 0);
        // The flag starts as false and is set only inside the listener, so this one comparison
        // covers both cases: called on the main thread, or not called at all.
        QCOMPARE(onMainThread, listenerCalled);
        // The picture is dereferenced only in rows that expect the listener, and those all provide
        // one. In the others the disk stays empty, even where the caller keeps its old picture.
        const Files expected = listenerCalled ? Files { { "Avatars/12.jpg", *serverPicture } } : Files {};
        QCOMPARE(filesBelow(m_data), expected);
        const std::optional<QByteArray> stored = listenerCalled ? serverPicture : std::nullopt;
        QCOMPARE(finish(AssetsManager::GetAvatar(12)), stored);
    }

    void listenerSkippedWhenItsPageIsGone()
    {
        m_server->servePicture(12, "jpeg");
        auto page = std::make_unique<QObject>();
        bool called = false;
        auto result
            = start(AssetsManager::CheckAvatarHash([&] { called = true; }, 12, std::nullopt, page.get()));
        // No events are processed between the start and this line, so the page is gone before the
        // awaited download can be delivered. The picture must still be stored; only the listener
        // is dropped.
        page.reset();
        QVERIFY(stepFramesUntil([&] { return result->has_value(); }));
        QVERIFY(!called);
        QCOMPARE(finish(AssetsManager::GetAvatar(12)), std::optional<QByteArray>("jpeg"));
    }

    void twoChecksForOneUserLeaveOneWholeFile()
    {
        // 4 << 20 is 4,194,304 bytes, large enough to give two concurrent writes to the same file
        // a real chance to overlap.
        const QByteArray picture(4 << 20, 'j');
        m_server->servePicture(12, picture);
        int calls = 0;
        auto first = start(AssetsManager::CheckAvatarHash([&] { ++calls; }, 12, std::nullopt));
        auto second = start(AssetsManager::CheckAvatarHash([&] { ++calls; }, 12, std::nullopt));
        QVERIFY(stepFramesUntil([&] { return first->has_value() && second->has_value(); }));
        QCOMPARE(calls, 2);
        const Files files = filesBelow(m_data);
        // An extra temporary file would appear as a second key. A mismatch also returns here, so
        // first() below is never called on an empty map.
        QCOMPARE(files.keys(), QStringList { "Avatars/12.jpg" });
        QVERIFY(files.first() == picture);
    }

    void nothingTouchedWithoutADataDirectory()
    {
        SharedData::ApplicationPersistentDataPath.clear();
        m_server->servePicture(12, "jpeg");
        m_server->setCatalogue(catalogue({ entry("Avatar", "12", "png") }));
        // Must return false straight away instead of entering the catalogue retry. The server has
        // both the catalogue and the picture ready, so the empty request list shows that the
        // missing path was noticed before any traffic.
        QCOMPARE(finish(AssetsManager::SynchronizeAssets()), false);
        QCOMPARE(finish(AssetsManager::DownloadAvatar(12)), false);
        QCOMPARE(m_server->requests(), QStringList {});
    }
};

// Supplies a main() with a QCoreApplication, which gives the event loop the coroutines need
// without requiring a display.
QTEST_GUILESS_MAIN(TestAssetsManager)
#include "tst_assetsmanager.moc"
