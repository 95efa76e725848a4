// The proxy header reader fed every first part of the same stream, as a connection's reads
// deliver it: a verdict, once given, never changes with more bytes (a header is the same header,
// a refused one stays refused), a header never reaches past what has arrived or past the
// longest allowed, and the address it names is a plain IPv4 or IPv6 address. A stream the
// reader still waits on is always taken for the beginning of a header.

#include "FuzzCheck.h"

#include "ProxyHeader.h"

#include <cstdint>
#include <cstring>

using lumeno::server::ProxyHeader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    const qsizetype whole = qsizetype(size);
    const ProxyHeader final = ProxyHeader::parse(bytes, whole);
    if (final.status == ProxyHeader::Status::Complete) {
        FUZZ_CHECK(final.length > 0 && final.length <= whole, "a header past the bytes read");
        FUZZ_CHECK(final.length <= ProxyHeader::kMaxLength, "a header past the longest allowed");
        FUZZ_CHECK(final.source.isEmpty() || final.source.size() == 4 || final.source.size() == 16,
            "an address that is neither IPv4 nor IPv6");
        static constexpr unsigned char kMapped[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff };
        FUZZ_CHECK(final.source.size() != 16 || std::memcmp(final.source.constData(), kMapped, 12) != 0,
            "an IPv4 address left mapped into IPv6");
        FUZZ_CHECK(ProxyHeader::begins(bytes, final.length), "a header without its signature");
    }
    // Every first part, in order: waiting, then the final verdict from the moment it is given.
    const qsizetype last = qMin(whole, ProxyHeader::kMaxLength + 1);
    bool decided = false;
    for (qsizetype cut = 1; cut <= last; ++cut) {
        const ProxyHeader h = ProxyHeader::parse(bytes, cut);
        if (h.status == ProxyHeader::Status::Incomplete) {
            FUZZ_CHECK(!decided, "a verdict taken back by more bytes");
            FUZZ_CHECK(ProxyHeader::mayBegin(bytes, cut), "waiting on bytes that begin no header");
            continue;
        }
        decided = true;
        FUZZ_CHECK(h.status == final.status, "a verdict changed by more bytes");
        if (h.status == ProxyHeader::Status::Complete)
            FUZZ_CHECK(
                h.length == final.length && h.source == final.source && h.sourcePort == final.sourcePort,
                "a header read differently once more bytes arrived");
    }
    return 0;
}
