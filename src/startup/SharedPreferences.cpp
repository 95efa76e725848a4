#include "startup/SharedPreferences.h"

#include "protocol/JsonHelper.h"
#include "startup/SharedData.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace lumeno {

namespace {
const QString kFileName = QStringLiteral("Preferences.ini");
}

QString SharedPreferences::FilePath()
{
    const QString data = SharedData::ApplicationPersistentDataPath.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        : SharedData::ApplicationPersistentDataPath;
    return QDir(data).filePath(kFileName);
}

// One QSettings per data directory; a test that moves the data directory gets a fresh one.
QSettings &SharedPreferences::store()
{
    static std::unique_ptr<QSettings> settings;
    static QString openedPath;
    const QString path = FilePath();
    if (!settings || openedPath != path) {
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        openedPath = path;
    }
    return *settings;
}

QSet<QString> SharedPreferences::getStringSet(const QString &key, const QString &defaultValue)
{
    QString text = GetString(key, defaultValue);
    if (text.isEmpty() || text == QLatin1String("null"))
        text = defaultValue;
    return JsonHelper::GetSet<QString>(text).value_or(QSet<QString>());
}

void SharedPreferences::setStringSet(const QString &key, const QString &value)
{
    SetString(key, value);
}

int SharedPreferences::GetInt(const QString &key, int defaultValue)
{
    return store().value(key, defaultValue).toInt();
}

void SharedPreferences::SetInt(const QString &key, int value)
{
    QSettings &s = store();
    s.setValue(key, value);
    s.sync();
}

QString SharedPreferences::GetString(const QString &key, const QString &defaultValue)
{
    const QVariant value = store().value(key);
    return value.isValid() ? value.toString() : defaultValue;
}

void SharedPreferences::SetString(const QString &key, const QString &value)
{
    QSettings &s = store();
    s.setValue(key, value);
    s.sync();
}

bool SharedPreferences::Contains(const QString &key)
{
    return store().contains(key);
}

void SharedPreferences::DeleteAll()
{
    QSettings &s = store();
    s.clear();
    s.sync();
}

} // namespace lumeno
