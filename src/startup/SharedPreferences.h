#pragma once
// The persistent key-value preferences (integers and texts) in an INI file in the data
// directory, and the string-set preference stored as one JSON array text. Main thread only;
// every write reaches the file at once.

#include <QSet>
#include <QString>

class QSettings;

namespace lumeno {

class SharedPreferences
{
public:
    // The text preference key (default defaultValue) as a set of strings; an empty or "null"
    // text decodes defaultValue instead, and a text that is not a JSON array gives no names.
    static QSet<QString> getStringSet(const QString &key, const QString &defaultValue);
    // Stores value, which is already a JSON array text.
    static void setStringSet(const QString &key, const QString &value);

    static int GetInt(const QString &key, int defaultValue = 0);
    static void SetInt(const QString &key, int value);
    static QString GetString(const QString &key, const QString &defaultValue = QString());
    static void SetString(const QString &key, const QString &value);
    static bool Contains(const QString &key);
    static void DeleteAll();

    // <data>/Preferences.ini
    static QString FilePath();

private:
    static QSettings &store();
};

} // namespace lumeno
