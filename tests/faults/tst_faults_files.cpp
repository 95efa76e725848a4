// Every file the client writes, written by a child process that is killed in the middle of the
// write (a file-size limit whose signal ends it) or that finds the disk full (the same limit with
// the signal ignored, so the write fails). Afterwards the real reader finds the old content
// whole, a failed write is reported to its caller, and the next write succeeds.

#include "platform/Analytics.h"
#include "platform/SecretStore.h"
#include "shell/utilities/Utilities.h"
#include "startup/AssetFiles.h"
#include "startup/Crypto.h"
#include "startup/SharedData.h"
#include "startup/SharedPreferences.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace lumeno;

namespace {

const QString kKeyName = QStringLiteral("credential-file-key");

// The content a write of generation "old" or "new" stores: the new one crosses the child's
// file-size limit, which the old one stays under. A small new content fits in the write buffer
// of a file device, a large one does not.
QByteArray content(const QString &writer, const QString &generation, bool large)
{
    if (generation != QLatin1String("new"))
        return writer == QLatin1String("key file") ? QByteArray(32, 'o')
                                                   : QByteArray("old-") + QByteArray(100, 'o');
    if (writer == QLatin1String("key file"))
        return QByteArray(32, 'n');
    return QByteArray(large ? 48 * 1024 : 6 * 1024, 'n');
}

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

platform::KeyFileSecretStore keys(const QString &dataDir)
{
    return platform::KeyFileSecretStore(QDir(dataDir).filePath(QStringLiteral("Keys")));
}

// Writes one generation with the client's own writer; true when the writer says it stored it.
bool write(const QString &writer, const QString &dataDir, const QByteArray &bytes)
{
    const QDir data(dataDir);
    if (writer == QLatin1String("credential")) {
        try {
            Crypto::SaveCredential(bytes.size(), QString::fromLatin1(bytes));
            return true;
        } catch (const CredentialStoreError &) {
            return false;
        }
    }
    if (writer == QLatin1String("preferences"))
        return SharedPreferences::SetString(QStringLiteral("Bio"), QString::fromLatin1(bytes));
    if (writer == QLatin1String("asset"))
        return AssetFiles::Write(
            data.filePath(QStringLiteral("Assets")), QStringLiteral("ui-logo.png"), bytes);
    if (writer == QLatin1String("avatar"))
        return AssetFiles::Write(data.filePath(QStringLiteral("Avatars")), QStringLiteral("7.jpg"), bytes);
    if (writer == QLatin1String("own picture"))
        return Utilities::WriteFileBytes(
            data.filePath(QStringLiteral("MyProfile")), QStringLiteral("Avatar.jpg"), bytes);
    if (writer == QLatin1String("player picture"))
        return Utilities::WriteFileBytes(
            data.filePath(QStringLiteral("Profiles/Avatars")), QStringLiteral("7.jpg"), bytes);
    if (writer == QLatin1String("key file"))
        return keys(dataDir).write(kKeyName, bytes);
    if (writer == QLatin1String("analytics log")) {
        // The log reports a failure only in its own log; what shows it here is a log that did
        // not grow.
        const QString path = data.filePath(QStringLiteral("analytics.jsonl"));
        const qint64 before = QFileInfo(path).size();
        platform::JsonLinesAnalytics log;
        log.setFile(path);
        log.AddResourceEvent(platform::ResourceEvent { platform::ResourceFlow::Source, QStringLiteral("Coin"),
            1, QStringLiteral("Reward"), QString::fromLatin1(bytes) });
        return QFileInfo(path).size() > before;
    }
    return false;
}

// The item of the log's last event, or "torn" when any line is not a whole event.
std::optional<QByteArray> lastLoggedItem(const QString &path)
{
    const std::optional<QByteArray> log = Utilities::ReadFileBytes(path);
    if (!log)
        return std::nullopt;
    if (!log->endsWith('\n'))
        return QByteArray("torn");
    QByteArray item;
    for (const QByteArray &line : log->chopped(1).split('\n')) {
        const QJsonDocument event = QJsonDocument::fromJson(line);
        if (!event.isObject())
            return QByteArray("torn");
        item = event.object().value(QStringLiteral("itemId")).toString().toLatin1();
    }
    return item;
}

// What the client's reader makes of the file now: the digest of the content, or "none".
QByteArray read(const QString &writer, const QString &dataDir)
{
    const QDir data(dataDir);
    std::optional<QByteArray> bytes;
    if (writer == QLatin1String("credential")) {
        if (!Crypto::CredentialFileExists())
            return "none";
        const DataClass stored = Crypto::LoadCredentials();
        if (!stored.account || stored.account->credential.isEmpty())
            return "none";
        bytes = stored.account->credential.toLatin1();
    } else if (writer == QLatin1String("preferences")) {
        if (SharedPreferences::Contains(QStringLiteral("Bio")))
            bytes = SharedPreferences::GetString(QStringLiteral("Bio")).toLatin1();
    } else if (writer == QLatin1String("asset")) {
        bytes = AssetFiles::Read(data.filePath(QStringLiteral("Assets/ui-logo.png")));
    } else if (writer == QLatin1String("avatar")) {
        bytes = AssetFiles::Read(data.filePath(QStringLiteral("Avatars/7.jpg")));
    } else if (writer == QLatin1String("own picture")) {
        bytes = Utilities::ReadFileBytes(data.filePath(QStringLiteral("MyProfile/Avatar.jpg")));
    } else if (writer == QLatin1String("player picture")) {
        bytes = Utilities::ReadFileBytes(data.filePath(QStringLiteral("Profiles/Avatars/7.jpg")));
    } else if (writer == QLatin1String("key file")) {
        bytes = keys(dataDir).read(kKeyName);
    } else if (writer == QLatin1String("analytics log")) {
        bytes = lastLoggedItem(data.filePath(QStringLiteral("analytics.jsonl")));
        if (bytes == "torn")
            return "torn";
    }
    return bytes ? digest(*bytes) : QByteArray("none");
}

// The child: `--child WRITER DATADIR ACTION SIZE` with ACTION one of old, new, new-killed,
// new-full, read and SIZE small or large. It prints "stored", "failed" or the reader's digest.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString writer = QString::fromLocal8Bit(argv[2]);
    const QString dataDir = QString::fromLocal8Bit(argv[3]);
    const QString action = QString::fromLocal8Bit(argv[4]);
    const bool large = qstrcmp(argv[5], "large") == 0;
    SharedData::ApplicationPersistentDataPath = dataDir;
    platform::KeyFileSecretStore store = keys(dataDir);
    Crypto::SetSecretStore(&store);
    if (action == QLatin1String("read")) {
        std::printf("%s\n", read(writer, dataDir).constData());
        return 0;
    }
    const QByteArray bytes = content(writer, action.startsWith(QLatin1String("new")) ? "new" : "old", large);
    if (action != QLatin1String("old") && action != QLatin1String("new")) {
        // No file may grow past half the new content: the write stops there, killed by SIGXFSZ
        // or, with the signal ignored, failing with EFBIG as on a full disk.
        const rlimit noCore { 0, 0 };
        setrlimit(RLIMIT_CORE, &noCore);
        const rlim_t half = static_cast<rlim_t>(bytes.size() / 2);
        const rlimit limit { half, half };
        if (action == QLatin1String("new-full"))
            std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::printf("%s\n", write(writer, dataDir, bytes) ? "stored" : "failed");
    return 0;
}

struct ChildRun
{
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out;
};

ChildRun child(const QString &writer, const QString &dataDir, const QString &action, bool large)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--child"), writer, dataDir, action,
            large ? QStringLiteral("large") : QStringLiteral("small") });
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
    }
    return ChildRun { p.exitStatus(), p.readAllStandardOutput().trimmed() };
}

