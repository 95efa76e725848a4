#pragma once
// Collects bytes received on a framed stream (the pipeline) and cuts them into frame bodies.
// The caller receives straight into space(), commits what arrived and extracts what is whole.

#include "protocol/Frame.h"

#include <QByteArray>

#include <cstddef>
#include <utility>
#include <vector>

namespace lumeno {

class FrameAssembler
{
public:
    // Appends every complete body in the buffer to out, in order. False when the prefix that
    // follows them is damaged (frame::decodePrefix gives no value); the stream is then unusable.
    bool extract(std::vector<QByteArray> &out);

    // Room for the next receive, large enough for the frame in progress.
    std::pair<char *, std::size_t> space();
    void commit(std::size_t n) { m_end += n; }

    // Bytes received that are not yet part of an extracted body.
    std::size_t pending() const { return m_end - m_start; }

private:
    std::vector<char> m_buffer;
    std::size_t m_start = 0;
    std::size_t m_end = 0;
    std::size_t m_needed = frame::kPrefixSize;
};

// Why a read loop ended.
enum class FrameReadEnd { Stopped, Closed, Damaged };

// Reads a framed stream until it ends. receive(room, size) puts up to size bytes into room and
// returns how many (0: the peer closed the stream; it may throw); deliver(bodies) takes each
// batch of whole bodies, in order, and returns false to stop reading.
template <class Receive, class Deliver>
FrameReadEnd readFrames(FrameAssembler &assembler, Receive &&receive, Deliver &&deliver)
{
    std::vector<QByteArray> bodies;
    for (;;) {
        // Whole frames that came before a damaged prefix are delivered before the stream ends,
        // however the bytes were cut into receives.
        bool damaged = !assembler.extract(bodies);
        while (bodies.empty() && !damaged) {
            auto [room, size] = assembler.space();
            const std::size_t n = receive(room, size);
            if (n == 0)
                return FrameReadEnd::Closed;
            assembler.commit(n);
            damaged = !assembler.extract(bodies);
        }
        if (!bodies.empty() && !deliver(bodies))
            return FrameReadEnd::Stopped;
        if (damaged)
            return FrameReadEnd::Damaged;
        bodies.clear();
    }
}

} // namespace lumeno
