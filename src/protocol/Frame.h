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

// One whole frame for a body.
QByteArray encode(const QByteArray &body);

} // namespace lumeno::frame
