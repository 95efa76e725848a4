#pragma once
// Standard Base64 (with padding) for byte arrays that travel as text.

#include <QByteArray>
#include <QString>

namespace lumeno {

class Base64Helper
{
public:
    static QString encode(const QByteArray &bytes);
    // Raises std::invalid_argument for text that is not valid Base64.
    static QByteArray decode(const QString &text);
};

} // namespace lumeno
