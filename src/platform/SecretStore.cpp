/*
 * Keeps named secrets either in the desktop keychain or in owner-only files; createDefault picks
 * one at the time of the call. The keychain side sends its reads, writes and removals through
 * runJob, which turns QtKeychain's asynchronous jobs into blocking calls with a bool result. The
 * file side maps a name to a path and replaces whole files. The two stores do not exchange data,
 * so a secret written to one is not found through the other.
 */
#include "platform/SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QThread>

#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecrets, "lumeno.platform.secrets")

namespace lumeno::platform {

namespace {

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Runs a keychain job to its end on a thread of its own, so the caller's event loop does not
// run (and re-enter the program) while the job talks to the session bus.
template <class Job, class Prepare>
bool runJob(const QString &service, const QString &name, Prepare prepare, QByteArray *data = nullptr)
{
    bool ok = false;
    // The lambda captures this frame's locals by reference, which holds only because wait() below
    // keeps the frame alive until the thread has ended.
    QThread *thread = QThread::create([&] {
        Job job(service);
        // The job lives on the thread's stack, so QtKeychain must not delete it when it finishes.
        job.setAutoDelete(false);
        // Without a usable keychain the job fails instead of storing the secret in plain text.
        job.setInsecureFallback(false);
        job.setKey(name);
        prepare(job);
        QEventLoop loop;
        // Connected before start(), so the finish cannot be missed and leave the loop running
        // forever.
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        ok = job.error() == QKeychain::NoError;
        // A missing entry is an ordinary answer and is not logged, though the caller still gets
        // false.
        if (!ok && job.error() != QKeychain::EntryNotFound)
            qCWarning(lcSecrets, "keychain: %s", qUtf8Printable(job.errorString()));
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
            if (ok && data)
                *data = job.binaryData();
        }
    });
    thread->start();
    thread->wait();
    delete thread;
    return ok;
}

} // namespace

std::unique_ptr<SecretStore> SecretStore::createDefault(const QString &service, const QString &keyDirectory)
{
    if (KeychainSecretStore::serviceAvailable())
        return std::make_unique<KeychainSecretStore>(service);
    return std::make_unique<KeyFileSecretStore>(keyDirectory);
}

QString KeyFileSecretStore::pathOf(const QString &name) const
{
    return QDir(m_directory).filePath(name + QStringLiteral(".key"));
}

std::optional<QByteArray> KeyFileSecretStore::read(const QString &name)
{
    QFile file(pathOf(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An existing but empty file gives an empty array, which is not the same as no value.
    return file.readAll();
}

bool KeyFileSecretStore::write(const QString &name, const QByteArray &secret)
{
    if (!QDir().mkpath(m_directory))
        return false;
    // Applied on each write, so a directory that already existed is narrowed too.
    QFile::setPermissions(
        m_directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Flushed before the commit, which does not look at the result of the last buffered
    // write: a short write on a full disk must not replace the key with a cut-off one.
    QSaveFile file(pathOf(name));
    // Permissions are set before the secret's bytes go in. If a step fails, the earlier key file
    // stays, since QSaveFile swaps in the new one only at commit.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly)
        || file.write(secret) != secret.size() || !file.flush() || !file.commit()) {
        qCWarning(lcSecrets, "cannot write the key file %s", qUtf8Printable(pathOf(name)));
        return false;
    }
    return true;
}

bool KeyFileSecretStore::remove(const QString &name)
{
    // Also false when there was no such file.
    return QFile::remove(pathOf(name));
}

std::optional<QByteArray> KeychainSecretStore::read(const QString &name)
{
    QByteArray data;
    if (!runJob<QKeychain::ReadPasswordJob>(
            m_service, name, [](auto &) {}, &data))
        return std::nullopt;
    return data;
}

bool KeychainSecretStore::write(const QString &name, const QByteArray &secret)
{
    return runJob<QKeychain::WritePasswordJob>(
        m_service, name, [&](auto &job) { job.setBinaryData(secret); });
}

bool KeychainSecretStore::remove(const QString &name)
{
    return runJob<QKeychain::DeletePasswordJob>(m_service, name, [](auto &) {});
}

bool KeychainSecretStore::serviceAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    for (const char *service : { "org.freedesktop.secrets", "org.kde.kwalletd5", "org.kde.kwalletd6" }) {
        // Looks at names that have an owner now; a service not yet started counts as absent.
        if (bus.interface()->isServiceRegistered(QString::fromLatin1(service)))
            return true;
    }
    return false;
}

} // namespace lumeno::platform
