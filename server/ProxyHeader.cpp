/*
 * Turns the first bytes of a stream into a header result, and raw peer addresses into a yes or no
 * on whether their headers are believed. The first byte picks the text or the binary parser, and
 * each keeps no state: the caller passes the whole stream start again as more arrives, until the
 * result stops being incomplete. Malformed input is refused as early as the bytes show it.
 * Addresses from both forms, and peer addresses, go through one normalising step, so an IPv4
 * address has a single raw form.
 */
#include "ProxyHeader.h"

#include <arpa/inet.h>

#include <cstring>

namespace lumeno::server {

namespace {

constexpr char kSignature[12] = { '\r', '\n', '\r', '\n', '\0', '\r', '\n', 'Q', 'U', 'I', 'T', '\n' };
constexpr char kTextStart[6] = { 'P', 'R', 'O', 'X', 'Y', ' ' };
constexpr qsizetype kTextMax = 107; // the longest text line, its CR LF included
constexpr qsizetype kBinaryHead = 16;

// Only the shorter of the two lengths is compared, so a partial signature matches as well: "PRO"
// starts like "PROXY ". With size 0 nothing is compared and the answer is true.
bool startsLike(const char *data, qsizetype size, const char *pattern, qsizetype patternSize)
{
    return std::memcmp(data, pattern, size_t(qMin(size, patternSize))) == 0;
}

// 16 raw bytes of an IPv4 address mapped into IPv6 come back as the 4 bytes of IPv4.
QByteArray plainAddress(const unsigned char *raw, int bytes)
{
    static constexpr unsigned char kMapped[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff };
    if (bytes == 16 && std::memcmp(raw, kMapped, sizeof kMapped) == 0)
        return QByteArray(reinterpret_cast<const char *>(raw + 12), 4);
    return QByteArray(reinterpret_cast<const char *>(raw), bytes);
}

ProxyHeader invalid()
{
    ProxyHeader h;
    h.status = ProxyHeader::Status::Invalid;
    return h;
}

// The default empty source is what tells the caller to keep the proxy's own address.
ProxyHeader complete(qsizetype length, QByteArray source = {}, quint16 port = 0)
{
    ProxyHeader h;
    h.status = ProxyHeader::Status::Complete;
    h.length = length;
    h.source = std::move(source);
    h.sourcePort = port;
    return h;
}

// A port of the text form: 1 to 5 digits, no leading zero, at most 65535.
bool readPort(const QByteArray &text, quint16 *port)
{
    if (text.isEmpty() || text.size() > 5 || (text.size() > 1 && text[0] == '0'))
        return false;
    // Five digits give at most 99999, so the sum cannot overflow an int before the range check
    // below.
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v > 65535)
        return false;
    *port = quint16(v);
    return true;
}

// Writes the output only on success. The result can be 4 bytes even for AF_INET6, when the text
// names a mapped IPv4 address.
bool readAddress(const QByteArray &text, int family, QByteArray *raw)
{
    unsigned char bytes[16];
    if (::inet_pton(family, text.constData(), bytes) != 1)
        return false;
    *raw = plainAddress(bytes, family == AF_INET ? 4 : 16);
    return true;
}

ProxyHeader parseText(const char *data, qsizetype size)
{
    const qsizetype window = qMin(size, kTextMax);
    qsizetype end = -1;
    for (qsizetype i = 0; i < window; ++i) {
        if (data[i] == '\n')
            return invalid(); // a line feed without its carriage return
        if (data[i] == '\r') {
            // The last index a carriage return may have is 105, which puts its line feed at 106,
            // the 107th byte.
            if (i + 2 > kTextMax)
                return invalid(); // its line feed would be past the longest line
            if (i + 1 >= size)
                return {};
            if (data[i + 1] != '\n')
                return invalid();
            end = i;
            break;
        }
    }
    // No line end yet: more bytes may bring one until the whole window has been used up.
    if (end < 0)
        return size >= kTextMax ? invalid() : ProxyHeader {};
    // Two spaces in a row yield an empty field, which makes the count differ from six and refuses
    // the line.
    const QList<QByteArray> fields = QByteArray(data, end).split(' ');
    const qsizetype length = end + 2;
    if (fields.size() >= 2 && fields[1] == "UNKNOWN")
        return complete(length); // whatever follows is to be ignored
    if (fields.size() != 6 || (fields[1] != "TCP4" && fields[1] != "TCP6"))
        return invalid();
    const int family = fields[1] == "TCP4" ? AF_INET : AF_INET6;
    QByteArray source, destination;
    quint16 sourcePort = 0, destinationPort = 0;
    // The destination is checked but not kept, so a line with a damaged destination is refused as
    // a whole.
    if (!readAddress(fields[2], family, &source) || !readAddress(fields[3], family, &destination)
        || !readPort(fields[4], &sourcePort) || !readPort(fields[5], &destinationPort))
        return invalid();
    return complete(length, source, sourcePort);
}

ProxyHeader parseBinary(const char *data, qsizetype size)
{
    const auto *b = reinterpret_cast<const unsigned char *>(data);
    // The version and family bytes are checked as soon as they arrive, before the rest of the
    // fixed 16-byte head, so a wrong header is refused without waiting for more.
    if (size > 12) {
        const int version = b[12] >> 4, command = b[12] & 0x0f;
        if (version != 2 || command > 1)
            return invalid();
    }
    if (size > 13) {
        const int family = b[13] >> 4, transport = b[13] & 0x0f;
        if (family > 3 || transport > 2)
            return invalid();
    }
    if (size < kBinaryHead)
        return {};
    // The body length is big-endian: bytes 0x00 0x0c give 12, a header of 28 bytes in all.
    const qsizetype body = (qsizetype(b[14]) << 8) | b[15];
    const qsizetype length = kBinaryHead + body;
    // Checked before waiting for the body, so the caller never has to buffer more than kMaxLength
    // for a header.
    if (length > ProxyHeader::kMaxLength)
        return invalid();
    if (size < length)
        return {};
    // Tested ahead of the family and transport, so whatever address block a LOCAL header carries
    // is skipped through its length.
    const bool local = (b[12] & 0x0f) == 0;
    if (local)
        return complete(length); // the proxy's own connection (a health check)
    const int family = b[13] >> 4, transport = b[13] & 0x0f;
    if (family == 0)
        return complete(length);
    if (transport != 1)
        return invalid(); // only streams are forwarded here
    // Each case below needs the body to hold its whole address block: 12 is 4 + 4 + 2 + 2, 36 is
    // 16 + 16 + 2 + 2. A longer body is accepted, and its extra bytes are covered by the length.
    const unsigned char *block = b + kBinaryHead;
    switch (family) {
    case 1: // IPv4: source, destination, source port, destination port
        if (body < 12)
            return invalid();
        return complete(length, plainAddress(block, 4), quint16((block[8] << 8) | block[9]));
    case 2: // IPv6
        if (body < 36)
            return invalid();
        return complete(length, plainAddress(block, 16), quint16((block[32] << 8) | block[33]));
    default: // a local socket on the proxy's side: no address to give
        if (body < 216)
            return invalid();
        return complete(length);
    }
}

} // namespace

