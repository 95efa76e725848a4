/*
 * Converts between Qt strings or byte arrays and records, lists and sets, on top of the codecs.
 * Decoding goes through decode, which copies the input into a padded buffer, parses it and
 * separates a value, a JSON null and an error; decodeText then logs the error, while decodeBytes
 * throws it. Encoding fills the thread's writer and copies its buffer out. Parser, input buffer
 * and writer are thread-local and reused, so results must be owned copies before the next call on
 * the same thread.
 */
#include "protocol/JsonHelper.h"

#include "protocol/DataClass.h"
#include "protocol/JsonCodec.h"
#include "protocol/Logging.h"
#include "protocol/ProtocolRecords.h"

#include <vector>

namespace lumeno {

namespace json {

// Reusing one parser keeps its internal buffers between documents, and one per thread needs no
// lock.
void *threadParser()
{
    thread_local od::parser parser;
    return &parser;
}

// The returned view borrows the thread's buffer and is good only until the next call on the same
// thread.
simdjson::padded_string_view padInput(const char *data, std::size_t size)
{
    thread_local std::vector<char> buffer;
    // The buffer grows but never shrinks, so after a large document smaller ones need no
    // allocation.
    if (buffer.size() < size + simdjson::SIMDJSON_PADDING)
        buffer.resize(size + simdjson::SIMDJSON_PADDING);
    // memcpy must not be given a null pointer, even for zero bytes.
    if (size)
        std::memcpy(buffer.data(), data, size);
    // Overwrites what a longer earlier document left behind the new end, so the padding is always
    // zeros.
    std::memset(buffer.data() + size, 0, simdjson::SIMDJSON_PADDING);
    return simdjson::padded_string_view(buffer.data(), size, buffer.size());
}

JsonWriter &threadWriter()
{
    thread_local JsonWriter writer;
    return writer;
}

} // namespace json

namespace {

// The braces value-initialize, so a plain number starts at 0 and a record with its member
// defaults, which keys missing from the JSON leave in place.
template <class T>
T freshValue()
{
    return T{};
}

// Both a JSON null and a failure return no value; only a non-empty error tells them apart, and
// both callers rely on that.
template <class T>
std::optional<T> decode(const char *data, std::size_t size, std::string &error)
{
    json::ReadContext ctx;
    T value = freshValue<T>();
    switch (json::readDocument(data, size, value, ctx)) {
    case json::DocumentResult::Value: return value;
    case json::DocumentResult::Null: return std::nullopt;
    case json::DocumentResult::Error: break;
    }
    // Guarantees a non-empty error for a failure, or the callers would take it for a null
    // document.
    error = ctx.error.empty() ? std::string("invalid JSON") : ctx.error;
    return std::nullopt;
}

template <class T>
std::optional<T> decodeText(const QString &text, const char *typeName)
{
    // Only a null string counts as no text. An empty one goes on to the parser and is logged as a
    // failure.
    if (text.isNull())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    std::string error;
    auto value = decode<T>(utf8.constData(), static_cast<std::size_t>(utf8.size()), error);
    if (!error.empty())
        qCWarning(lcProtocol, "cannot decode %s: %s", typeName, error.c_str());
    return value;
}

template <class T>
std::optional<T> decodeBytes(const QByteArray &bytes, const char *typeName)
{
    if (bytes.isNull())
        return std::nullopt;
    std::string error;
    auto value = decode<T>(bytes.constData(), static_cast<std::size_t>(bytes.size()), error);
    // Tests the error and not the missing value, so the four bytes null give no value without
    // throwing.
    if (!error.empty())
        throw JsonError(std::string("cannot decode ") + typeName + ": " + error);
    return value;
}

template <class T>
std::optional<QByteArray> encode(const T &value)
{
    auto &w = json::threadWriter();
    if (!json::writeDocument(value, w)) {
        qCWarning(lcProtocol, "cannot encode a record: a number has no JSON form");
        return std::nullopt;
    }
    const auto &buf = w.buffer();
    // Copies the bytes, because the next encoding on this thread overwrites the writer's buffer.
    return QByteArray(buf.data(), static_cast<qsizetype>(buf.size()));
}

// Duplicates collapse, so [1,1,2] gives a set of two.
template <class T>
QSet<T> toSet(const QList<T> &list)
{
    return QSet<T>(list.begin(), list.end());
}

} // namespace

template <class T>
std::optional<QString> JsonHelper::GetString(const T &value)
{
    auto &w = json::threadWriter();
    if (!json::writeDocument(value, w)) {
        qCWarning(lcProtocol, "cannot encode a record: a number has no JSON form");
        return std::nullopt;
    }
    const auto &buf = w.buffer();
    // Decodes straight from the writer's buffer, without the byte array that encode() would make
    // in between.
    return QString::fromUtf8(buf.data(), static_cast<qsizetype>(buf.size()));
}

template <class T>
std::optional<QByteArray> JsonHelper::GetUtf8(const T &value)
{
    return encode(value);
}

template <class T>
std::optional<T> JsonHelper::GetObject(const QString &text)
{
    return decodeText<T>(text, "record");
}

template <class T>
std::optional<T> JsonHelper::GetObject(const QByteArray &bytes)
{
    return decodeBytes<T>(bytes, "record");
}

template <class T>
QList<T> JsonHelper::GetList(const QByteArray &bytes)
{
    // Null bytes and a JSON null both become an empty list; malformed bytes still throw JsonError.
    return decodeBytes<QList<T>>(bytes, "list").value_or(QList<T>());
}

template <class T>
QSet<T> JsonHelper::GetSet(const QByteArray &bytes)
{
    return toSet(GetList<T>(bytes));
}

template <class T>
std::optional<QSet<T>> JsonHelper::GetSet(const QString &text)
{
    auto list = decodeText<QList<T>>(text, "set");
    // Keeps no value apart from an empty set: [] gives a set with no elements, while null or
    // malformed text gives nothing.
    if (!list)
        return std::nullopt;
    return toSet(*list);
}

// The template bodies live in this file, so other files can link only against the types
// instantiated here. A new record type has to be added to LUMENO_WIRE_RECORDS.
#define LUMENO_INSTANTIATE_RECORD(T)                                                               \
    template std::optional<QString> JsonHelper::GetString<T>(const T &);                           \
    template std::optional<QByteArray> JsonHelper::GetUtf8<T>(const T &);                          \
    template std::optional<T> JsonHelper::GetObject<T>(const QString &);                           \
    template std::optional<T> JsonHelper::GetObject<T>(const QByteArray &);                        \
    template QList<T> JsonHelper::GetList<T>(const QByteArray &);
// Kept apart from the records because a QSet needs qHash() and equality for its element type.
#define LUMENO_INSTANTIATE_SET(T)                                                                  \
    template QSet<T> JsonHelper::GetSet<T>(const QByteArray &);                                    \
    template std::optional<QSet<T>> JsonHelper::GetSet<T>(const QString &);

LUMENO_WIRE_RECORDS(LUMENO_INSTANTIATE_RECORD)
template QList<int> JsonHelper::GetList<int>(const QByteArray &);
template QList<qint64> JsonHelper::GetList<qint64>(const QByteArray &);
template QList<QString> JsonHelper::GetList<QString>(const QByteArray &);
LUMENO_INSTANTIATE_SET(int)
LUMENO_INSTANTIATE_SET(QString)

} // namespace lumeno
