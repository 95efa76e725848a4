#pragma once
// The persistent key-value preferences (integers and texts) in a JSON file in the data
// directory (an INI file of earlier versions is taken over once), and the string-set preference stored as one
// JSON array text. Main thread only; every write reaches the file at once, replacing it whole (a new file,
// then a rename). A write that cannot reach the file is logged and given up: the setters return false, and
// the file and the values read afterwards stay as they were. Setting the value a key already holds writes
// nothing; inside a Batch the setters change the values at once and the file is written once, when the
// outermost batch ends (a write that fails then gives up every change of the batch).

#include <QSet>
#include <QString>

class QSettings;
class QVariant;

namespace lumeno {

class SharedPreferences
{
public:
    // Holds back the file writes of the setters called while it lives (batches nest).
    class Batch
    {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };

    // The text preference key (default defaultValue) as a set of strings; an empty or "null"
    // text decodes defaultValue instead, and a text that is not a JSON array gives no names.
    static QSet<QString> getStringSet(const QString &key, const QString &defaultValue);
    // Stores value, which is already a JSON array text.
    static bool setStringSet(const QString &key, const QString &value);

    static int GetInt(const QString &key, int defaultValue = 0);
    static bool SetInt(const QString &key, int value);
    static QString GetString(const QString &key, const QString &defaultValue = QString());
    static bool SetString(const QString &key, const QString &value);
    static bool Contains(const QString &key);
    static bool DeleteAll();

    // <data>/Preferences.json
    static QString FilePath();
    // How many times the file was written in this run.
    static int writeCount();

private:
    static QSettings &store();
    static bool commit();
    static bool write(const QString &key, const QVariant &value);
};

} // namespace lumeno
