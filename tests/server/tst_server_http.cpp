// The HTTP request head as the server reads it: well-formed heads, and the malformed ones it
// fails at once (bare LF, stray CR, duplicate or odd Content-Length, Transfer-Encoding, folded
// or badly named fields); the same verdict whether the bytes come at once or one by one. And
// the part of a file a Range header asks for.

#include "HttpRequest.h"

#include <QtTest>

using namespace lumeno::server;

Q_DECLARE_METATYPE(HttpRequestParser::State)

class TestServerHttp : public QObject
{
    Q_OBJECT

    static constexpr qsizetype kMaxHead = 256;
    static constexpr qint64 kMaxBody = 1000;

private slots:
    void head_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<HttpRequestParser::State>("state");
        QTest::addColumn<int>("status"); // when failed
        QTest::addColumn<qint64>("length"); // when read
        using S = HttpRequestParser::State;
        QTest::newRow("GET") << QByteArray("GET /geoip HTTP/1.1\r\nHost: x\r\n\r\n") << S::Done << 0 << 0LL;
        QTest::newRow("POST with its body")
            << QByteArray("POST /v1/ HTTP/1.1\r\nContent-Length: 7\r\n\r\njson={}") << S::Done << 0 << 7LL;
        QTest::newRow("an empty line before the request line")
            << QByteArray("\r\nGET / HTTP/1.0\r\n\r\n") << S::Done << 0 << 0LL;
        QTest::newRow("value with spaces and a tab around it")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length:\t 2 \r\n\r\nab") << S::Done << 0 << 2LL;
        QTest::newRow("head not finished")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n") << S::Head << 0 << 0LL;
        QTest::newRow("CR of the last line, its LF to come")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r") << S::Head << 0 << 0LL;
        QTest::newRow("body not finished")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\nabc") << S::Body << 0 << 9LL;
        QTest::newRow("bare LF, head not finished")
            << QByteArray("GET / HTTP/1.1\nHost: x\n") << S::Failed << 400 << 0LL;
        QTest::newRow("bare LF ends the head")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\n") << S::Failed << 400 << 0LL;
        QTest::newRow("stray CR inside a line")
            << QByteArray("GET / HT\rTP/1.1\r\n") << S::Failed << 400 << 0LL;
        QTest::newRow("stray CR in the line so far") << QByteArray("GET / H\rTTP") << S::Failed << 400 << 0LL;
        QTest::newRow("two lengths") << QByteArray(
            "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 30\r\n")
                                     << S::Failed << 400 << 0LL;
        QTest::newRow("two equal lengths")
            << QByteArray("POST / HTTP/1.1\r\ncontent-length: 5\r\nContent-Length: 5\r\n") << S::Failed << 400
            << 0LL;
        QTest::newRow("a list of lengths")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5, 5\r\n") << S::Failed << 400 << 0LL;
        QTest::newRow("signed length")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: +5\r\n") << S::Failed << 400 << 0LL;
        QTest::newRow("hexadecimal length")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 0x5\r\n") << S::Failed << 400 << 0LL;
        QTest::newRow("empty length")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: \r\n") << S::Failed << 400 << 0LL;
        QTest::newRow("length past the body bound")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 99999999999999\r\n") << S::Failed << 413 << 0LL;
        QTest::newRow("chunked body")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n") << S::Failed << 501 << 0LL;
        QTest::newRow("length and chunked")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n")
            << S::Failed << 501 << 0LL;
        QTest::newRow("space before the colon")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length : 5\r\n") << S::Failed << 400 << 0LL;
        QTest::newRow("folded line") << QByteArray("GET / HTTP/1.1\r\nX-A: 1\r\n 2\r\n") << S::Failed << 400
                                     << 0LL;
        QTest::newRow("line without a colon")
            << QByteArray("GET / HTTP/1.1\r\nHost\r\n") << S::Failed << 400 << 0LL;
        QTest::newRow("control byte in a value")
            << QByteArray("GET / HTTP/1.1\r\nHost: a\x01z\r\n") << S::Failed << 400 << 0LL;
        QTest::newRow("two ranges") << QByteArray(
            "GET / HTTP/1.1\r\nRange: bytes=0-1\r\nRange: bytes=2-3\r\n")
                                    << S::Failed << 400 << 0LL;
        QTest::newRow("request line of four parts")
            << QByteArray("GET / x HTTP/1.1\r\n") << S::Failed << 400 << 0LL;
        QTest::newRow("another protocol") << QByteArray("GET / HTTP/2.0\r\n") << S::Failed << 400 << 0LL;
        QTest::newRow("two spaces") << QByteArray("GET  / HTTP/1.1\r\n") << S::Failed << 400 << 0LL;
        QTest::newRow("head past its bound, unfinished")
            << (QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(300, 'a')) << S::Failed << 413 << 0LL;
        QTest::newRow("head past its bound")
            << (QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(300, 'a') + "\r\n\r\n") << S::Failed << 413
            << 0LL;
    }

    void head()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(HttpRequestParser::State, state);
        QFETCH(int, status);
        QFETCH(qint64, length);
        HttpRequestParser whole(kMaxHead, kMaxBody);
        QCOMPARE(whole.parse(bytes.constData(), bytes.size()), state);
        if (state == HttpRequestParser::State::Failed)
            QCOMPARE(whole.failStatus(), status);
        if (state == HttpRequestParser::State::Body || state == HttpRequestParser::State::Done)
            QCOMPARE(whole.contentLength(), length);
        // Byte by byte: the same verdict, and a failure as soon as its line is whole.
        HttpRequestParser trickled(kMaxHead, kMaxBody);
        HttpRequestParser::State last = HttpRequestParser::State::Head;
        for (qsizetype n = 1; n <= bytes.size() && last != HttpRequestParser::State::Failed; ++n)
            last = trickled.parse(bytes.constData(), n);
        QCOMPARE(last, state);
        QCOMPARE(trickled.failStatus(), whole.failStatus());
    }

    void range_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::newRow("a part") << QByteArray("bytes=4-9") << 100LL << int(ByteRange::Part) << 4LL << 9LL;
        QTest::newRow("to the end") << QByteArray("bytes=4-") << 100LL << int(ByteRange::Part) << 4LL << 99LL;
        QTest::newRow("past the end")
            << QByteArray("bytes=4-1000") << 100LL << int(ByteRange::Part) << 4LL << 99LL;
        QTest::newRow("the last byte")
            << QByteArray("bytes=99-99") << 100LL << int(ByteRange::Part) << 99LL << 99LL;
        QTest::newRow("starts past the end")
            << QByteArray("bytes=100-") << 100LL << int(ByteRange::Unsatisfiable) << 0LL << -1LL;
        QTest::newRow("backwards") << QByteArray("bytes=9-4") << 100LL << int(ByteRange::Unsatisfiable) << 0LL
                                   << -1LL;
        QTest::newRow("empty file") << QByteArray("bytes=0-") << 0LL << int(ByteRange::Unsatisfiable) << 0LL
                                    << -1LL;
        QTest::newRow("suffix form") << QByteArray("bytes=-5") << 100LL << int(ByteRange::Whole) << 0LL
                                     << 99LL;
        QTest::newRow("several parts")
            << QByteArray("bytes=0-1,4-5") << 100LL << int(ByteRange::Whole) << 0LL << 99LL;
        QTest::newRow("another unit")
            << QByteArray("items=0-1") << 100LL << int(ByteRange::Whole) << 0LL << 99LL;
        QTest::newRow("too many digits")
            << QByteArray("bytes=99999999999999999999-") << 100LL << int(ByteRange::Whole) << 0LL << 99LL;
        QTest::newRow("a sign") << QByteArray("bytes=+4-9") << 100LL << int(ByteRange::Whole) << 0LL << 99LL;
    }

    void range()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, size);
        QFETCH(int, kind);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        const ByteRange r = byteRange(value, size);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.first, first);
        QCOMPARE(r.last, last);
    }
};

QTEST_GUILESS_MAIN(TestServerHttp)
#include "tst_server_http.moc"
