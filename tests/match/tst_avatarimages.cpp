// Avatars shown in round frames: a picture of any shape becomes its middle square with nothing
// outside the circle, so no corner sticks out of the frame.

#include "match/common/AvatarImages.h"

#include <QBuffer>
#include <QTest>

using namespace lumeno;

class TestAvatarImages : public QObject
{
    Q_OBJECT

private slots:
    void round_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("side");
        // The expected side is the shorter edge: 40 by 20 gives a 20 by 20 square.
        QTest::newRow("wide") << QSize(40, 20) << 20;
        QTest::newRow("tall") << QSize(16, 30) << 16;
        QTest::newRow("square") << QSize(24, 24) << 24;
    }

    void round()
    {
        QFETCH(QSize, size);
        QFETCH(int, side);
        // This format has no alpha, so the transparent corners checked below can only come from
        // round().
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QImage out = AvatarImages::round(picture);
        QCOMPARE(out.size(), QSize(side, side));
        QCOMPARE(qAlpha(out.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(out.pixel(side - 1, side - 1)), 0);
        // The centre lies inside the circle and must keep its colour, which rules out a wholly
        // transparent result.
        QCOMPARE(out.pixelColor(side / 2, side / 2), QColor(Qt::red));
    }

    void putRefusesWhatIsNoPicture()
    {
        // An empty result means refusal. The same key is used again below, so a refused picture
        // must not block a later good one.
        QVERIFY(AvatarImages::put(QStringLiteral("x"), QByteArrayLiteral("not a picture")).isEmpty());
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        // The PNG is encoded in memory, so the test needs no image file.
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        QVERIFY(!AvatarImages::put(QStringLiteral("x"), png).isEmpty());
        QVERIFY(AvatarImages::contains(QStringLiteral("x")));
    }
};

QTEST_MAIN(TestAvatarImages)
#include "tst_avatarimages.moc"
