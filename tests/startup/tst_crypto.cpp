// The credential store: missing, damaged, plain-text and sealed files, atomic replacement and
// owner-only permissions.

#include "platform/SecretStore.h"
#include "protocol/EnvelopeDefaults.h"
#include "protocol/JsonHelper.h"
#include "startup/Crypto.h"
#include "startup/SharedData.h"
#include "protocol/Service.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace lumeno;

namespace {

// User id 5 matches the account id the tests save under, while language FA and version 10.0 differ
// from the EN and 3.0 in the plain-text file of loadCredentials. A refreshed field can therefore
// be told from one that was merely read back.
EnvelopeDefaults testDefaults()
{
    EnvelopeDefaults d;
    d.userId = 5;
    d.storedUserId = 5;
    d.language = QStringLiteral("FA");
    d.appName = QStringLiteral("LumenoGame2");
    d.market = QStringLiteral("GooglePlay");
    d.appVersion = 10.0f;
    return d;
}

// A file that cannot be opened reads as an empty array, so a missing file causes no failure here.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Creates the parent directory too, because some rows write a file before any SaveCredential has
// run. QVERIFY leaves only this helper: the test is marked as failed, but its body goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The mask drops the file type bits, so a regular file with st_mode 0100600 gives 0600. The struct
// starts zeroed, so a failed stat gives 0, which matches none of the expected modes.
int modeOf(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return static_cast<int>(st.st_mode & 0777);
}

// What LoadCredentials finds on disk; KeyLost is the exception, as the file stays intact and the
// secret store is emptied.
enum class FileState {
    Missing,
    Sealed,
    PlainFromEarlierVersion,
    NotAnEnvelope,
    CorruptSeal,
    Truncated,
    KeyLost
};

} // namespace

// Lets QTest carry the enum in a data column. The macro has to stand at global scope, outside the
// namespace.
Q_DECLARE_METATYPE(FileState)

class TestCrypto : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Owned here so a test can empty it or make its writes fail; Crypto is handed the raw pointer.
    std::unique_ptr<platform::MemorySecretStore> m_secrets;

    struct TestDefaults : EnvelopeDefaultsSource
    {
        EnvelopeDefaults envelopeDefaults() override { return testDefaults(); }
    } m_defaults;

