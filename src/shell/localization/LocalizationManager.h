#pragma once
// The interface texts of the language in use, English ("EN") or Persian (any other code), and
// numbers written with that language's digits. Every page reads its texts when it is built; a
// change of language loads a new table and rebuilds the pages.

#include "shell/localization/LocalizationKeys.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

namespace lumeno {

class LocalizationManager
{
public:
    using Keys = LocalizationKeys;

    static inline const QString MissingTextString = QStringLiteral("...");

    // Replaces the current table by the table of `languageCode` ("EN" for English, anything else
    // Persian) and takes the interface font. Called by the start-up sequence and after the
    // language setting changes.
    static void LoadLocalizedText(const QString &languageCode);

    // The text of `key`, or "..." when there is none (or nothing is loaded yet).
    static QString GetLocalizedValue(const QString &key);
    // The text of `key`, or "." when there is none; lets a decimal point pass through unchanged.
    static QString GetLocalizedFloadValue(const QString &key);
    static bool GetIsReady();

    // Decimal text of n, each character replaced by its table entry. Callers pass n >= 0: a minus
    // sign has no entry and reads "...".
    static QString GetLocalizedNumber(int n);
    // Shortest decimal text of f with "." as decimal point, digits localized.
    static QString GetLocalizedNumber(float f);
    // "+" for n > 0, "-" for n < 0, nothing for 0, then the localized digits of |n|.
    static QString GetLocalizedSignedNumber(int n);
    static QFont GetLocalizedFont();

    // Each character of `text` replaced through GetLocalizedValue.
    static QString LocalizeCharacters(const QString &text);

    // The language of the loaded table ("EN" or "FA"), empty before the first load.
    static QString LoadedLanguage();
    // The keys of the loaded table in table order, digits first.
    static QStringList LoadedKeys();
    // The storage form of a Persian text ("plain", "shaped" or "shaped-lines"); empty for
    // English texts and unknown keys.
    static QString StorageForm(const QString &key);

private:
    struct Table
    {
        QString language;
        QStringList order;
        QHash<QString, QString> texts;
        QHash<QString, QString> forms;
    };
    static bool fill(Table &table, const QString &resource);

    static inline Table _localizedText;
    static inline QFont _font;
    static inline bool _isReady = false;
};

} // namespace lumeno
