#pragma once
// The frame of the socket link and the pipeline: a 10-byte length prefix whose bytes are the
// decimal digit values (0x00..0x09) of the body length, most significant first, then the
// UTF-8 JSON body.

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

namespace lumeno::frame {

inline constexpr int kPrefixSize = 10;
inline constexpr std::uint32_t kMaxBody = 10485760; // 0xA00000

// The prefix of a body of n bytes: byte 9 - k = (n / 10^k) mod 10.
std::array<char, kPrefixSize> encodePrefix(std::uint64_t n);

// The body length that a received prefix announces: the sum of byte i * 10^(9 - i) in 32-bit
// arithmetic (no byte is checked to be a digit). No value when the sum, taken as an unsigned
// 32-bit number, is above kMaxBody: the frame is damaged.
std::optional<std::uint32_t> decodePrefix(const char *prefix);

// The server's strict reading of a prefix: every byte must be a digit value and the length is
// computed in 64 bits, so no prefix can wrap around to a small length. No value when a byte
// is not a digit or the length is above kMaxBody.
std::optional<std::uint32_t> decodePrefixStrict(const char *prefix);

// One whole frame for a body.
QByteArray encode(const QByteArray &body);

} // namespace lumeno::frame
