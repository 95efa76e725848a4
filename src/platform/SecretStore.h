#pragma once
// Protected storage for the application's secrets (the key of the credential file). Where a
// keychain service runs on the session bus the secrets live there (QtKeychain); otherwise each
// secret is a file readable by its owner only. The calls block their caller for the short time
// a keychain needs and are made on the main thread.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace lumeno::platform {

class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // The secret, or no value when none is stored or the store cannot be read.
    virtual std::optional<QByteArray> read(const QString &name) = 0;
    virtual bool write(const QString &name, const QByteArray &secret) = 0;
    virtual bool remove(const QString &name) = 0;

    // The keychain when a secret service is reachable, else key files in keyDirectory.
    static std::unique_ptr<SecretStore> createDefault(const QString &service, const QString &keyDirectory);
};

// Secrets as files <directory>/<name>.key: the directory 0700, each file 0600, written atomically.
class KeyFileSecretStore : public SecretStore
{
public:
    explicit KeyFileSecretStore(QString directory)
        : m_directory(std::move(directory))
    {
    }
    std::optional<QByteArray> read(const QString &name) override;
    bool write(const QString &name, const QByteArray &secret) override;
    bool remove(const QString &name) override;

private:
    QString pathOf(const QString &name) const;
    QString m_directory;
};

// Secrets in the platform keychain (Secret Service or KWallet) through QtKeychain.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service)
        : m_service(std::move(service))
    {
    }
    std::optional<QByteArray> read(const QString &name) override;
    bool write(const QString &name, const QByteArray &secret) override;
    bool remove(const QString &name) override;

    // Whether a keychain service is registered on the session bus.
    static bool serviceAvailable();

private:
    QString m_service;
};

// Secrets in memory, with a count of the calls, for tests.
class MemorySecretStore : public SecretStore
{
public:
    std::optional<QByteArray> read(const QString &name) override
    {
        ++reads;
        if (!secrets.contains(name))
            return std::nullopt;
        return secrets.value(name);
    }
    bool write(const QString &name, const QByteArray &secret) override
    {
        ++writes;
        if (failWrites)
            return false;
        secrets.insert(name, secret);
        return true;
    }
    bool remove(const QString &name) override { return secrets.remove(name) > 0; }

    QMap<QString, QByteArray> secrets;
    int reads = 0;
    int writes = 0;
    bool failWrites = false;
};

} // namespace lumeno::platform
