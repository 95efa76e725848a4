#pragma once
// Password hashing (Argon2id through libsodium) and session credentials: 256-bit random tokens
// of which the store keeps only the SHA-256 digest.

#include <QByteArray>
#include <QString>

namespace lumeno::server {

class Secrets
{
public:
    // Must run once before any other call (thread-safe; repeated calls are harmless).
    static bool init();

    // The encoded Argon2id hash of a password; empty on failure (out of memory). `fast` uses
    // libsodium's minimum limits, for tests.
    static QString hashPassword(const QString &password, bool fast);
    static bool verifyPassword(const QString &hash, const QString &password);

    // A new credential token: 32 random bytes as URL-safe Base64 text.
    static QString newToken();
    // The digest under which a token is stored and looked up.
    static QByteArray tokenDigest(const QString &token);

    static QString newUuid();
    static quint32 randomBelow(quint32 bound);
};

} // namespace lumeno::server
