// The game port's own frame reader: the prefix read strictly, the size the input may grow to,
// and the clock of a partial frame. The input's first byte chooses how the rest is cut into
// arrivals (one to 64 bytes each). Properties: the frames taken, the point where a damaged
// prefix closes the connection and the bytes left over are the same whatever the cut; what
// waits unread is always less than the arriving frame's announced size, which is within the
// bound; and a partial frame's clock runs from the arrival that brought its first byte, not
// from an earlier frame's nor from its last byte.

#include "FuzzCheck.h"

#include "FrameInput.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

using namespace lumeno;
using namespace lumeno::server;

namespace {

struct Reading
{
    QList<QByteArray> frames;
    bool damaged = false;
    QByteArray left;
};

Reading read(const QByteArray &bytes, unsigned cut, bool whole)
{
    Reading r;
    QByteArray in;
    PartialFrameClock clock;
    qsizetype fed = 0;
    qint64 arrival = 0;
    qint64 partialFrom = -1; // the arrival that brought the first unread byte
    while (fed < bytes.size() && !r.damaged) {
        bool took = false;
        const qsizetype n = whole ? bytes.size() : qMin(bytes.size() - fed, qsizetype(1 + cut % 64));
        cut = cut * 1103515245u + 12345u;
        if (in.isEmpty())
            partialFrom = arrival;
        in += bytes.mid(fed, n);
        fed += n;
        for (;;) {
            const FrameStep step = firstFrame(in.constData(), in.size());
            if (step.kind == FrameStep::Damaged) {
                r.damaged = true;
                break;
            }
            if (step.kind == FrameStep::Arriving)
                break;
            FUZZ_CHECK(step.bodyLength >= 0 && step.bodyLength <= qsizetype(frame::kMaxBody),
                "a frame within the bound");
            r.frames.append(in.mid(frame::kPrefixSize, step.bodyLength));
            in.remove(0, frame::kPrefixSize + step.bodyLength);
            took = true;
            partialFrom = arrival; // what is left came with this arrival or later
        }
        if (r.damaged)
            break;
        const qsizetype expected = arrivingFrameSize(in.constData(), in.size());
        if (expected > 0) {
            FUZZ_CHECK(in.size() < expected, "unread bytes stay below the arriving frame's size");
            FUZZ_CHECK(
                expected <= frame::kPrefixSize + qsizetype(frame::kMaxBody), "the size is within the bound");
        } else {
            FUZZ_CHECK(in.size() < frame::kPrefixSize, "a size is known once the prefix is in");
        }
        clock.afterInput(in.size(), took, arrival);
        if (in.isEmpty())
            FUZZ_CHECK(clock.since() < 0, "no partial frame, no clock");
        else
            FUZZ_CHECK(clock.since() == partialFrom, "a partial frame's clock runs from its first byte");
        ++arrival;
    }
    r.left = in;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const Reading once = read(bytes, 0, true);
    const Reading cut = read(bytes, data[0], false);
    FUZZ_CHECK(once.damaged == cut.damaged, "a damaged prefix is found whatever the cut");
    FUZZ_CHECK(once.frames == cut.frames, "the same frames whatever the cut");
    if (!once.damaged)
        FUZZ_CHECK(once.left == cut.left, "the same bytes left over whatever the cut");
    return 0;
}
