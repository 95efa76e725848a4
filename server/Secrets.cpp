/*
 * Turns passwords into self-describing hash strings and checks them, and makes random tokens,
 * their digests, UUIDs and bounded random numbers. The class holds no state: what the caller keeps
 * is all there is to verify or look up later.
 */
#include "Secrets.h"

#include <QCryptographicHash>
#include <QUuid>

#include <sodium.h>

namespace lumeno::server {

bool Secrets::init()
{
    return sodium_init() >= 0;
}

QString Secrets::hashPassword(const QString &password, bool fast)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), ops, mem,
            crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool Secrets::verifyPassword(const QString &hash, const QString &password)
{
    if (hash.isEmpty())
        return false;
    const QByteArray encoded = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    // The encoded hash carries its own salt and limits, so hashes made with either setting of
    // `fast` verify here.
    return crypto_pwhash_str_verify(
               encoded.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
        == 0;
}

QString Secrets::newToken()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    const QByteArray raw(reinterpret_cast<const char *>(bytes), sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    // 32 bytes give 43 characters once the trailing '=' is dropped.
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray Secrets::tokenDigest(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

QString Secrets::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

quint32 Secrets::randomBelow(quint32 bound)
{
    // randombytes_uniform() avoids the bias a plain modulo would give; results run from 0 to bound
    // - 1.
    return bound == 0 ? 0 : randombytes_uniform(bound);
}

} // namespace lumeno::server
