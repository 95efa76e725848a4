// Build-time helper: renders the avatar artwork (SVG) to the PNG pictures the server ships.
// Usage: lumeno-render-avatars OUTPUT_DIR FILE.svg...

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Turns each SVG named on the command line into a 256 by 256 PNG in the output directory, which it
// creates first. The first file that fails ends the run with code 1, leaving pictures already
// written in place; too few arguments give code 2.
int main(int argc, char *argv[])
{
    // Must come before the QGuiApplication, which picks its platform plugin when built; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: lumeno-render-avatars OUTPUT_DIR FILE.svg...\n");
        return 2;
    }
    const QDir out(args[1]);
    QDir().mkpath(out.path());
    for (int i = 2; i < args.size(); ++i) {
        QSvgRenderer svg(args[i]);
        if (!svg.isValid()) {
            std::fprintf(stderr, "not a valid SVG: %s\n", qPrintable(args[i]));
            return 1;
        }
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        // A new QImage starts with undefined pixels, so it is cleared before painting.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString target = out.filePath(QFileInfo(args[i]).completeBaseName() + QStringLiteral(".png"));
        if (!image.save(target, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
