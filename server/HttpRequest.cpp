/*
 * Reads a request's head line by line from a buffer the caller keeps whole, and works out byte
 * ranges for a file. parse() gives the first non-empty line to requestLine() and the later ones to
 * field(); the empty line after them starts the body, which is only counted. m_state and m_pos
 * carry the progress from call to call, and Done and Failed are final.
 */
#include "HttpRequest.h"

#include <QList>

#include <cstring>

namespace lumeno::server {

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr() also finds the string's own ending zero, so a NUL byte has to be ruled out first.
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isToken(const QByteArray &s)
{
    if (s.isEmpty())
        return false;
    for (char c : s) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool isControl(char c)
{
    // Where char is signed, a byte such as 0xC3 is negative and would pass for a control character
    // without the cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

// Takes off spaces and tabs only; QByteArray::trimmed() would also remove a stray control
// character that field() has to refuse.
QByteArray trimmedOws(const QByteArray &s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && (s[from] == ' ' || s[from] == '\t'))
        ++from;
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t'))
        --to;
    return s.mid(from, to - from);
}

// A whole number of 1 to 18 digits, nothing else.
bool digitsValue(const QByteArray &s, qint64 *value)
{
    // Eighteen digits stay below 10^18, which fits a qint64, so the sum below cannot overflow.
    // *value is written only on success.
    if (s.isEmpty() || s.size() > 18)
        return false;
    qint64 v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

} // namespace

// Returns the new state, so a caller can record the failure and leave in one statement.
HttpRequestParser::State HttpRequestParser::fail(int status, const char *reason)
{
    m_state = State::Failed;
    m_failStatus = status;
    m_failReason = reason;
    return m_state;
}

HttpRequestParser::State HttpRequestParser::parse(const char *data, qsizetype size)
{
    // Only the head's first m_maxHead bytes are looked at, so the verdict depends on the bytes
    // alone, never on how they were cut into arrivals.
    const qsizetype limit = qMin(size, m_maxHead);
    while (m_state == State::Head) {
        // m_pos moves past whole lines only, so an unfinished line is searched again from its
        // start when more arrives.
        const void *nl = m_pos < limit ? std::memchr(data + m_pos, '\n', size_t(limit - m_pos)) : nullptr;
        if (!nl) {
            // The line so far: a CR may only be its last byte (its LF is still to come).
            const void *cr = m_pos < limit ? std::memchr(data + m_pos, '\r', size_t(limit - m_pos)) : nullptr;
            if (cr && static_cast<const char *>(cr) != data + limit - 1)
                return fail(400, "Lines must end with CR LF");
            // With a limit of 16384, a head still open at 16384 bytes may wait, and one more byte
            // fails it. A large body does not count, as the loop ends with the head.
            if (size > m_maxHead)
                return fail(413, "Header too large");
            return m_state;
        }
        const qsizetype lf = static_cast<const char *>(nl) - data;
        // The first test guards the second: with the LF at the very start of the input, data[lf -
        // 1] would lie before the buffer.
        if (lf == m_pos || data[lf - 1] != '\r')
            return fail(400, "Lines must end with CR LF");
        const QByteArray line(data + m_pos, lf - 1 - m_pos);
        m_pos = lf + 1;
        if (line.contains('\r'))
            return fail(400, "Lines must end with CR LF");
        if (line.isEmpty()) {
            if (!m_seenRequestLine)
                continue; // empty lines before the request line are allowed
            m_bodyStart = m_pos;
            m_state = State::Body;
            break;
        }
        if (!m_seenRequestLine) {
            if (!requestLine(line))
                return fail(400, "Bad request line");
            m_seenRequestLine = true;
            continue;
        }
        if (field(line) == State::Failed)
            return m_state;
    }
    // Also reached in the call that ends the head, so a request without a body is done at once.
    // With the body at 120 and a length of 30, it is done from 150 bytes on.
    if (m_state == State::Body && size - m_bodyStart >= m_contentLength)
        m_state = State::Done;
    return m_state;
}

bool HttpRequestParser::requestLine(const QByteArray &line)
{
    // Two spaces in a row give an empty fourth part, so "GET  / HTTP/1.1" is refused.
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty())
        return false;
    for (char c : parts[1]) {
        if (isControl(c))
            return false;
    }
    const QByteArray &version = parts[2];
    // The size is tested first so that version[7] exists. HTTP/1.0 to HTTP/1.9 pass.
    if (version.size() != 8 || !version.startsWith("HTTP/1.") || version[7] < '0' || version[7] > '9')
        return false;
    m_method = parts[0];
    m_target = parts[1];
    return true;
}

HttpRequestParser::State HttpRequestParser::field(const QByteArray &line)
{
    // parse() passes no empty line here, so line[0] exists.
    if (line[0] == ' ' || line[0] == '\t')
        return fail(400, "Folded header lines are not accepted");
    // The first colon divides the line; a value may hold more, as in "Host: a:80".
    const qsizetype colon = line.indexOf(':');
    // No white space between the name and the colon.
    if (colon <= 0 || !isToken(line.left(colon)))
        return fail(400, "Bad header line");
    const QByteArray value = trimmedOws(line.mid(colon + 1));
    for (char c : value) {
        if (isControl(c) && c != '\t')
            return fail(400, "Bad header value");
    }
    // Names match in any letter case. Fields not named below are checked for form and then
    // dropped.
    const QByteArray name = line.left(colon).toLower();
    if (name == "content-length") {
        if (m_seenLength)
            return fail(400, "More than one Content-Length");
        m_seenLength = true;
        if (!digitsValue(value, &m_contentLength))
            return fail(400, "Bad Content-Length");
        // Judged from the header alone, so an oversized body is refused before it arrives.
        if (m_contentLength > m_maxBody)
            return fail(413, "Body too large");
    } else if (name == "transfer-encoding") {
        return fail(501, "Transfer-Encoding is not supported");
    } else if (name == "range") {
        if (m_hasRange)
            return fail(400, "More than one Range");
        m_hasRange = true;
        m_range = value;
    }
    return m_state;
}

ByteRange byteRange(const QByteArray &value, qint64 size)
{
    ByteRange whole;
    whole.last = size - 1;
    if (!value.startsWith("bytes=") || value.contains(','))
        return whole;
    // "bytes=-500" splits into an empty start and "500"; the empty start is no number, so the
    // whole file is sent.
    const QList<QByteArray> ends = value.mid(6).split('-');
    if (ends.size() != 2)
        return whole;
    qint64 first = 0;
    if (!digitsValue(trimmedOws(ends[0]), &first))
        return whole;
    qint64 last = size - 1;
    const QByteArray lastText = trimmedOws(ends[1]);
    if (!lastText.isEmpty()) {
        qint64 asked = 0;
        if (!digitsValue(lastText, &asked))
            return whole;
        // For 1000 bytes, "bytes=900-5000" ends at 999 and gives 100 bytes.
        last = qMin(last, asked);
    }
    // A start at or past the end has nothing to send, so for an empty file even "bytes=0-" ends
    // here.
    if (first >= size || last < first)
        return ByteRange { ByteRange::Unsatisfiable, 0, -1 };
    return ByteRange { ByteRange::Part, first, last };
}

} // namespace lumeno::server
