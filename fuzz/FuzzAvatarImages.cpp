// The decoding of the avatar pictures the server sends (any bytes a player uploaded), as the
// match pages show them: the bytes go in under a key and the picture comes back through the
// image provider. Properties: bytes that are not a picture give no address and leave the key's
// last picture as it was; a picture comes back square, as large as the shorter side of what was
// decoded, with its corners outside the circle transparent, and at the size a view asks for.

#include "FuzzCheck.h"

#include "match/common/AvatarImages.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>

#include <cstdint>

using namespace lumeno;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static AvatarImages provider;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString key = QStringLiteral("seat");
    QSize before;
    const QImage previous = provider.requestImage(key, &before, QSize());

    const QUrl url = AvatarImages::put(key, bytes);
    QSize got;
    const QImage image = provider.requestImage(key + QStringLiteral("?1"), &got, QSize());
    if (url.isEmpty()) {
        FUZZ_CHECK(got == before && image.cacheKey() == previous.cacheKey(),
            "bytes that are no picture changed the key's picture");
        return 0;
    }
    FUZZ_CHECK(url.scheme() == QLatin1StringView("image") && url.host() == QLatin1StringView("matchavatars"),
        "the address names the match's avatars");
    FUZZ_CHECK(!image.isNull() && image.width() == image.height() && got == image.size(),
        "a decoded avatar comes back square");
    QImage decoded;
    FUZZ_CHECK(decoded.loadFromData(bytes), "the picture decodes again");
    FUZZ_CHECK(image.width() == qMin(decoded.width(), decoded.height()),
        "the avatar is as large as the picture's shorter side");
    if (image.width() >= 8) {
        const QRgb corner = image.pixel(0, 0);
        FUZZ_CHECK(qAlpha(corner) == 0, "a corner outside the circle shows");
        FUZZ_CHECK(qAlpha(image.pixel(image.width() - 1, image.height() - 1)) == 0, "a corner outside the circle shows");
    }
    QSize scaledSize;
    const QImage scaled = provider.requestImage(key, &scaledSize, QSize(40, 40));
    FUZZ_CHECK(scaled.size() == QSize(40, 40) && scaledSize == image.size(), "a view gets the size it asks for");
    return 0;
}
