// The length prefix of socket and pipeline frames.

#include "protocol/Frame.h"
#include "protocol/FrameAssembler.h"

#include <algorithm>
#include <cstring>

#include <QtTest>

using namespace lumeno;

// Covers framing in three steps: the ten-byte length prefix alone, a prefix joined to its body,
// and a reader that rebuilds bodies from a stream delivered in pieces. The prefix tests fix the
// byte layout and the upper bound on a length. The reader test relies on both, feeding good and
// damaged frames through a FrameAssembler and checking the bodies, the reason for stopping and the
// bytes left over.
class TestFrame : public QObject
{
    Q_OBJECT
private slots:
    void encodePrefix_data()
    {
        QTest::addColumn<qulonglong>("length");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("empty body") << 0ull << QByteArray::fromHex("00000000000000000000");
        // Each byte holds the value of one decimal digit, not its ASCII character, with the most
        // significant first: 1234 becomes six zero bytes and then 1, 2, 3, 4.
        QTest::newRow("1234") << 1234ull << QByteArray::fromHex("00000000000001020304");
        QTest::newRow("largest") << 10485760ull << QByteArray::fromHex("00000100040805070600");
    }
    void encodePrefix()
    {
        QFETCH(qulonglong, length);
        QFETCH(QByteArray, prefix);
        const auto p = frame::encodePrefix(length);
        // The size is passed explicitly because the prefix contains zero bytes; without it
        // QByteArray would stop at the first one.
        QCOMPARE(QByteArray(p.data(), frame::kPrefixSize), prefix);
    }

    void decodePrefix_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<uint>("length");
        QTest::newRow("1234") << QByteArray::fromHex("00000000000001020304") << true << 1234u;
        QTest::newRow("exactly the bound")
            << QByteArray::fromHex("00000100040805070600") << true << 10485760u;
        QTest::newRow("one above the bound") << QByteArray::fromHex("00000100040805070601") << false << 0u;
        // Bytes are not limited to 0..9: each is multiplied by its place and summed, so 0x0a in
        // the units gives 10 and 0x0f in the tens gives 150.
        QTest::newRow("byte above 9 adds its value")
            << QByteArray::fromHex("0000000000000000000a") << true << 10u;
        QTest::newRow("byte above 9 in the tens")
            << QByteArray::fromHex("00000000000000000f00") << true << 150u;
        // 0xff * 10^9 overflows 32 bits and wraps; taken unsigned it is far above the bound.
        QTest::newRow("overflowing sum") << QByteArray::fromHex("ff000000000000000000") << false << 0u;
        // 3 * 10^9 fits in 32 unsigned bits but reads as -1294967296 when signed, and a signed
        // comparison with the upper bound would let that through.
        QTest::newRow("sum that wraps to negative")
            << QByteArray::fromHex("03000000000000000000") << false << 0u;
    }
    void decodePrefix()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(bool, accepted);
        QFETCH(uint, length);
        const auto got = frame::decodePrefix(prefix.constData());
        // A failed QCOMPARE returns from the function, so the value is read below only when there
        // is one.
        QCOMPARE(got.has_value(), accepted);
        if (accepted)
            QCOMPARE(*got, length);
    }

    void wholeFrame()
    {
        // The letter takes two bytes in UTF-8, so this text of 9 characters is a body of 10 bytes
        // and a frame of 20. A length counted in characters would be caught here.
        const QByteArray body = QStringLiteral("{\"m\":\"ش\"}").toUtf8();
        const QByteArray f = frame::encode(body);
        QCOMPARE(f.size(), 10 + body.size());
        QCOMPARE(*frame::decodePrefix(f.constData()), uint(body.size()));
        QCOMPARE(f.mid(10), body);
    }

    // The pipeline's reader over a stream cut into receives of a given size.
    void readFrames_data()
    {
        // Ten nines decode to 9999999999, above the bound even after wrapping to 32 bits, so the
        // prefix is rejected.
        const QByteArray damaged(10, '\x09');
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QList<QByteArray>>("bodies");
        QTest::addColumn<FrameReadEnd>("end");
        QTest::addColumn<int>("pending");
        // 12 + 10 = 22 bytes. The second frame is a prefix alone, and its empty body must still be
        // delivered.
        const QByteArray two = frame::encode("{}") + frame::encode("");
        QTest::newRow("two frames in one receive")
            << two << 64 << QList<QByteArray> { "{}", "" } << FrameReadEnd::Closed << 0;
        QTest::newRow("two frames a byte at a time")
            << two << 1 << QList<QByteArray> { "{}", "" } << FrameReadEnd::Closed << 0;
        // 10 prefix bytes and 3 of the 6 body bytes: the length is known but the body is
        // incomplete, so all 13 bytes stay undelivered.
        QTest::newRow("half a frame stays pending")
            << frame::encode("{}") + frame::encode("abcdef").left(13) << 5 << QList<QByteArray> { "{}" }
            << FrameReadEnd::Closed << 13;
        // The frames before the damage arrive in the same receive as the damaged prefix.
        QTest::newRow("frames then damage in one receive")
            << two + damaged << 64 << QList<QByteArray> { "{}", "" } << FrameReadEnd::Damaged << 10;
        QTest::newRow("frames then damage in small receives")
            << two + damaged << 7 << QList<QByteArray> { "{}", "" } << FrameReadEnd::Damaged << 10;
        // The reader does not look for a good frame behind a bad prefix: both valid frames go
        // undelivered and all 32 bytes are left over.
        QTest::newRow("damage first") << damaged + two << 64 << QList<QByteArray> {} << FrameReadEnd::Damaged
                                      << int(damaged.size() + two.size());
    }
    void readFrames()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, chunk);
        QFETCH(QList<QByteArray>, bodies);
        QFETCH(FrameReadEnd, end);
        QFETCH(int, pending);
        FrameAssembler assembler;
        qsizetype at = 0;
        QList<QByteArray> got;
        const FrameReadEnd result = lumeno::readFrames(
            assembler,
            [&](char *room, std::size_t size) {
                // Gives no more than the reader has room for, the row's chunk size or what is
                // left. Once the stream is used up this yields 0, which the reader takes as
                // closed.
                const auto n
                    = std::min<std::size_t>({ size, std::size_t(chunk), std::size_t(stream.size() - at) });
                std::memcpy(room, stream.constData() + at, n);
                at += qsizetype(n);
                return n;
            },
            [&](std::vector<QByteArray> &batch) {
                got.append(QList<QByteArray>(batch.begin(), batch.end()));
                return true;
            });
        QCOMPARE(got, bodies);
        // Bytes handed out minus those still held by the assembler are the bytes consumed as
        // frames. For the half frame, 25 were handed out and 13 held, so 12 were consumed and 13
        // remain. Bytes never handed out count as left over too.
        QCOMPARE(result, end);
        // Where the stream stopped: everything after the last body delivered.
        QCOMPARE(int(stream.size() - (at - qsizetype(assembler.pending()))), pending);
    }
};

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
