#include "protocol/Base64Helper.h"

#include <stdexcept>

namespace lumeno {

QString Base64Helper::encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray Base64Helper::decode(const QString &text)
{
    // Standard Base64 always comes in whole groups of four, padded with '='.
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || text.size() % 4 != 0)
        throw std::invalid_argument("invalid Base64 text");
    return std::move(result.decoded);
}

} // namespace lumeno
