#include "Lang.h"

#include "shell/localization/LocalizationManager.h"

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
    QString out = text(key);
    for (int i = 0; i < args.size(); ++i)
        out.replace(QStringLiteral("$") + QString::number(i), args[i]);
    return out;
}

bool Lang::rtl() const
{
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
