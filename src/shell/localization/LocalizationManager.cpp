/*
 * Loads one language's texts from JSON tables in the Qt resources and looks them up by key.
 * LoadLocalizedText gathers the main table and the games' tables in a local Table through fill,
 * then moves it into the static table that the getters read. Numbers use the same table: they are
 * written as decimal text first, then each character is looked up as a key. Until a load has
 * succeeded, lookups give only their fallback, digits included.
 */
#include "shell/localization/LocalizationManager.h"

#include "shell/localization/InterfaceFont.h"
#include "shell/localization/RtlText.h"
#include "shell/utilities/ShellLogging.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstdlib>

namespace lumeno {

namespace {

const QString kEnglishTable = QStringLiteral(":/i18n/en.json");
const QString kPersianTable = QStringLiteral(":/i18n/fa.json");
const QString kGameTables = QStringLiteral(":/i18n/games");

// How a text is put into its stored form; on this client every view shapes by itself, so the
// conversions keep the text as it is.
QString storedForm(const QString &form, const QString &text)
{
    if (form == QLatin1String("shaped"))
        return RtlText::Shape(text);
    if (form == QLatin1String("shaped-lines"))
        return RtlText::ShapeLines(text);
    return text;
}

} // namespace

// Adds to what the table already holds, so one Table can collect several resources. False means
// that the file did not open or its root is no object; a missing entries array still counts as
// success and adds nothing.
bool LocalizationManager::fill(Table &table, const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcShell) << "cannot open text table" << resource;
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        qCWarning(lcShell) << "bad text table" << resource << error.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    table.language = root.value(QLatin1String("language")).toString();
    const QJsonArray entries = root.value(QLatin1String("entries")).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString key = entry.value(QLatin1String("key")).toString();
        // The first entry of a key wins, within a file and across calls, which keeps a game's
        // table from replacing main texts. An array item that is no object has an empty key and is
        // skipped too.
        if (key.isEmpty() || table.texts.contains(key)) {
            qCWarning(lcShell) << "text table" << resource << "has an empty or doubled key" << key;
            continue;
        }
        const QString form = entry.value(QLatin1String("form")).toString();
        table.order.append(key);
        table.texts.insert(key, storedForm(form, entry.value(QLatin1String("text")).toString()));
        if (!form.isEmpty())
            table.forms.insert(key, form);
    }
    return true;
}

void LocalizationManager::LoadLocalizedText(const QString &languageCode)
{
    // Cleared before loading, so a failed load leaves fallbacks and not the former language's
    // texts.
    _localizedText = Table {};
    Table table;
    const bool english = languageCode == QLatin1String("EN");
    if (!fill(table, english ? kEnglishTable : kPersianTable))
        return;
    // Each game may bring texts of its own, in its module's resources under
    // :/i18n/games/<game>/<en|fa>.json; a key the main table already has stays as it is.
    const QString file = english ? QStringLiteral("en.json") : QStringLiteral("fa.json");
    const QDir games(kGameTables);
    // Sorted by name, so when two games bring the same key, the first folder in name order
    // supplies it.
    for (const QString &game : games.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = games.filePath(game + QLatin1Char('/') + file);
        if (QFile::exists(path)) {
            // fill overwrites the language with the file's own, so the main table's value is kept
            // here and put back.
            const QString language = table.language;
            fill(table, path);
            table.language = language;
        }
    }
    _localizedText = std::move(table);
    // Fonts need a QGuiApplication; under a plain QCoreApplication the texts load and _font is
    // left alone.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        _font = InterfaceFont::Font();
    _isReady = true;
}

QString LocalizationManager::GetLocalizedValue(const QString &key)
{
    return _localizedText.texts.value(key, MissingTextString);
}

QString LocalizationManager::GetLocalizedFloadValue(const QString &key)
{
    return _localizedText.texts.value(key, QStringLiteral("."));
}

bool LocalizationManager::GetIsReady()
{
    return _isReady;
}

QString LocalizationManager::LocalizeCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // 42 becomes the entry of "4" followed by that of "2".
    for (const QChar c : text)
        out += GetLocalizedValue(QString(c));
    return out;
}

QString LocalizationManager::GetLocalizedNumber(int n)
{
    return LocalizeCharacters(QString::number(n));
}

QString LocalizationManager::GetLocalizedNumber(float f)
{
    // Shortest fixed-point text that reads back as the same float (1.1f gives "1.1", not the
    // digits of its double widening).
    char buffer[64];
    // The fixed form of a finite float fits in 64 characters; the fallback writes nine significant
    // digits, enough to tell two floats apart.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::fixed);
    const QString text = result.ec == std::errc() ? QString::fromLatin1(buffer, result.ptr - buffer)
                                                  : QString::number(double(f), 'g', 9);
    QString out;
    for (const QChar c : text)
        out += GetLocalizedFloadValue(QString(c));
    return out;
}

QString LocalizationManager::GetLocalizedSignedNumber(int n)
{
    // The sign stays out of the character lookup, where a minus would read "...": -7 gives "-" and
    // then the entry of "7".
    const QString sign = n > 0 ? QStringLiteral("+") : n < 0 ? QStringLiteral("-") : QString();
    // Through 64 bits, so that the magnitude of the smallest int is still a number.
    return sign + LocalizeCharacters(QString::number(std::llabs(qint64(n))));
}

QFont LocalizationManager::GetLocalizedFont()
{
    return _font;
}

QString LocalizationManager::LoadedLanguage()
{
    return _localizedText.language;
}

QStringList LocalizationManager::LoadedKeys()
{
    return _localizedText.order;
}

QString LocalizationManager::StorageForm(const QString &key)
{
    return _localizedText.forms.value(key);
}

} // namespace lumeno
