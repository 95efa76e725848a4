#pragma once
// The head of one HTTP/1.1 request, read as it arrives. Every line must end with CR LF; a line
// is checked as soon as it is whole (a bare LF or a stray CR fails at once, not when the head
// ends), so a malformed request is answered without waiting for more. One Content-Length at
// most, of digits only: a second one, even with the same value, fails the request, as does any
// Transfer-Encoding (the server reads no chunked bodies); a proxy in front that reads a body's
// length otherwise can then never disagree with us on where a request ends.

#include <QByteArray>

namespace lumeno::server {

class HttpRequestParser
{
public:
    enum class State { Head, Body, Done, Failed };

    HttpRequestParser(qsizetype maxHead, qint64 maxBody)
        : m_maxHead(maxHead)
        , m_maxBody(maxBody)
    {
    }

    // The request's bytes received so far, always from its first byte; only what was not
    // looked at before is read. Returns the state after them.
    State parse(const char *data, qsizetype size);
    State state() const { return m_state; }

    // Once failed: the status to answer (400, 413 or 501) and a line saying why.
    int failStatus() const { return m_failStatus; }
    const QByteArray &failReason() const { return m_failReason; }

    // Once the head is read.
    const QByteArray &method() const { return m_method; }
    const QByteArray &target() const { return m_target; }
    qint64 contentLength() const { return m_contentLength; }
    bool hasRange() const { return m_hasRange; }
    const QByteArray &range() const { return m_range; }
    qsizetype bodyStart() const { return m_bodyStart; }
    // The whole request's size: known once the head is read (0 before).
    qsizetype total() const { return m_bodyStart < 0 ? 0 : m_bodyStart + qsizetype(m_contentLength); }

private:
    State fail(int status, const char *reason);
    bool requestLine(const QByteArray &line);
    State field(const QByteArray &line);

    const qsizetype m_maxHead;
    const qint64 m_maxBody;
    State m_state = State::Head;
    qsizetype m_pos = 0; // where the next line starts
    bool m_seenRequestLine = false;
    bool m_seenLength = false;
    int m_failStatus = 0;
    QByteArray m_failReason;
    QByteArray m_method;
    QByteArray m_target;
    qint64 m_contentLength = 0;
    bool m_hasRange = false;
    QByteArray m_range;
    qsizetype m_bodyStart = -1;
};

// The part of a file of `size` bytes that a Range header's value asks for: "bytes=a-b" or
// "bytes=a-" (b past the end means the end). Any other form asks for the whole file.
struct ByteRange
{
    enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
    qint64 first = 0;
    qint64 last = -1; // inclusive
};
ByteRange byteRange(const QByteArray &value, qint64 size);

} // namespace lumeno::server
