/*
 * Gives QML one shared object that reads texts, digits and the font from LocalizationManager. Its
 * own state is a revision counter, which notifyLanguageChanged raises before emitting changed, so
 * bindings evaluated again see the new number.
 */
#include "Lang.h"

#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/Utilities.h"

#include <QQmlEngine>

namespace lumeno {

Lang *Lang::instance()
{
    static Lang *lang = new Lang();
    return lang;
}

Lang *Lang::create(QQmlEngine *, QJSEngine *)
{
    Lang *lang = instance();
    // Keeps the QML engine from deleting the object, which instance() goes on handing out.
    QQmlEngine::setObjectOwnership(lang, QQmlEngine::CppOwnership);
    return lang;
}

QString Lang::text(const QString &key) const
{
    return LocalizationManager::GetLocalizedValue(key);
}

QString Lang::number(int n) const
{
    return LocalizationManager::GetLocalizedNumber(n);
}

QString Lang::signedNumber(int n) const
{
    return LocalizationManager::GetLocalizedSignedNumber(n);
}

QString Lang::fill(const QString &key, const QStringList &args) const
{
    return Utilities::Fulfill(text(key), args);
}

bool Lang::rtl() const
{
    // An empty code counts as left to right, as "EN" does; other codes give true.
    return code() != QLatin1String("EN") && !code().isEmpty();
}

QString Lang::code() const
{
    return LocalizationManager::LoadedLanguage();
}

QFont Lang::font() const
{
    return LocalizationManager::GetLocalizedFont();
}

void Lang::notifyLanguageChanged()
{
    ++m_revision;
    emit changed();
}

} // namespace lumeno