const QStringList kWriters = { "credential", "preferences", "asset", "avatar", "own picture",
    "player picture", "key file", "analytics log" };

} // namespace

class TestFaultsFiles : public QObject
{
    Q_OBJECT

private slots:
    void interruptedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("large");
        for (const QString &writer : kWriters) {
            for (const bool large : { false, true }) {
                // A key is always 32 bytes.
                if (large && writer == QLatin1String("key file"))
                    continue;
                for (const char *fault : { "killed", "full" })
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1, %2, %3")
                                       .arg(writer, large ? "large" : "small", QLatin1String(fault))))
                        << writer << QString::fromLatin1(fault) << large;
            }
        }
    }
    void interruptedWriteKeepsTheOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(QString, fault);
        QFETCH(bool, large);
        QTemporaryDir dir;
        const QString data = dir.path();
        const QByteArray oldDigest = digest(content(writer, "old", large));
        const QByteArray newDigest = digest(content(writer, "new", large));

        QCOMPARE(child(writer, data, "old", large).out, QByteArray("stored"));
        QCOMPARE(child(writer, data, "read", large).out, oldDigest);

        const ChildRun interrupted = child(writer, data, "new-" + fault, large);
        // A writer that stops at what fits, in one call, is never killed (the signal comes with
        // the first write past the limit); it must then say that it failed.
        if (fault == QLatin1String("killed") && interrupted.status == QProcess::CrashExit) {
            QCOMPARE(interrupted.out, QByteArray());
        } else {
            QCOMPARE(interrupted.status, QProcess::NormalExit);
            QCOMPARE(interrupted.out, QByteArray("failed"));
        }
        QCOMPARE(child(writer, data, "read", large).out, oldDigest);

        // Whatever the broken write left behind does not stand in the way of the next one.
        QCOMPARE(child(writer, data, "new", large).out, QByteArray("stored"));
        QCOMPARE(child(writer, data, "read", large).out, newDigest);
    }

    // The preferences of a version that kept them in an INI file are taken over, once.
    void earlierPreferencesAreTakenOver()
    {
        QTemporaryDir dir;
        SharedData::ApplicationPersistentDataPath = dir.path();
        {
            QSettings ini(dir.filePath(QStringLiteral("Preferences.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("UserID"), 42);
            ini.setValue(QStringLiteral("Bio"), QStringLiteral("a, b"));
        }
        QCOMPARE(SharedPreferences::GetInt(QStringLiteral("UserID")), 42);
        QCOMPARE(SharedPreferences::GetString(QStringLiteral("Bio")), QStringLiteral("a, b"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Preferences.ini"))));
        QVERIFY(SharedPreferences::SetInt(QStringLiteral("Age"), 30));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Preferences.json"))));
        SharedData::ApplicationPersistentDataPath = QString();
    }
};

int main(int argc, char **argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestFaultsFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_files.moc"
