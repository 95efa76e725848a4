/*
 * Keeps one process-wide clock and a list of named moments read from it, both behind a single
 * mutex. begin() starts the clock and empties the list; mark() then appends to it, and marks()
 * copies it out.
 */
#include "protocol/StartupTrace.h"

#include <QElapsedTimer>

#include <cstring>
#include <mutex>

namespace lumeno {

namespace {
struct Trace
{
    std::mutex lock;
    QElapsedTimer since;
    // The names are held as bare pointers, so a phase's text must outlive its entry, as a string
    // literal does.
    std::vector<std::pair<const char *, double>> marks;
};

Trace &trace()
{
    static Trace *t = new Trace; // never destroyed: a thread may mark while the process exits
    return *t;
}
} // namespace

void StartupTrace::begin()
{
    Trace &t = trace();
    std::lock_guard guard(t.lock);
    t.since.start();
    t.marks.clear();
}

double StartupTrace::sinceBegin()
{
    Trace &t = trace();
    std::lock_guard guard(t.lock);
    return t.since.isValid() ? double(t.since.nsecsElapsed()) / 1e6 : -1.0;
}

void StartupTrace::mark(const char *phase)
{
    Trace &t = trace();
    std::lock_guard guard(t.lock);
    if (!t.since.isValid())
        return;
    // Compares text, because equal literals may have different addresses.
    for (const auto &m : t.marks)
        if (!std::strcmp(m.first, phase))
            return;
    t.marks.emplace_back(phase, double(t.since.nsecsElapsed()) / 1e6);
}

std::vector<std::pair<QString, double>> StartupTrace::marks()
{
    Trace &t = trace();
    std::lock_guard guard(t.lock);
    std::vector<std::pair<QString, double>> out;
    out.reserve(t.marks.size());
    for (const auto &m : t.marks)
        out.emplace_back(QString::fromLatin1(m.first), m.second);
    return out;
}

void StartupTrace::clear()
{
    Trace &t = trace();
    std::lock_guard guard(t.lock);
    // The clock keeps running, so later marks still count from the same begin().
    t.marks.clear();
}

} // namespace lumeno
