#pragma once
// Encoding and decoding of envelopes and records. Stateless; safe on any thread.
//
// Decoding from text logs a failure (never the text) and yields no value; decoding from bytes
// raises JsonError to the caller, which decides what a bad message means.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <stdexcept>

namespace lumeno {

class JsonError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class JsonHelper
{
public:
    // The record's compact JSON text; no value if it cannot be encoded (logged).
    template <class T>
    static std::optional<QString> GetString(const T &value);
    // The same text as UTF-8 bytes, the form that travels on the wire.
    template <class T>
    static std::optional<QByteArray> GetUtf8(const T &value);

    // From text: no value for no text (a null QString) and for a text that is not valid JSON
    // for T (logged without the text).
    template <class T>
    static std::optional<T> GetObject(const QString &text);
    // From UTF-8 bytes: no value for no bytes (a null QByteArray); invalid JSON raises JsonError.
    template <class T>
    static std::optional<T> GetObject(const QByteArray &bytes);

    template <class T>
    static QList<T> GetList(const QByteArray &bytes);
    template <class T>
    static QSet<T> GetSet(const QByteArray &bytes);
    template <class T>
    static std::optional<QSet<T>> GetSet(const QString &text);
};

} // namespace lumeno

#include "protocol/JsonInstantiations.inc"
