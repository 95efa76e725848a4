// Persian texts drawn with the bundled interface font: every character has a glyph, Qt takes the
// Arabic face for Persian letters, joins them and orders the line right to left. A picture of a
// few texts is saved under the test's build directory for a human look.

#include "protocol/Clock.h"
#include "shell/localization/InterfaceFont.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/Utilities.h"

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

using namespace lumeno;
using L = LocalizationManager;

namespace {

// Both tests are needed: the Persian digits ۰ to ۹ also belong to the Arabic script, but they are
// not letters and may come from either face.
bool isArabicLetter(char32_t c)
{
    return QChar::script(c) == QChar::Script_Arabic && QChar::isLetter(c);
}

// One paragraph laid out as a text view would: the interface font, right-to-left, wrapped.
struct Paragraph
{
    // The text is copied so that line feeds can be replaced: QTextLayout breaks a line at
    // QChar::LineSeparator, not at '\n'. One character replaces one character, so an index into
    // the original text still fits the layout. The default width is so large that only these
    // separators start a new line.
    explicit Paragraph(const QString &text, qreal width = 100000, const QFont &font = InterfaceFont::Font(18))
        : layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font)
    {
        QTextOption option(Qt::AlignRight);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        // createLine() is valid only between beginLayout() and endLayout(), and returns an invalid
        // line once the text is used up. The width has to be set before height() is read, since it
        // decides what the line holds; y then stacks the lines.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
    }
    QTextLayout layout;
};

// The texts are those of the language loaded last, so this yields Persian only after
// initTestCase() has loaded "FA".
QStringList persianTexts()
{
    QStringList texts;
    for (const QString &key : L::LoadedKeys())
        texts << L::GetLocalizedValue(key);
    return texts;
}

// The countdowns are measured from a clock held still, so they don't vary between runs: 3'725'000
// ms is 1 h 2 min 5 s, and 3 * 86'400'000 ms is three whole days, which gives both the clock form
// and the day form.
QStringList samples()
{
    ManualClock clock;
    Clock::setInstance(&clock);
    const QStringList texts {
        L::GetLocalizedValue(L::Keys::YOUR_TURN),
        L::GetLocalizedValue(L::Keys::YouHaveNotEnoughCoin),
        Utilities::LocalizedFulfill(L::Keys::YouWonCoin, L::GetLocalizedNumber(50)),
        Utilities::LocalizedFulfill(L::Keys::AllTicketsTillNow, L::GetLocalizedNumber(1403)),
        Utilities::GetFormattedTime(clock.epochMs() + 3'725'000) + QStringLiteral("   ")
            + Utilities::GetFormattedTime(clock.epochMs() + 3 * 86'400'000),
        Utilities::GetIranianDate(1'710'892'800'000), // 2024-03-20
        L::GetLocalizedValue(L::Keys::NoVideoAdsAvailable),
        L::GetLocalizedValue(L::Keys::HintMCH),
    };
    // The clock is a local variable, so its address must be withdrawn before the function returns.
    // The texts are already built by then.
    Clock::setInstance(nullptr);
    return texts;
}

// Returns an empty path when the directory can't be made; saving to it then fails, and the
// caller's check on save() reports it.
QString screenshotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    return QDir().mkpath(dir) ? dir + QLatin1Char('/') + name : QString();
}

// Leftmost dark or light pixel (against the background) in rows top..bottom.
int leftmostInk(const QImage &image, int top, int bottom, QRgb background)
{
    // Starting at the width means that an area without ink returns image.width(), not -1 or 0. The
    // grey difference of more than 100 skips faint antialiased edges: on white (255) only greys
    // below 155 count.
    int left = image.width();
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 100)
                left = std::min(left, x);
    return left;
}

} // namespace

// Qt Test calls initTestCase() first and then the other slots. They rely on what it leaves behind:
// the registered fonts, the loaded Persian texts and the raw faces in m_faces. If a check in it
// fails, the other tests are not run.
class TestPersianRendering : public QObject
{
    Q_OBJECT

    QList<QRawFont> m_faces;

private slots:
    void initTestCase()
    {
        QVERIFY(InterfaceFont::Register());
        for (const QString &file : InterfaceFont::FontFiles()) {
            QFile f(file);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
            // A raw font built from the file's bytes answers for that file alone, with no fallback
            // to system fonts. The order of FontFiles() is kept, and the tests pick faces by
            // index: 0 and 1 are Latin regular and bold, 2 and 3 Persian regular and bold.
            m_faces << QRawFont(f.readAll(), 18);
            QVERIFY(m_faces.last().isValid());
        }
        L::LoadLocalizedText(QStringLiteral("FA"));
        QCOMPARE(L::GetLocalizedFont().families(), InterfaceFont::Families());
        QCOMPARE(QGuiApplication::font().families(), InterfaceFont::Families());
    }

