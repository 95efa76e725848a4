// The HTTP port's request reader and its Range header. Properties: the verdict on a request is
// the same whether its bytes come at once or cut anywhere (the first byte of the input chooses
// the cuts); a request read whole has its body inside the bytes, a request line without CR or
// LF, and only CR LF line ends in its head; a failure names a status the server answers; and
// the part of a file a Range value asks for lies inside the file.

#include "FuzzCheck.h"

#include "HttpRequest.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

using lumeno::server::ByteRange;
using lumeno::server::byteRange;
using lumeno::server::HttpRequestParser;

namespace {

constexpr qsizetype kMaxHead = 2048;
constexpr qint64 kMaxBody = 4096;

HttpRequestParser::State readInPieces(HttpRequestParser &p, const char *data, qsizetype size, unsigned step)
{
    HttpRequestParser::State s = HttpRequestParser::State::Head;
    qsizetype n = 0;
    while (n < size && s != HttpRequestParser::State::Failed && s != HttpRequestParser::State::Done) {
        n = qMin(size, n + 1 + qsizetype(step % 7));
        step = step * 1103515245u + 12345u;
        s = p.parse(data, n);
    }
    return n == 0 ? p.parse(data, 0) : s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned step = data[0];
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const qsizetype n = qsizetype(size - 1);

    HttpRequestParser whole(kMaxHead, kMaxBody);
    const HttpRequestParser::State once = whole.parse(bytes, n);
    HttpRequestParser cut(kMaxHead, kMaxBody);
    const HttpRequestParser::State pieces = readInPieces(cut, bytes, n, step);
    // Done in pieces may come before the end of the input (what follows is not read); the whole
    // read reaches Done too then.
    FUZZ_CHECK(once == pieces, "the same bytes cut differently get another verdict");
    FUZZ_CHECK(whole.failStatus() == cut.failStatus(), "the same bytes cut differently fail differently");

    if (once == HttpRequestParser::State::Failed) {
        const int s = whole.failStatus();
        FUZZ_CHECK(s == 400 || s == 413 || s == 501, "a failure answers 400, 413 or 501");
        return 0;
    }
    if (once != HttpRequestParser::State::Done && once != HttpRequestParser::State::Body)
        return 0;
    FUZZ_CHECK(whole.bodyStart() > 0 && whole.bodyStart() <= n, "the head ends inside the bytes");
    FUZZ_CHECK(whole.bodyStart() <= kMaxHead, "the head is within its bound");
    FUZZ_CHECK(
        whole.contentLength() >= 0 && whole.contentLength() <= kMaxBody, "the length is within its bound");
    if (once == HttpRequestParser::State::Done)
        FUZZ_CHECK(whole.total() <= n, "a whole request's body is inside the bytes");
    FUZZ_CHECK(
        !whole.method().isEmpty() && !whole.target().isEmpty(), "a request line has a method and a target");
    for (char c : whole.method() + whole.target())
        FUZZ_CHECK(c != '\r' && c != '\n' && c != ' ', "the request line's parts hold no line end or space");
    for (qsizetype i = 0; i < whole.bodyStart(); ++i) {
        if (bytes[i] == '\n')
            FUZZ_CHECK(i > 0 && bytes[i - 1] == '\r', "every line of a read head ends with CR LF");
        if (bytes[i] == '\r')
            FUZZ_CHECK(i + 1 < n && bytes[i + 1] == '\n', "no CR stands alone in a read head");
    }
    if (whole.hasRange()) {
        for (qint64 fileSize : { qint64(0), qint64(1), qint64(step), qint64(1) << 40 }) {
            const ByteRange r = byteRange(whole.range(), fileSize);
            if (r.kind == ByteRange::Part)
                FUZZ_CHECK(
                    r.first >= 0 && r.first <= r.last && r.last < fileSize, "a part lies inside the file");
            if (r.kind == ByteRange::Whole)
                FUZZ_CHECK(r.first == 0 && r.last == fileSize - 1, "the whole file is all of it");
        }
    }
    return 0;
}
