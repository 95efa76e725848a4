#pragma once
// The interface font, the same for both languages: Noto Sans for Latin text with Noto Sans Arabic
// for Persian, both bundled as resources under the SIL Open Font License.

#include <QFont>
#include <QStringList>

namespace lumeno {

class InterfaceFont
{
public:
    // Registers the bundled faces and makes the interface font the application font. Call once
    // after the QGuiApplication exists and before any view is created; returns false when a face
    // could not be registered.
    static bool Register();
    static bool IsRegistered();

    // The interface font (regular weight), or bold; pointSize <= 0 keeps the default size.
    static QFont Font(int pointSize = 0);
    static QFont BoldFont(int pointSize = 0);

    // Family names in fallback order: Latin first, then Persian.
    static QStringList Families();
    static QString LatinFamily();
    static QString PersianFamily();

    // Resource paths of the bundled faces.
    static QStringList FontFiles();
};

} // namespace lumeno
