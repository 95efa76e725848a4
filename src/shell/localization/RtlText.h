#pragma once
// Right-to-left text preparation. Every text view of this client shapes and orders
// right-to-left text itself (Qt's text engine), so text is kept in its plain logical form and
// both conversions return it unchanged. They stay as named steps because the dialogs and the
// Persian table apply them where an engine without shaping would need pre-shaped text.

#include <QString>

namespace lumeno {

class RtlText
{
public:
    // The whole text prepared as one string.
    static QString Shape(const QString &text);
    // Each line prepared on its own (the right-to-left line conversion of the dialogs).
    static QString ShapeLines(const QString &text);
};

} // namespace lumeno