private slots:
    void initTestCase() { Service<EnvelopeDefaultsSource>::install(&m_defaults); }
    void cleanupTestCase() { Service<EnvelopeDefaultsSource>::install(nullptr); }

    // Each test and each data row gets its own directory and key store, so no file or key carries
    // over. Clearing the observer matters after a failed check: the crash test would return before
    // removing its observer, which is a local object.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        SharedData::ApplicationPersistentDataPath = m_dir->path();
        m_secrets = std::make_unique<platform::MemorySecretStore>();
        Crypto::SetSecretStore(m_secrets.get());
        Service<CredentialWriteObserver>::install(nullptr);
    }

    // Detaches the store before the next init() destroys and replaces it, so Crypto is not left
    // with a dangling pointer.
    void cleanup() { Crypto::SetSecretStore(nullptr); }

    void loadCredentials_data()
    {
        QTest::addColumn<FileState>("state");
        QTest::addColumn<QString>("credential"); // empty: treated as no file
        QTest::newRow("no file") << FileState::Missing << QString();
        QTest::newRow("sealed") << FileState::Sealed << QStringLiteral("c-5");
        QTest::newRow("plain text from an earlier version")
            << FileState::PlainFromEarlierVersion << QStringLiteral("c-5");
        QTest::newRow("text that is no envelope") << FileState::NotAnEnvelope << QString();
        QTest::newRow("seal that does not open") << FileState::CorruptSeal << QString();
        QTest::newRow("sealed file cut short") << FileState::Truncated << QString();
        QTest::newRow("key no longer in the store") << FileState::KeyLost << QString();
    }
    void loadCredentials()
    {
        QFETCH(FileState, state);
        QFETCH(QString, credential);
        const QString path = Crypto::CredentialFilePath();
        const QByteArray plain
            = R"({"account":{"id":5,"credential":"c-5"},"language":"EN","appVersion":3.0})";
        switch (state) {
        case FileState::Missing:
            break;
        case FileState::Sealed:
            Crypto::SaveCredential(5, QStringLiteral("c-5"));
            break;
        case FileState::PlainFromEarlierVersion:
            writeBytes(path, plain);
            break;
        case FileState::NotAnEnvelope:
            // The array is never closed, so this is not even valid JSON.
            writeBytes(path, "[1,2");
            break;
        case FileState::CorruptSeal:
            Crypto::SaveCredential(5, QStringLiteral("c-5"));
            // Keeps the first 40 bytes as saved and puts 60 bytes of 0x5a after them: the file
            // begins like a real one, but its tail is not what was sealed.
            writeBytes(path, fileBytes(path).left(40) + QByteArray(60, '\x5a'));
            break;
        case FileState::Truncated:
            Crypto::SaveCredential(5, QStringLiteral("c-5"));
            writeBytes(path, fileBytes(path).left(50));
            break;
        case FileState::KeyLost:
            Crypto::SaveCredential(5, QStringLiteral("c-5"));
            // The store is detached and attached again after the clear, so the load starts from a
            // newly set store that holds no key.
            m_secrets->secrets.clear();
            Crypto::SetSecretStore(nullptr);
            Crypto::SetSecretStore(m_secrets.get());
            break;
        }

        // Damage is not raised as an error: each unusable file has to load as an envelope with an
        // empty credential, just as a missing file does.
        const DataClass loaded = Crypto::LoadCredentials();
        QCOMPARE(loaded.account->credential, credential);
        // Holds in every row, since the saved account and the defaults both carry 5.
        QCOMPARE(loaded.account->id, 5);
        // Only a stored credential gets the refreshed fields; no file means a plain envelope.
        QCOMPARE(loaded.userID, credential.isEmpty() ? 0 : 5);
        if (!credential.isEmpty()) {
            QCOMPARE(loaded.language, QStringLiteral("FA"));
            QCOMPARE(loaded.appVersion, 10.0f);
            // At rest the file never shows the credential, whatever form it was found in.
            QVERIFY(!fileBytes(path).contains("c-5"));
            // Loads once more from the file as the first load left it. For the plain-text row that
            // is the replacement file, so this shows that it can be opened again.
            QCOMPARE(Crypto::LoadCredentials().account->credential, credential);
        }
    }

    // The observer is called with the path of the new file before it takes the old one's place.
    // Throwing from there ends SaveCredential at its most delicate point.
    void crashBeforeTheRenameKeepsTheOldFile()
    {
        Crypto::SaveCredential(5, QStringLiteral("old"));
        // Comparing raw bytes is stricter than comparing credentials: sealing the old one again
        // would also count as a change.
        const QByteArray before = fileBytes(Crypto::CredentialFilePath());
        struct HalfWrite : CredentialWriteObserver
        {
            void beforeReplace(const QString &fresh) override
            {
                // The process dies with the new file half written.
                QFile f(fresh);
                f.open(QIODevice::ReadWrite);
                f.resize(f.size() / 2);
                throw std::runtime_error("crash");
            }
        } halfWrite;
        // Installed only now, so that the first save runs to its end.
        Service<CredentialWriteObserver>::install(&halfWrite);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Crypto::SaveCredential(5, QStringLiteral("new")));
        QCOMPARE(fileBytes(Crypto::CredentialFilePath()), before);
        QCOMPARE(Crypto::LoadCredentials().account->credential, QStringLiteral("old"));

        Service<CredentialWriteObserver>::install(nullptr);
        // Saving again must work whatever the interrupted save left behind, and must leave no .new
        // file.
        Crypto::SaveCredential(5, QStringLiteral("new"));
        QCOMPARE(Crypto::LoadCredentials().account->credential, QStringLiteral("new"));
        QVERIFY(!QFile::exists(Crypto::CredentialFilePath() + ".new"));
    }

    void filesAreForTheOwnerOnly()
    {
        // A store that keeps its keys in files, unlike the one in memory, so the modes of the key
        // file and its directory can be checked as well.
        platform::KeyFileSecretStore keys(m_dir->filePath("Keys"));
        Crypto::SetSecretStore(&keys);
        Crypto::SaveCredential(5, QStringLiteral("c-5"));
        QCOMPARE(modeOf(Crypto::CredentialFilePath()), 0600);
        QCOMPARE(modeOf(QFileInfo(Crypto::CredentialFilePath()).path()), 0700);
        QCOMPARE(modeOf(m_dir->filePath("Keys/credential-file-key.key")), 0600);
        QCOMPARE(modeOf(m_dir->filePath("Keys")), 0700);
        QCOMPARE(Crypto::LoadCredentials().account->credential, QStringLiteral("c-5"));
        // keys is a local object, so Crypto has to let go of it before this function returns.
        Crypto::SetSecretStore(m_secrets.get());
    }

    void writeFailuresAreRaised()
    {
        m_secrets->failWrites = true; // no key can be kept, so nothing is written in the clear
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, Crypto::SaveCredential(5, QStringLiteral("c-5")));
        QVERIFY(!Crypto::CredentialFileExists());
    }
};

QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
