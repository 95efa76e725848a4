/*
 * Returns texts as they came, for the views to shape.
 */
#include "shell/localization/RtlText.h"

namespace lumeno {

QString RtlText::Shape(const QString &text)
{
    return text;
}

QString RtlText::ShapeLines(const QString &text)
{
    return text;
}

} // namespace lumeno