    // Each Persian character must exist in the regular and the bold face of the family setup.
    void everyCharacterHasAGlyph()
    {
        const QRawFont &latin = m_faces[0], &latinBold = m_faces[1];
        const QRawFont &persian = m_faces[2], &persianBold = m_faces[3];
        for (const QString &text : persianTexts()) {
            // Going through UCS-4 makes a surrogate pair one character; its halves have no glyph
            // of their own.
            for (const uint c : text.toUcs4()) {
                if (c == '\n')
                    continue;
                // One of the two faces is enough, because a line may mix glyphs from both.
                QVERIFY2(latin.supportsCharacter(c) || persian.supportsCharacter(c),
                    qPrintable(QStringLiteral("U+%1 in %2").arg(c, 4, 16, QLatin1Char('0')).arg(text)));
                QVERIFY2(latinBold.supportsCharacter(c) || persianBold.supportsCharacter(c),
                    qPrintable(QStringLiteral("bold U+%1").arg(c, 4, 16, QLatin1Char('0'))));
            }
        }
    }

    // As laid out by Qt: no missing-glyph boxes, only the interface families, and Persian
    // letters from the Arabic face rather than some system fallback, also for views that name
    // the Latin family alone (QML `font.family`).
    void layoutUsesTheArabicFace_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::newRow("interface font") << InterfaceFont::Font(18);
        QTest::newRow("Latin family alone") << QFont(InterfaceFont::LatinFamily(), 18);
        QTest::newRow("bold") << InterfaceFont::BoldFont(18);
    }
    void layoutUsesTheArabicFace()
    {
        QFETCH(QFont, font);
        for (const QString &text : persianTexts()) {
            Paragraph p(text, 100000, font);
            for (const QGlyphRun &run : p.layout.glyphRuns()) {
                QVERIFY2(InterfaceFont::Families().contains(run.rawFont().familyName()),
                    qPrintable(run.rawFont().familyName() + QStringLiteral(" in ") + text));
                // Glyph index 0 is the one a font reserves for characters it lacks, usually drawn
                // as a box.
                for (const quint32 glyph : run.glyphIndexes())
                    QVERIFY2(glyph != 0, qPrintable(text));
            }
            // The indexes passed to glyphRuns() count in the layout's own text, so the letters are
            // read from there too.
            const QString laid = p.layout.text();
            for (int i = 0; i < laid.size(); ++i) {
                if (!isArabicLetter(laid[i].unicode()))
                    continue;
                const QList<QGlyphRun> runs = p.layout.glyphRuns(i, 1);
                QVERIFY(!runs.isEmpty());
                QCOMPARE(runs.first().rawFont().familyName(), InterfaceFont::PersianFamily());
            }
        }
    }

    void lettersJoin_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("coin") << QString::fromUtf8("سکه");
        QTest::newRow("cup") << QString::fromUtf8("فنجون");
        QTest::newRow("Persian kaf and yeh") << QString::fromUtf8("یکی");
    }
    // Compares the glyphs Qt draws with those the character map gives for each letter alone.
    // Shaping swaps in initial, medial and final forms, so the two sets must differ. The indexes
    // are comparable because Paragraph's default font is the regular weight, as is m_faces[2]; the
    // size does not matter.
    void lettersJoin()
    {
        QFETCH(QString, word);
        Paragraph p(word);
        QList<quint32> shaped;
        for (const QGlyphRun &run : p.layout.glyphRuns())
            shaped += run.glyphIndexes();
        // Both lists are sorted, because shaped runs may hold glyphs in visual order, and a mere
        // reversal would otherwise pass as a difference.
        std::sort(shaped.begin(), shaped.end());
        QList<quint32> isolated = m_faces[2].glyphIndexesForString(word);
        std::sort(isolated.begin(), isolated.end());
        // These words need one glyph per letter, three for the first: a different count would mean
        // letters merged or split, not just joined.
        QCOMPARE(shaped.size(), isolated.size());
        QVERIFY2(shaped != isolated, "letters were drawn in their isolated forms");
    }

    void rightToLeftOrder()
    {
        const QString text = L::GetLocalizedValue(L::Keys::NoVideoAdsAvailable);
        Paragraph p(text);
        const QTextLine line = p.layout.lineAt(0);
        // In a right-to-left line a later position has a smaller x, so the start lies to the right
        // of position 5.
        QVERIFY(line.cursorToX(0) > line.cursorToX(5));
        // The Latin word inside keeps its own left-to-right order.
        const int v = text.indexOf(QLatin1String("VPN"));
        // Rules out both a missing word (-1) and one at the very start, where no Persian text
        // would come before it.
        QVERIFY(v > 0);
        // Both positions lie between letters of the word. Those at its edges touch the change of
        // direction, where the cursor's x is ambiguous.
        QVERIFY(line.cursorToX(v + 1) < line.cursorToX(v + 2));
    }

    void screenshot()
    {
        const QStringList samples = ::samples();

        const int width = 720, margin = 16;
        QImage image(width, 2400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        qreal y = margin;
        QList<QRect> boxes;
        for (int i = 0; i < samples.size(); ++i) {
            Paragraph p(samples[i], width - 2 * margin);
            const QRectF bounds = p.layout.boundingRect();
            // Both colours are dark enough for the ink count below: the brown has a grey value of
            // about 80, under the limit of 128.
            painter.setPen(i % 2 ? QColor(0x78, 0x4F, 0x00) : Qt::black);
            p.layout.draw(&painter, QPointF(margin, y));
            boxes << QRect(margin, int(y), width - 2 * margin, int(bounds.height()));
            y += bounds.height() + 14;
            painter.setPen(QColor(0xdd, 0xdd, 0xdd));
            painter.drawLine(margin, int(y) - 7, width - margin, int(y) - 7);
        }
        // The painter must let go of the image before it is replaced by its cropped copy.
        painter.end();
        // Anything painted below the canvas would be lost without an error, so this has to hold
        // before cropping. The crop starts at 0,0, which keeps the boxes valid.
        QVERIFY(y < image.height());
        image = image.copy(0, 0, width, int(y) + margin);

        const QString file = screenshotPath(QStringLiteral("persian_texts.png"));
        QVERIFY(image.save(file));
        qInfo().noquote() << "screenshot:" << file;

        // Every sample left ink, and the first (one short line) sits at the right edge.
        for (const QRect &box : boxes) {
            int ink = 0;
            for (int yy = box.top(); yy <= box.bottom(); ++yy)
                for (int xx = box.left(); xx <= box.right(); ++xx)
                    ink += qGray(image.pixel(xx, yy)) < 128;
            QVERIFY(ink > 20);
        }
        QVERIFY(leftmostInk(image, boxes[0].top(), boxes[0].bottom(), qRgb(255, 255, 255)) > width / 2);
    }

    // The same texts in QML Text items as the pages use them: the Latin family named alone, a
    // mirrored layout, plain text, natural alignment.
    void quickScreenshot()
    {
        QQuickView view;
        // Context properties are set before setSource(), so that the bindings to samples and
        // family resolve when the document loads.
        view.engine()->rootContext()->setContextProperty(QStringLiteral("samples"), samples());
        view.engine()->rootContext()->setContextProperty(
            QStringLiteral("family"), InterfaceFont::LatinFamily());
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        const QByteArray qml = R"(
import QtQuick
Rectangle {
    width: 360; height: column.implicitHeight + 32
    color: "#2B2470"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Column {
        id: column
        x: 16; y: 16; width: parent.width - 32; spacing: 12
        Repeater {
            model: samples
            Text {
                width: column.width
                text: modelData
                color: "#FFFFFF"
                font.family: family
                font.pixelSize: 14
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
        }
    }
}
)";
        QTemporaryDir tmp;
        QFile source(tmp.filePath(QStringLiteral("Samples.qml")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(qml);
        // Closing flushes the text to disk before the engine reads the file.
        source.close();
        view.setSource(QUrl::fromLocalFile(source.fileName()));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        // The window has to be exposed before it is grabbed, or there may be no rendered frame to
        // look at.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = view.grabWindow();
        QVERIFY(!image.isNull());
        const QString file = screenshotPath(QStringLiteral("persian_texts_qml.png"));
        QVERIFY(image.save(file));
        qInfo().noquote() << "screenshot:" << file;
        // The first sample is one short line: it must sit against the right edge.
        QVERIFY(leftmostInk(image, 16, 36, qRgb(0x2B, 0x24, 0x70)) > image.width() / 2);
    }
};

QTEST_MAIN(TestPersianRendering)
#include "tst_persianrendering.moc"