ProxyHeader ProxyHeader::parse(const char *data, qsizetype size)
{
    if (size <= 0)
        return {};
    // A prefix of the signature passes here and the parser then reports it as incomplete; one
    // differing byte makes it invalid at once.
    if (data[0] == kSignature[0])
        return startsLike(data, size, kSignature, sizeof kSignature) ? parseBinary(data, size) : invalid();
    if (data[0] == kTextStart[0])
        return startsLike(data, size, kTextStart, sizeof kTextStart) ? parseText(data, size) : invalid();
    return invalid();
}

bool ProxyHeader::mayBegin(const char *data, qsizetype size)
{
    return startsLike(data, size, kSignature, sizeof kSignature)
        || startsLike(data, size, kTextStart, sizeof kTextStart);
}

bool ProxyHeader::begins(const char *data, qsizetype size)
{
    return (size >= qsizetype(sizeof kSignature) && startsLike(data, size, kSignature, sizeof kSignature))
        || (size >= qsizetype(sizeof kTextStart) && startsLike(data, size, kTextStart, sizeof kTextStart));
}

// Stores single addresses as networks with a full prefix, so that lookups have one kind of entry
// to test. Entries that cannot be read are left out without a word; invalidEntries applies the
// same tests to report them.
ProxyTrust::ProxyTrust(const QStringList &entries)
{
    for (const QString &e : entries) {
        const QString entry = e.trimmed();
        if (entry.contains(QLatin1Char('/'))) {
            const auto network = QHostAddress::parseSubnet(entry);
            if (!network.first.isNull())
                m_networks.append(network);
            continue;
        }
        QHostAddress a;
        if (a.setAddress(entry))
            m_networks.append({ a, a.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128 });
    }
}

QStringList ProxyTrust::invalidEntries(const QStringList &entries)
{
    QStringList out;
    for (const QString &e : entries) {
        const QString entry = e.trimmed();
        const bool ok = entry.contains(QLatin1Char('/')) ? !QHostAddress::parseSubnet(entry).first.isNull()
                                                         : QHostAddress().setAddress(entry);
        if (!ok)
            out.append(e);
    }
    return out;
}

bool ProxyTrust::trusts(const QByteArray &address) const
{
    if (m_networks.isEmpty())
        return false;
    // A server listening on IPv6 sees IPv4 peers mapped into it.
    const QByteArray plain = address.size() == 16
        ? plainAddress(reinterpret_cast<const unsigned char *>(address.constData()), 16)
        : address;
    const auto *p = reinterpret_cast<const unsigned char *>(plain.constData());
    QHostAddress a;
    if (plain.size() == 4)
        a.setAddress(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]));
    else if (plain.size() == 16)
        a.setAddress(reinterpret_cast<const quint8 *>(p));
    else
        return false;
    for (const auto &network : m_networks)
        if (a.isInSubnet(network))
            return true;
    return false;
}

} // namespace lumeno::server
