#pragma once
// How a connection on the game port takes frames from what it has received: the first frame of
// the unread bytes is whole, still arriving, or damaged (a prefix that is not ten digit values,
// or a length above the bound, which closes the connection). And since when a frame has been
// arriving unfinished: its deadline runs from its first byte, however slowly the rest trickles,
// and each frame has its own.

#include "protocol/Frame.h"

#include <QtGlobal>

namespace lumeno::server {

struct FrameStep
{
    enum Kind { Whole, Arriving, Damaged } kind = Arriving;
    qsizetype bodyLength = 0; // of a whole frame
};

inline FrameStep firstFrame(const char *data, qsizetype size)
{
    if (size < frame::kPrefixSize)
        return {};
    const auto length = frame::decodePrefixStrict(data);
    if (!length)
        return FrameStep { FrameStep::Damaged, 0 };
    if (size < frame::kPrefixSize + qsizetype(*length))
        return {};
    return FrameStep { FrameStep::Whole, qsizetype(*length) };
}

// The whole size of the frame now arriving, once its prefix is in (0 before, or when damaged):
// the input is never grown past it.
inline qsizetype arrivingFrameSize(const char *data, qsizetype size)
{
    if (size < frame::kPrefixSize)
        return 0;
    const auto length = frame::decodePrefixStrict(data);
    return length ? frame::kPrefixSize + qsizetype(*length) : 0;
}

class PartialFrameClock
{
public:
    // After taking the whole frames of an input (`tookFrames`): `unread` bytes are left over,
    // the start of a frame that began either earlier (no frame was taken) or now.
    void afterInput(qsizetype unread, bool tookFrames, qint64 now)
    {
        if (unread == 0)
            m_since = -1;
        else if (m_since < 0 || tookFrames)
            m_since = now;
    }
    qint64 since() const { return m_since; }
    bool overdue(qint64 now, qint64 limitMs) const { return m_since >= 0 && now - m_since > limitMs; }

private:
    qint64 m_since = -1;
};

} // namespace lumeno::server
