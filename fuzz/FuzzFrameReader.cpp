// The pipeline's frame reader fed the same bytes in different cuts: as one receive, in chunks of
// 1 to 32 bytes whose sizes come from the input, and one byte at a time. The bodies delivered,
// the way the stream ends and where the unfinished (or damaged) frame starts must not depend on
// the cut, and must match a plain walk over the whole stream.

#include "FuzzCheck.h"

#include "protocol/Frame.h"
#include "protocol/FrameAssembler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace lumeno;

namespace {

struct Outcome
{
    std::vector<QByteArray> bodies;
    FrameReadEnd end = FrameReadEnd::Closed;
    std::size_t stop = 0; // offset of the first byte not in a delivered body

    bool operator==(const Outcome &) const = default;
};

// The reference: the stream walked from its start, frame by frame.
Outcome walk(const std::uint8_t *data, std::size_t size)
{
    Outcome o;
    std::size_t at = 0;
    while (size - at >= static_cast<std::size_t>(frame::kPrefixSize)) {
        const auto length = frame::decodePrefix(reinterpret_cast<const char *>(data + at));
        if (!length) {
            o.end = FrameReadEnd::Damaged;
            break;
        }
        if (size - at - frame::kPrefixSize < *length)
            break;
        o.bodies.emplace_back(
            reinterpret_cast<const char *>(data + at + frame::kPrefixSize), static_cast<qsizetype>(*length));
        at += frame::kPrefixSize + *length;
    }
    o.stop = at;
    return o;
}

// Chunk sizes from 1 to `most`, drawn from a generator seeded with the input itself.
class Cut
{
public:
    Cut(std::uint64_t seed, std::size_t most)
        : m_state(seed | 1)
        , m_most(most)
    {
    }
    std::size_t next()
    {
        if (m_most <= 1)
            return 1;
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return 1 + static_cast<std::size_t>(m_state % m_most);
    }

private:
    std::uint64_t m_state;
    std::size_t m_most;
};

Outcome read(const std::uint8_t *data, std::size_t size, Cut cut, bool whole)
{
    Outcome o;
    FrameAssembler assembler;
    std::size_t at = 0;
    o.end = readFrames(
        assembler,
        [&](char *room, std::size_t capacity) -> std::size_t {
            if (at == size)
                return 0;
            std::size_t n = whole ? size - at : std::min(cut.next(), size - at);
            n = std::min(n, capacity);
            std::memcpy(room, data + at, n);
            at += n;
            return n;
        },
        [&](std::vector<QByteArray> &bodies) {
            for (QByteArray &b : bodies)
                o.bodies.push_back(std::move(b));
            return true;
        });
    o.stop = at - assembler.pending();
    return o;
}

std::uint64_t fnv1a(const std::uint8_t *data, std::size_t size)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Outcome expected = walk(data, size);
    const Outcome once = read(data, size, Cut(1, 1), true);
    FUZZ_CHECK(once == expected, "one receive differs from the walk over the stream");
    const Outcome chunked = read(data, size, Cut(fnv1a(data, size), 32), false);
    FUZZ_CHECK(chunked == expected, "chunks of 1 to 32 bytes differ from the walk over the stream");
    const Outcome bytes = read(data, size, Cut(1, 1), false);
    FUZZ_CHECK(bytes == expected, "single bytes differ from the walk over the stream");
    return 0;
}
