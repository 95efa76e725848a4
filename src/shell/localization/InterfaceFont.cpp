/*
 * Loads the bundled fonts and builds the interface font from them. Register() adds the files, sets
 * the fallback and then makes Font() the application font; the family lists and the font getters
 * work from the same two names, so they agree with it.
 */
#include "shell/localization/InterfaceFont.h"

#include "shell/utilities/ShellLogging.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace lumeno {

namespace {

const QString kLatinFamily = QStringLiteral("Noto Sans");
const QString kPersianFamily = QStringLiteral("Noto Sans Arabic");

bool s_registered = false;

} // namespace

QStringList InterfaceFont::FontFiles()
{
    return { QStringLiteral(":/fonts/NotoSans-Regular.ttf"), QStringLiteral(":/fonts/NotoSans-Bold.ttf"),
        QStringLiteral(":/fonts/NotoSansArabic-Regular.ttf"),
        QStringLiteral(":/fonts/NotoSansArabic-Bold.ttf") };
}

bool InterfaceFont::Register()
{
    if (s_registered)
        return true;
    // The cast also gives null when there is no application object at all, so a call made too
    // early warns and returns false.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qCWarning(lcShell) << "interface font needs a QGuiApplication";
        return false;
    }
    bool ok = true;
    // One bad file does not stop the loop; the other faces are still added.
    for (const QString &file : FontFiles()) {
        if (QFontDatabase::addApplicationFont(file) < 0) {
            qCWarning(lcShell) << "cannot register font" << file;
            ok = false;
        }
    }
    // Views that name the Latin family alone (QML `font.family`) still find Persian glyphs in the
    // bundled Arabic face rather than in whatever the system offers.
    QFont::insertSubstitution(kLatinFamily, kPersianFamily);
    QGuiApplication::setFont(Font());
    // After a failure this stays false, so the next call goes through all the files again.
    s_registered = ok;
    return ok;
}

bool InterfaceFont::IsRegistered()
{
    return s_registered;
}

QFont InterfaceFont::Font(int pointSize)
{
    QFont font(kLatinFamily);
    font.setFamilies(Families());
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

QFont InterfaceFont::BoldFont(int pointSize)
{
    QFont font = Font(pointSize);
    font.setBold(true);
    return font;
}

QStringList InterfaceFont::Families()
{
    return { kLatinFamily, kPersianFamily };
}

QString InterfaceFont::LatinFamily()
{
    return kLatinFamily;
}

QString InterfaceFont::PersianFamily()
{
    return kPersianFamily;
}

} // namespace lumeno
