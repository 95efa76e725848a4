/*
 * Keeps received bytes in one buffer whose unread part runs from m_start to m_end. The caller
 * takes space(), receives into it, commits the count and then extracts. extract copies out whole
 * bodies and sets m_needed, which tells space() how much room the unfinished frame requires.
 */
#include "protocol/FrameAssembler.h"

#include <algorithm>
#include <cstring>

namespace lumeno {

namespace {
constexpr std::size_t kReceiveChunk = 64 * 1024;
}

bool FrameAssembler::extract(std::vector<QByteArray> &out)
{
    while (m_end - m_start >= static_cast<std::size_t>(frame::kPrefixSize)) {
        const std::optional<std::uint32_t> length = frame::decodePrefix(m_buffer.data() + m_start);
        if (!length)
            return false;
        const std::size_t whole = frame::kPrefixSize + static_cast<std::size_t>(*length);
        if (m_end - m_start < whole) {
            // For an announced body of 200,000 bytes, the next space() provides for at least
            // 200,010 bytes counted from m_start.
            m_needed = whole;
            return true;
        }
        out.emplace_back(m_buffer.data() + m_start + frame::kPrefixSize, static_cast<qsizetype>(*length));
        m_start += whole;
    }
    m_needed = frame::kPrefixSize;
    return true;
}

std::pair<char *, std::size_t> FrameAssembler::space()
{
    if (m_start == m_end)
        m_start = m_end = 0;
    const std::size_t pending = m_end - m_start;
    const std::size_t wanted = std::max(m_needed, pending + kReceiveChunk);
    // Reuses the room of frames already extracted before growing the buffer; pointers from an
    // earlier space() call are stale afterwards.
    if (m_start > 0 && m_buffer.size() - m_start < wanted) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_start, pending);
        m_start = 0;
        m_end = pending;
    }
    if (m_buffer.size() - m_start < wanted)
        m_buffer.resize(m_start + wanted);
    return { m_buffer.data() + m_end, m_buffer.size() - m_end };
}

} // namespace lumeno
