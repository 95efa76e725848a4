#pragma once
// The header a load balancer in front of the server (HAProxy's send-proxy / send-proxy-v2)
// writes at the start of each connection it opens to the server: the address of the player it
// forwards. Both forms are read: the text line ("PROXY TCP4 <src> <dst> <sport> <dport>\r\n",
// at most 107 bytes) and the binary header (a 12-byte signature, version and command, family,
// length, then the addresses and optional extensions, which are skipped).
//
// It is read only from a connection whose own address is one of the proxies the operator
// trusts (ProxyTrust); a connection from anywhere else that starts with it is refused, since
// the address it names would be believed otherwise.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QStringList>

namespace lumeno::server {

struct ProxyHeader
{
    enum class Status {
        Incomplete, // every byte so far fits a header; wait for more
        Invalid, // not a header, or a damaged one
        Complete,
    };
    Status status = Status::Incomplete;
    // Bytes the header takes at the start of the stream (when complete).
    qsizetype length = 0;
    // The player's address as raw bytes (4 for IPv4, 16 for IPv6; an IPv4 address mapped into
    // IPv6 comes back as its 4 bytes). Empty when the proxy speaks for itself (its health
    // checks: the binary LOCAL command, "PROXY UNKNOWN", an unspecified or local family): the
    // connection then keeps the proxy's own address.
    QByteArray source;
    quint16 sourcePort = 0;

    // Reads a header from the first `size` bytes of a stream.
    static ProxyHeader parse(const char *data, qsizetype size);
    // True when the stream's first `size` bytes could be the beginning of a header (either
    // signature, or a prefix of one): what a connection from an untrusted address is refused for.
    static bool mayBegin(const char *data, qsizetype size);
    // True when they begin with a whole signature.
    static bool begins(const char *data, qsizetype size);
    // The longest header read; a longer one is refused.
    static constexpr qsizetype kMaxLength = 16 + 1024;
};

// The addresses of the proxies whose headers are believed: single addresses or networks
// ("10.0.0.5", "10.0.1.0/24", "::1"). Empty: no header is read from anyone.
class ProxyTrust
{
public:
    ProxyTrust() = default;
    explicit ProxyTrust(const QStringList &entries);
    // The entries that are neither an address nor a network (for the settings' error).
    static QStringList invalidEntries(const QStringList &entries);

    bool empty() const { return m_networks.isEmpty(); }
    // `address`: raw address bytes as accepted (4 or 16).
    bool trusts(const QByteArray &address) const;

private:
    QList<QPair<QHostAddress, int>> m_networks;
};

} // namespace lumeno::server
