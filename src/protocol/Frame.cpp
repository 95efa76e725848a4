/*
 * Converts between a body length and its ten-byte prefix of digit values. encode joins prefix and
 * body into one frame. Both decoders undo encodePrefix and refuse lengths above kMaxBody, but only
 * the strict one rejects bytes that are not digits.
 */
#include "protocol/Frame.h"

namespace lumeno::frame {

std::array<char, kPrefixSize> encodePrefix(std::uint64_t n)
{
    std::array<char, kPrefixSize> prefix{};
    for (int k = 0; k < kPrefixSize; ++k) {
        // The ones digit goes into the last byte: n = 1234 gives six zero bytes, then 1, 2, 3, 4.
        prefix[static_cast<std::size_t>(kPrefixSize - 1 - k)] = static_cast<char>(n % 10);
        n /= 10;
    }
    return prefix;
}

std::optional<std::uint32_t> decodePrefix(const char *prefix)
{
    std::uint32_t sum = 0;
    std::uint32_t weight = 1;
    for (int i = kPrefixSize - 1; i >= 0; --i) {
        // Plain char may be signed, so without the inner cast a byte above 0x7F would count as
        // negative.
        sum += static_cast<std::uint32_t>(static_cast<unsigned char>(prefix[i])) * weight;
        weight *= 10;
    }
    if (sum > kMaxBody)
        return std::nullopt;
    return sum;
}

std::optional<std::uint32_t> decodePrefixStrict(const char *prefix)
{
    std::uint64_t sum = 0;
    for (int i = 0; i < kPrefixSize; ++i) {
        const auto digit = static_cast<unsigned char>(prefix[i]);
        if (digit > 9)
            return std::nullopt;
        sum = sum * 10 + digit; // at most 9,999,999,999: far inside 64 bits
    }
    if (sum > kMaxBody)
        return std::nullopt;
    return static_cast<std::uint32_t>(sum);
}

QByteArray encode(const QByteArray &body)
{
    QByteArray out;
    out.reserve(kPrefixSize + body.size());
    const auto prefix = encodePrefix(static_cast<std::uint64_t>(body.size()));
    out.append(prefix.data(), kPrefixSize);
    out.append(body);
    return out;
}

} // namespace lumeno::frame
