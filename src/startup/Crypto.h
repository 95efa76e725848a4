#pragma once
// The credential store: <data>/UserData/Credentials.TR holds the JSON of one envelope with the
// signed-in user's id and credential. The file is sealed at rest (libsodium secretbox, with a
// key kept in the platform's secret store), written atomically (new file, then rename) and
// readable by its owner only. A plain-text file left by an earlier version is still read and is
// sealed again at once. An unreadable or undecodable file counts as no file. Main thread only.

#include "net/CredentialSource.h"
#include "protocol/DataClass.h"

#include <QString>

#include <stdexcept>

namespace lumeno {

namespace platform {
class SecretStore;
}

class CredentialStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Crypto
{
public:
    // The envelope that credential-form requests start from: the stored one with its standard
    // fields refreshed, or a newly constructed one when no usable file exists.
    static DataClass LoadCredentials();
    // Writes data as the credential file; raises CredentialStoreError (after logging) on failure.
    static void StoreCredentials(const DataClass &data);
    // The credential-saving step after sign-in, registration and a password change.
    static void SaveCredential(int userId, const QString &credential);

    static QString CredentialFilePath();
    static bool CredentialFileExists();
    static void DeleteCredentialFile();

    // This store as the network layer's credential-form requests read it; the app's wiring
    // installs it as Service<CredentialSource>.
    static CredentialSource &credentialSource();
    // The store of the file key (not owned); nullptr returns to the platform's default.
    static void SetSecretStore(platform::SecretStore *store);
};

// Told when a new credential file is complete and synced, before it replaces the old one. Tests
// install one (Service<CredentialWriteObserver>) to stop a write half way; the app has none, as
// nothing there needs telling.
class CredentialWriteObserver
{
public:
    static constexpr const char *kServiceName = "CredentialWriteObserver";
    virtual ~CredentialWriteObserver() = default;
    virtual void beforeReplace(const QString &newFilePath) = 0;
};

} // namespace lumeno
