#include "startup/SharedPreferences.h"

#include "protocol/JsonHelper.h"
#include "startup/SharedData.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

Q_LOGGING_CATEGORY(lcPreferences, "lumeno.startup.preferences")

namespace lumeno {

namespace {
const QString kFileName = QStringLiteral("Preferences.json");
// The file of earlier versions, read once when there is no file of the current form yet.
const QString kEarlierFileName = QStringLiteral("Preferences.ini");

// A file that does not hold a JSON object counts as no preferences (and is replaced by the next
// write) rather than as a read error, which QSettings would go on reporting for every write.
bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll());
    if (!document.isObject()) {
        qCWarning(lcPreferences, "the preferences file is unreadable; starting without it");
        return true;
    }
    map = document.object().toVariantMap();
    return true;
}

// QSettings writes through a QSaveFile, whose commit does not look at the result of its last
// buffered write: on a full disk it would put a cut-off file in place of the old one. The write
// is flushed here, so a short write fails the sync and the old file stays.
bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    const QByteArray bytes = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    auto *file = qobject_cast<QFileDevice *>(&device);
    return device.write(bytes) == bytes.size() && file && file->flush();
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

std::unique_ptr<QSettings> &settings()
{
    static std::unique_ptr<QSettings> s;
    return s;
}

int writes = 0;
int batchDepth = 0;
bool batchChanged = false; // a setter inside the batch changed a value
} // namespace

SharedPreferences::Batch::Batch()
{
    ++batchDepth;
}

SharedPreferences::Batch::~Batch()
{
    if (--batchDepth > 0 || !batchChanged)
        return;
    batchChanged = false;
    commit();
}

bool SharedPreferences::write(const QString &key, const QVariant &value)
{
    QSettings &s = store();
    if (s.contains(key) && s.value(key) == value)
        return true;
    s.setValue(key, value);
    if (batchDepth > 0) {
        batchChanged = true;
        return true;
    }
    return commit();
}

int SharedPreferences::writeCount()
{
    return writes;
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
    static QString openedPath;
    const QString path = FilePath();
    std::unique_ptr<QSettings> &s = settings();
    if (!s || openedPath != path) {
        const bool fresh = !QFile::exists(path);
        s = std::make_unique<QSettings>(path, jsonFormat());
        openedPath = path;
        const QString earlier = QFileInfo(path).dir().filePath(kEarlierFileName);
        if (fresh && QFile::exists(earlier)) {
            const QSettings ini(earlier, QSettings::IniFormat);
            for (const QString &key : ini.allKeys())
                s->setValue(key, ini.value(key));
            s->sync();
            if (s->status() == QSettings::NoError)
                QFile::remove(earlier);
        }
    }
    return *s;
}

// Writes the pending changes to the file. QSettings replaces the file whole, so a failed write
// (a full disk, no rights) leaves the old file; the changes are then dropped from memory too,
// by reading the file again, so that what the app reads matches what it will find next start.
bool SharedPreferences::commit()
{
    QSettings &s = store();
    ++writes;
    s.sync();
    if (s.status() == QSettings::NoError)
        return true;
    qCWarning(lcPreferences, "cannot write the preferences file; the change is given up");
    // A QSettings keeps its first error, so the next write starts on a fresh one.
    settings().reset();
    return false;
}

QSet<QString> SharedPreferences::getStringSet(const QString &key, const QString &defaultValue)
{
    QString text = GetString(key, defaultValue);
    if (text.isEmpty() || text == QLatin1String("null"))
        text = defaultValue;
    return JsonHelper::GetSet<QString>(text).value_or(QSet<QString>());
}

bool SharedPreferences::setStringSet(const QString &key, const QString &value)
{
    return SetString(key, value);
}

int SharedPreferences::GetInt(const QString &key, int defaultValue)
{
    return store().value(key, defaultValue).toInt();
}

bool SharedPreferences::SetInt(const QString &key, int value)
{
    return write(key, value);
}

QString SharedPreferences::GetString(const QString &key, const QString &defaultValue)
{
    const QVariant value = store().value(key);
    return value.isValid() ? value.toString() : defaultValue;
}

bool SharedPreferences::SetString(const QString &key, const QString &value)
{
    return write(key, value);
}

bool SharedPreferences::Contains(const QString &key)
{
    return store().contains(key);
}

bool SharedPreferences::DeleteAll()
{
    store().clear();
    return commit();
}

} // namespace lumeno
