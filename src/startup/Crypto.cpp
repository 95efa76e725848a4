/*
 * Keeps the login credential on disk as a sealed JSON envelope, with the sealing key held apart in
 * a platform secret store. A save runs from envelope to JSON, fetches or makes the key, seals the
 * text and swaps the new file in by rename; a load runs the other way and rewrites a file found in
 * plain form as a sealed one. Loading answers failure with an empty DataClass, while storing logs
 * and throws CredentialStoreError. The cached key is shared state tied to one store and is dropped
 * when the store changes.
 */
#include "startup/Crypto.h"

#include "net/CredentialSource.h"
#include "platform/SecretStore.h"
#include "protocol/JsonHelper.h"
#include "protocol/Service.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <sodium.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcCredentials, "lumeno.startup.credentials")

namespace lumeno {

namespace {

// A plain file holds a JSON object and so cannot begin with these bytes, which is how
// openFileContent tells the two forms apart.
const QByteArray kMagic = QByteArrayLiteral("LMNC\x01");
const QString kKeyName = QStringLiteral("credential-file-key");
const QString kKeychainService = QStringLiteral("Lumeno");
constexpr std::size_t kKeySize = crypto_secretbox_KEYBYTES;

// Not owned: an installed store must outlive its use here. While null, secretStore builds the
// default one.
platform::SecretStore *g_installedStore = nullptr;
// The file key as last read, and the store it came from.
QByteArray g_key;
// Compared by address only, so whoever swaps the store must also reset this.
const platform::SecretStore *g_keyFrom = nullptr;

QString userDataDirectory()
{
    return QDir(SharedData::ApplicationPersistentDataPath).filePath(QStringLiteral("UserData"));
}

void ensureUserDataDirectory()
{
    const QString dir = userDataDirectory();
    QDir().mkpath(dir);
    // Applied on each call, so a directory that already existed with wider permissions is narrowed
    // to the owner too.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The platform store for the current data directory, made on first use.
platform::SecretStore &secretStore()
{
    if (g_installedStore)
        return *g_installedStore;
    static std::unique_ptr<platform::SecretStore> store;
    static QString storeFor;
    // A changed data directory means another key location, so the store is rebuilt and the key
    // cached from the old one is forgotten.
    if (!store || storeFor != SharedData::ApplicationPersistentDataPath) {
        store = platform::SecretStore::createDefault(kKeychainService,
            QDir(SharedData::ApplicationPersistentDataPath).filePath(QStringLiteral("Keys")));
        storeFor = SharedData::ApplicationPersistentDataPath;
        g_key.clear();
        g_keyFrom = nullptr;
    }
    return *store;
}

// The file key, read from the store once; with create, a missing key is made and stored.
QByteArray fileKey(bool create)
{
    platform::SecretStore &store = secretStore();
    if (g_keyFrom != &store) {
        g_key.clear();
        g_keyFrom = &store;
    }
    if (g_key.size() == static_cast<qsizetype>(kKeySize))
        return g_key;
    // A stored value of any other length counts as missing, because the cipher reads exactly
    // kKeySize bytes.
    if (std::optional<QByteArray> stored = store.read(kKeyName); stored && stored->size() == kKeySize) {
        g_key = *stored;
        return g_key;
    }
    if (!create)
        return {};
    QByteArray key(kKeySize, Qt::Uninitialized);
    randombytes_buf(key.data(), kKeySize);
    // The key is cached only after the store has kept it; otherwise a file could be sealed with a
    // key that is lost when the program ends.
    if (!store.write(kKeyName, key))
        throw CredentialStoreError("cannot keep the credential key");
    g_key = key;
    return g_key;
}

// Output is magic, nonce, then the box, which is the MAC plus the ciphertext. 100 bytes of JSON
// become 5 + 24 + 16 + 100 = 145. The key must be full length, which fileKey(true) ensures by
// returning such a key or throwing.
QByteArray seal(const QByteArray &plain, const QByteArray &key)
{
    QByteArray out = kMagic;
    QByteArray nonce(crypto_secretbox_NONCEBYTES, Qt::Uninitialized);
    // The same key seals every write, so each one needs a fresh nonce; it is stored in the clear
    // because opening needs it.
    randombytes_buf(nonce.data(), crypto_secretbox_NONCEBYTES);
    out.append(nonce);
    QByteArray box(plain.size() + static_cast<qsizetype>(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(box.data()),
        reinterpret_cast<const unsigned char *>(plain.constData()),
        static_cast<unsigned long long>(plain.size()),
        reinterpret_cast<const unsigned char *>(nonce.constData()),
        reinterpret_cast<const unsigned char *>(key.constData()));
    out.append(box);
    return out;
}

// The file's JSON text: opened when sealed, as it stands when plain.
std::optional<QByteArray> openFileContent(const QByteArray &content, bool &wasPlain)
{
    wasPlain = !content.startsWith(kMagic);
    if (wasPlain)
        return content;
    const qsizetype header = kMagic.size() + static_cast<qsizetype>(crypto_secretbox_NONCEBYTES);
    // At least 5 + 24 + 16 = 45 bytes are needed; this also keeps the size of the plain buffer
    // below from going negative.
    if (content.size() < header + static_cast<qsizetype>(crypto_secretbox_MACBYTES))
        return std::nullopt;
    // Never creates a key here: a new one could not open an existing box.
    const QByteArray key = fileKey(false);
    if (key.isEmpty())
        return std::nullopt;
    const QByteArray box = content.mid(header);
    QByteArray plain(box.size() - static_cast<qsizetype>(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
            reinterpret_cast<const unsigned char *>(box.constData()),
            static_cast<unsigned long long>(box.size()),
            reinterpret_cast<const unsigned char *>(content.constData() + kMagic.size()),
            reinterpret_cast<const unsigned char *>(key.constData()))
        != 0)
        return std::nullopt;
    return plain;
}

// New file next to the old one, synced, then renamed over it: a reader sees the old file or
// the new one, never a part.
void writeAtomically(const QString &path, const QByteArray &bytes)
{
    const QString fresh = path + QStringLiteral(".new");
    // Open permissions apply only when a file is created, so a leftover must go first.
    QFile::remove(fresh);
    QFile file(fresh);
    if (!file.open(
            QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw CredentialStoreError("cannot create the credential file");
    // flush moves Qt's buffer to the system before fsync forces it to disk; the other order could
    // sync an incomplete file.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!written) {
        QFile::remove(fresh);
        throw CredentialStoreError("cannot write the credential file");
    }
    if (CredentialWriteObserver *observer = Service<CredentialWriteObserver>::find())
        observer->beforeReplace(fresh);
    // POSIX rename replaces an existing target in one step, whereas QFile::rename refuses to
    // overwrite.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(fresh);
        throw CredentialStoreError("cannot replace the credential file");
    }
}

std::optional<DataClass> readStored(bool &wasPlain)
{
    // sodium_init returns 1 when already initialised, so only a negative result is a failure.
    if (sodium_init() < 0)
        return std::nullopt;
    QFile file(Crypto::CredentialFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCredentials, "cannot read the credential file");
        return std::nullopt;
    }
    const std::optional<QByteArray> text = openFileContent(file.readAll(), wasPlain);
    if (!text) {
        qCWarning(lcCredentials, "cannot open the credential file");
        return std::nullopt;
    }
    std::optional<DataClass> stored = JsonHelper::GetObject<DataClass>(QString::fromUtf8(*text));
    if (!stored)
        qCWarning(lcCredentials, "the credential file does not hold an envelope");
    return stored;
}

} // namespace

QString Crypto::CredentialFilePath()
{
    return QDir(userDataDirectory()).filePath(Config::USER_DATA_FILE_NAME);
}

bool Crypto::CredentialFileExists()
{
    return QFile::exists(CredentialFilePath());
}

void Crypto::DeleteCredentialFile()
{
    QFile::remove(CredentialFilePath());
    // An interrupted write can leave a sealed credential under this name. The key stays in the
    // secret store.
    QFile::remove(CredentialFilePath() + QStringLiteral(".new"));
}

DataClass Crypto::LoadCredentials()
{
    ensureUserDataDirectory();
    if (!CredentialFileExists())
        return DataClass {};
    bool wasPlain = false;
    std::optional<DataClass> stored = readStored(wasPlain);
    if (!stored)
        return DataClass {};
    if (wasPlain) {
        try {
            StoreCredentials(*stored);
        } catch (const CredentialStoreError &) {
            // Logged by StoreCredentials; the plain file stays until the next write.
        }
    }
    // Reached only with an envelope that was read, even if resealing it failed; the empty results
    // above skip this call.
    stored->SetData();
    return *stored;
}

void Crypto::StoreCredentials(const DataClass &data)
{
    try {
        if (sodium_init() < 0)
            throw CredentialStoreError("libsodium cannot start");
        ensureUserDataDirectory();
        const std::optional<QByteArray> text = JsonHelper::GetUtf8(data);
        if (!text)
            throw CredentialStoreError("cannot encode the credential");
        // Key and sealing are finished before the write starts, so a failure in either leaves the
        // old file untouched.
        writeAtomically(CredentialFilePath(), seal(*text, fileKey(true)));
    } catch (const CredentialStoreError &e) {
        qCWarning(lcCredentials, "%s", e.what());
        throw;
    }
}

void Crypto::SaveCredential(int userId, const QString &credential)
{
    // Starts from an empty envelope, so the save replaces the whole file rather than merging with
    // what it held.
    DataClass data;
    AccountData &account = data.account.emplace();
    account.id = userId;
    account.credential = credential;
    StoreCredentials(data);
}

CredentialSource &Crypto::credentialSource()
{
    struct Store : CredentialSource
    {
        DataClass loadCredentials() override { return Crypto::LoadCredentials(); }
    };
    static Store store;
    return store;
}

void Crypto::SetSecretStore(platform::SecretStore *store)
{
    g_installedStore = store;
    // A new store may sit at the address of an earlier one, which fileKey's pointer comparison
    // alone would not notice.
    g_key.clear();
    g_keyFrom = nullptr;
}

} // namespace lumeno
