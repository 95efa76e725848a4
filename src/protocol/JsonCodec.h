/*
 * Each supported type has a Codec: read fills an existing object from a simdjson value, isDefault
 * tells a record whether to leave the field out, and write emits one JSON value. readDocument
 * starts the parse and hands the root to a Codec; a record goes through its RecordTable, whose
 * readers call the Codec of each field, so control recurses along the data. One ReadContext
 * travels with it and carries the nesting depth and the first error. On-Demand parsing moves
 * forward only, so a key or value must be consumed before the next one is asked for. writeDocument
 * takes the same path in the other direction, into a JsonWriter.
 */
#pragma once
// Reading and writing of every wire type, driven by the records' field lists. Reading walks
// each JSON object once with simdjson On-Demand and dispatches on the key through a small
// per-record hash table. Internal to the protocol library: include JsonHelper.h instead.

#include "protocol/JsonWriter.h"
#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

#include <simdjson.h>

#include <QSet>

#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace lumeno::json {

namespace od = simdjson::ondemand;

// Records nest recursively (an account's friendship is an account), so nesting is bounded.
inline constexpr int kMaxDepth = 64;

// State of one parse, passed by reference through the nested reads. The error is not cleared here,
// so each document needs a new context.
struct ReadContext
{
    int depth = 0;
    std::string error; // what went wrong; never holds the input text

    // Returns false so that a reader can report and leave in one statement. Only the first message
    // is kept: the innermost reader fails first, and the readers above it merely pass the false
    // on.
    bool fail(std::string what)
    {
        if (error.empty())
            error = std::move(what);
        return false;
    }
    bool fail(simdjson::error_code code) { return fail(simdjson::error_message(code)); }
};

// The primary template is only declared, so a field type without a specialization stops the build.
// After a failed read the target may be partly filled, and the caller has to discard it.
template <class T, class Enable = void>
struct Codec;

// A guard for one level of nesting.
struct DepthGuard
{
    ReadContext &ctx;
    bool ok;
    // The level is counted before it is tested: the 64th gives ok == true, the 65th gives false.
    // The destructor counts it out in both cases, so siblings start from the same depth; the guard
    // must stay alive while the children are read.
    explicit DepthGuard(ReadContext &c) : ctx(c), ok(++c.depth <= kMaxDepth) {}
    ~DepthGuard() { --ctx.depth; }
};

// The return value reports success and isNull carries the answer. A value that is not null is left
// unread, so the caller can still take it with the getter it needs.
inline bool isNullValue(od::value &v, ReadContext &ctx, bool &isNull)
{
    od::json_type t;
    if (auto err = v.type().get(t))
        return ctx.fail(err);
    isNull = (t == od::json_type::null);
    // type() only looks at how the value begins; is_null() reads the literal itself and moves past
    // it.
    if (isNull) {
        bool n = false;
        if (auto err = v.is_null().get(n))
            return ctx.fail(err);
    }
    return true;
}

// Shared by the integer widths. There is no null check, so a JSON null in a plain integer field is
// a failure; a field that may be null needs std::optional.
template <class Int>
struct IntCodec
{
    static bool read(Int &out, od::value &v, ReadContext &ctx)
    {
        int64_t x = 0;
        if (auto err = v.get_int64().get(x))
            return ctx.fail(err == simdjson::INCORRECT_TYPE ? std::string("expected an integer")
                                                            : std::string(simdjson::error_message(err)));
        // Tested in 64 bits, before the cast: 3000000000 passes get_int64() but exceeds the int
        // maximum of 2147483647. For qint64 the limits equal those of int64_t and the test never
        // fires.
        if (x < std::numeric_limits<Int>::min() || x > std::numeric_limits<Int>::max())
            return ctx.fail("integer out of range");
        out = static_cast<Int>(x);
        return true;
    }
    // A record leaves a zero out, so when the text is read back the field keeps whatever value the
    // record was constructed with.
    static bool isDefault(Int v) { return v == 0; }
    static void write(Int v, JsonWriter &w) { w.integer(v); }
};

template <>
struct Codec<int> : IntCodec<int> {};
template <>
struct Codec<qint64> : IntCodec<qint64> {};

template <>
struct Codec<float>
{
    static bool read(float &out, od::value &v, ReadContext &ctx)
    {
        double x = 0;
        if (auto err = v.get_double().get(x))
            return ctx.fail(err == simdjson::INCORRECT_TYPE ? std::string("expected a number")
                                                            : std::string(simdjson::error_message(err)));
        // Compared as double, because converting a value such as 1e39 to float would be undefined.
        // Within the range the cast may round to the nearest floats.
        if (x > FLT_MAX || x < -FLT_MAX)
            return ctx.fail("number out of range");
        out = static_cast<float>(x);
        return true;
    }
    // Negative zero compares equal to zero and is left out too. NaN does not, so it reaches the
    // writer.
    static bool isDefault(float v) { return v == 0.0f; }
    static void write(float v, JsonWriter &w) { w.number(v); }
};

template <>
struct Codec<bool>
{
    static bool read(bool &out, od::value &v, ReadContext &ctx)
    {
        if (auto err = v.get_bool().get(out))
            return ctx.fail(err == simdjson::INCORRECT_TYPE ? std::string("expected a boolean")
                                                            : std::string(simdjson::error_message(err)));
        return true;
    }
    static bool isDefault(bool v) { return !v; }
    static void write(bool v, JsonWriter &w) { w.boolean(v); }
};

// Reads a string value that may be null: `isNull` tells which; a non-string is a failure.
inline bool readNullableString(od::value &v, ReadContext &ctx, std::string_view &s, bool &isNull,
                               const char *expected)
{
    if (!isNullValue(v, ctx, isNull))
        return false;
    // s is not set for a null, so callers must test isNull before they use it.
    if (isNull)
        return true;
    // The view points into the parser's string buffer, which the next document on this thread
    // reuses; callers convert it to an owned value at once.
    if (auto err = v.get_string().get(s))
        return ctx.fail(err == simdjson::INCORRECT_TYPE ? std::string(expected)
                                                        : std::string(simdjson::error_message(err)));
    return true;
}

// An empty string read from JSON is present, not absent.
inline QString toQString(std::string_view s)
{
    // A null QString stands for JSON null and is dropped from records by isDefault. This form is
    // empty but not null, so "" is written back as "" instead of vanishing.
    if (s.empty())
        return QString(QLatin1StringView(""));
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

template <>
struct Codec<QString>
{
    static bool read(QString &out, od::value &v, ReadContext &ctx)
    {
        bool isNull = false;
        std::string_view s;
        if (!readNullableString(v, ctx, s, isNull, "expected a string"))
            return false;
        out = isNull ? QString() : toQString(s);
        return true;
    }
    static bool isDefault(const QString &v) { return v.isNull(); }
    static void write(const QString &v, JsonWriter &w)
    {
        // Record fields never get here with a null, since isDefault filters them out. List
        // elements do, and must keep their place: a list of "a" and a null string becomes
        // ["a",null].
        if (v.isNull())
            w.null();
        else
            w.string(v);
    }
};

// Byte arrays travel as standard Base64 with padding.
template <>
struct Codec<QByteArray>
{
    static bool read(QByteArray &out, od::value &v, ReadContext &ctx)
    {
        bool isNull = false;
        std::string_view s;
        if (!readNullableString(v, ctx, s, isNull, "expected a Base64 string"))
            return false;
        if (isNull) {
            out = QByteArray();
            return true;
        }
        // Qt's decoder does not insist on the trailing '=' signs, so the length is checked first:
        // "TQ==" has 4 characters and decodes to one byte, while "TQ" has 2 and is refused.
        if (s.size() % 4 != 0)
            return ctx.fail("invalid Base64");
        // fromRawData() wraps the characters without copying them. That is enough here, because
        // the decoded array has storage of its own.
        auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromRawData(s.data(), static_cast<qsizetype>(s.size())),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return ctx.fail("invalid Base64");
        // Keeps the difference between null and empty: the JSON text "" must give an array whose
        // isNull() is false, or it would be left out when the record is written again.
        out = decoded.decoded.isEmpty() ? QByteArray("") : std::move(decoded.decoded);
        return true;
    }
    static bool isDefault(const QByteArray &v) { return v.isNull(); }
    static void write(const QByteArray &v, JsonWriter &w)
    {
        if (v.isNull()) {
            w.null();
            return;
        }
        // The Base64 alphabet holds no character that JSON escapes, so the text can go between raw
        // quotes without the escaping pass.
        const QByteArray b64 = v.toBase64();
        w.raw('"');
        w.raw(std::string_view(b64.constData(), static_cast<std::size_t>(b64.size())));
        w.raw('"');
    }
};

// Adds null to a type whose own codec refuses it, and tells an absent value from a default one: a
// plain int of 0 is left out of a record, but an optional holding 0 is written as 0.
template <class T>
struct Codec<std::optional<T>>
{
    static bool read(std::optional<T> &out, od::value &v, ReadContext &ctx)
    {
        bool isNull = false;
        if (!isNullValue(v, ctx, isNull))
            return false;
        if (isNull) {
            out.reset();
            return true;
        }
        // Read into a new T, so a failure leaves out as it was and no field of an earlier value
        // survives into the new one.
        T fresh{};
        if (!Codec<T>::read(fresh, v, ctx))
            return false;
        out = std::move(fresh);
        return true;
    }
    static bool isDefault(const std::optional<T> &v) { return !v.has_value(); }
    static void write(const std::optional<T> &v, JsonWriter &w)
    {
        if (v)
            Codec<T>::write(*v, w);
        else
            w.null();
    }
};

template <class T>
struct Codec<QList<T>>
{
    static bool read(QList<T> &out, od::value &v, ReadContext &ctx)
    {
        // Lists, maps and records each take one level. A list of records that hold a list is
        // therefore three levels deep.
        DepthGuard guard(ctx);
        if (!guard.ok)
            return ctx.fail("nesting too deep");
        od::array arr;
        if (auto err = v.get_array().get(arr))
            return ctx.fail(err == simdjson::INCORRECT_TYPE ? std::string("expected an array")
                                                            : std::string(simdjson::error_message(err)));
        // The array replaces the old elements; it is not appended to them.
        out.clear();
        for (auto element : arr) {
            od::value item;
            if (auto err = element.get(item))
                return ctx.fail(err);
            // Read in place: a record is neither moved nor destroyed once more per element.
            if (!Codec<T>::read(out.emplace_back(), item, ctx))
                return false;
        }
        return true;
    }
    // An empty list is written as [] and not left out.
    static bool isDefault(const QList<T> &) { return false; }
    static void write(const QList<T> &list, JsonWriter &w)
    {
        w.raw('[');
        bool first = true;
        for (const T &item : list) {
            if (!first)
                w.raw(',');
            first = false;
            Codec<T>::write(item, w);
        }
        w.raw(']');
    }
};

template <>
struct Codec<StringSet>
{
    static bool read(StringSet &out, od::value &v, ReadContext &ctx)
    {
        // Reading through the list codec brings its depth check and error messages along, and out
        // is replaced only after the whole array has been read.
        QList<QString> names;
        if (!Codec<QList<QString>>::read(names, v, ctx))
            return false;
        out = StringSet();
        for (const QString &n : names) {
            // Qt treats a null QString and an empty one as equal, so a null let in here could not
            // be told from the name "".
            if (n.isNull())
                return ctx.fail("null in a set of names");
            out.insert(n);
        }
        return true;
    }
    static bool isDefault(const StringSet &) { return false; }
    static void write(const StringSet &set, JsonWriter &w) { Codec<QList<QString>>::write(set.values(), w); }
};

template <>
struct Codec<QMap<QString, int>>
{
    static bool read(QMap<QString, int> &out, od::value &v, ReadContext &ctx)
    {
        DepthGuard guard(ctx);
        if (!guard.ok)
            return ctx.fail("nesting too deep");
        od::object obj;
        if (auto err = v.get_object().get(obj))
            return ctx.fail(err == simdjson::INCORRECT_TYPE ? std::string("expected an object")
                                                            : std::string(simdjson::error_message(err)));
        out.clear();
        for (auto result : obj) {
            od::field field;
            if (auto err = std::move(result).get(field))
                return ctx.fail(err);
            // The key has to be taken before the value, since the iterator moves past it.
            std::string_view key;
            if (auto err = field.unescaped_key().get(key))
                return ctx.fail(err);
            int value = 0;
            if (!Codec<int>::read(value, field.value(), ctx))
                return false;
            // When a key occurs twice, insert() overwrites: {"a":1,"a":2} ends as a = 2.
            out.insert(toQString(key), value);
        }
        return true;
    }
    static bool isDefault(const QMap<QString, int> &) { return false; }
    static void write(const QMap<QString, int> &map, JsonWriter &w)
    {
        w.raw('{');
        bool first = true;
        // QMap iterates in key order, so equal maps give equal text. Zeros are written here, as
        // isDefault is asked only about whole record fields.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!first)
                w.raw(',');
            first = false;
            w.string(it.key());
            w.raw(':');
            w.integer(it.value());
        }
        w.raw('}');
    }
};

// Hashes a key in constant time from its length and its first, middle and last bytes: keys of
// one record rarely agree on all four, and the table resolves the few that do by probing.
constexpr uint32_t hashKey(std::string_view key)
{
    const std::size_t n = key.size();
    // Without this the expression below would index key[0] and key[n - 1] of an empty key.
    if (n == 0)
        return 0;
    // For "id" the parts are length 2, 'i' (0x69), and 'd' (0x64) as both middle and last byte,
    // which gives 0x02696464. A length above 255 loses its upper bits, which costs at most a
    // collision, because find() compares the whole key.
    uint32_t h = (static_cast<uint32_t>(n) << 24) ^ (static_cast<uint32_t>(static_cast<unsigned char>(key[0])) << 16)
                 ^ (static_cast<uint32_t>(static_cast<unsigned char>(key[n / 2])) << 8)
                 ^ static_cast<uint32_t>(static_cast<unsigned char>(key[n - 1]));
    h *= 0x9E3779B1u;
    // The table index is taken from the low bits, so the high bits, where the multiplication mixes
    // best, are folded down into them.
    return h ^ (h >> 16);
}

// The compile-time field table of one record: keys, which base fields a derived record
// replaces, a hash index from key to field, and one reader and writer per field.
template <class T>
struct RecordTable
{
    static constexpr auto fields = T::lumenoFields();
    static constexpr std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
    // A power of two lets a mask replace the modulo, and more than twice N slots guarantee empty
    // ones, which is what ends the probing in find(). With 5 fields, 11 is rounded up to 16.
    static constexpr std::size_t kSlots = std::bit_ceil(N * 2 + 1);

    template <std::size_t... I>
    static constexpr std::array<std::string_view, N> makeKeys(std::index_sequence<I...>)
    {
        return {std::get<I>(fields).key...};
    }
    static constexpr std::array<std::string_view, N> keys = makeKeys(std::make_index_sequence<N>{});

    // An earlier field is shadowed when a later one has the same key, so the order of
    // lumenoFields() decides which wins. With the keys "id", "name", "id", field 0 is marked and
    // field 2 is used for both reading and writing.
    static constexpr std::array<bool, N> makeShadowed()
    {
        std::array<bool, N> s{};
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = i + 1; j < N; ++j)
                if (keys[i] == keys[j])
                    s[i] = true;
        return s;
    }
    static constexpr std::array<bool, N> shadowed = makeShadowed();

    static constexpr std::array<int16_t, kSlots> makeTable()
    {
        // Slots hold field indexes, so -1 marks an empty one; 0 is a valid index.
        std::array<int16_t, kSlots> table{};
        for (auto &s : table)
            s = -1;
        for (std::size_t i = 0; i < N; ++i) {
            if (shadowed[i])
                continue;
            // Linear probing: a taken slot sends the field on to the next, wrapping at the end.
            // find() has to walk exactly the same way, so hash, mask and step must be changed in
            // both.
            std::size_t pos = hashKey(keys[i]) & (kSlots - 1);
            while (table[pos] != -1)
                pos = (pos + 1) & (kSlots - 1);
            table[pos] = static_cast<int16_t>(i);
        }
        return table;
    }
    static constexpr std::array<int16_t, kSlots> table = makeTable();

    static int find(std::string_view key)
    {
        std::size_t pos = hashKey(key) & (kSlots - 1);
        while (true) {
            const int16_t idx = table[pos];
            // An empty slot proves the key is absent, because insertion would have stopped there.
            // A shadowed key is still found, through the later field that replaces it.
            if (idx < 0)
                return -1;
            if (keys[static_cast<std::size_t>(idx)] == key)
                return idx;
            pos = (pos + 1) & (kSlots - 1);
        }
    }

    using Reader = bool (*)(T &, od::value &, ReadContext &);

    // One function per field, instantiated with the field's member type. This turns the index that
    // find() yields at run time into a call of the right Codec.
    template <std::size_t I>
    static bool readAt(T &obj, od::value &v, ReadContext &ctx)
    {
        constexpr auto f = std::get<I>(fields);
        using M = typename std::remove_cvref_t<decltype(f)>::member_type;
        return Codec<M>::read(obj.*(f.member), v, ctx);
    }
    template <std::size_t... I>
    static constexpr std::array<Reader, N> makeReaders(std::index_sequence<I...>)
    {
        return {&readAt<I>...};
    }
    // Has the same order as fields and keys, so one index serves all three.
    static constexpr std::array<Reader, N> readers = makeReaders(std::make_index_sequence<N>{});

    // Keys missing from the object leave their fields untouched. A repeated key is read again into
    // the same field.
    static bool readObject(T &obj, od::object &object, ReadContext &ctx)
    {
        for (auto result : object) {
            od::field field;
            if (auto err = std::move(result).get(field))
                return ctx.fail(err);
            std::string_view key;
            if (auto err = field.unescaped_key().get(key))
                return ctx.fail(err);
            const int idx = find(key);
            if (idx < 0)
                continue; // unknown keys are skipped by the iterator
            // The field's own value, not a copy of it: the copy costs a store-forwarding stall.
            if (!readers[static_cast<std::size_t>(idx)](obj, field.value(), ctx))
                return false;
        }
        return true;
    }

    // Emits one field with its comma. first is shared by the whole record and cleared only when
    // something is written, so skipped fields leave no stray comma: with a = 0, b = 2, c = 0 the
    // output is {"b":2}.
    template <std::size_t I>
    static void writeAt(const T &obj, JsonWriter &w, bool &first)
    {
        if constexpr (!shadowed[I]) {
            constexpr auto f = std::get<I>(fields);
            using M = typename std::remove_cvref_t<decltype(f)>::member_type;
            const M &value = obj.*(f.member);
            if (Codec<M>::isDefault(value))
                return;
            if (!first)
                w.raw(',');
            first = false;
            w.key(f.key);
            Codec<M>::write(value, w);
        }
    }
    template <std::size_t... I>
    static void writeFields(const T &obj, JsonWriter &w, std::index_sequence<I...>)
    {
        // The comma fold runs from left to right, so fields appear in the order of lumenoFields().
        bool first = true;
        (writeAt<I>(obj, w, first), ...);
    }
    static void writeObject(const T &obj, JsonWriter &w)
    {
        w.raw('{');
        writeFields(obj, w, std::make_index_sequence<N>{});
        w.raw('}');
    }
};

template <reflect::Record T>
struct Codec<T>
{
    static bool read(T &out, od::value &v, ReadContext &ctx)
    {
        DepthGuard guard(ctx);
        if (!guard.ok)
            return ctx.fail("nesting too deep");
        od::object obj;
        if (auto err = v.get_object().get(obj))
            return ctx.fail(err == simdjson::INCORRECT_TYPE ? std::string("expected an object")
                                                            : std::string(simdjson::error_message(err)));
        // out is not reset first, so members the object does not mention keep their defaults or
        // earlier values.
        return RecordTable<T>::readObject(out, obj, ctx);
    }
    // A record held by value is written even if all its fields are left out, as {}.
    static bool isDefault(const T &) { return false; }
    static void write(const T &v, JsonWriter &w) { RecordTable<T>::writeObject(v, w); }
};

// A nested record: null makes it absent; an object is read into the record already there.
template <class T>
struct Codec<Box<T>>
{
    static bool read(Box<T> &out, od::value &v, ReadContext &ctx)
    {
        bool isNull = false;
        if (!isNullValue(v, ctx, isNull))
            return false;
        if (isNull) {
            out.reset();
            return true;
        }
        // Because the existing record is reused, {"x":{"a":1},"x":{"b":2}} leaves both a and b
        // set, unlike std::optional, where the later object replaces the earlier one.
        return Codec<T>::read(out.ensure(), v, ctx);
    }
    static bool isDefault(const Box<T> &v) { return !v; }
    static void write(const Box<T> &v, JsonWriter &w)
    {
        if (v)
            Codec<T>::write(*v, w);
        else
            w.null();
    }
};

// Top level of a document -------------------------------------------------------------------

enum class DocumentResult { Value, Null, Error };

// Parses one document from UTF-8 bytes into `out` (already constructed with its defaults).
template <class T>
DocumentResult readDocument(const char *data, std::size_t size, T &out, ReadContext &ctx);

void *threadParser();                                     // the calling thread's parser
simdjson::padded_string_view padInput(const char *data, std::size_t size); // copy with padding

template <class T>
DocumentResult readDocument(const char *data, std::size_t size, T &out, ReadContext &ctx)
{
    // The cast must name the very type threadParser() creates. The document and its values borrow
    // from this parser, so no other readDocument may start on the thread until this one has
    // finished.
    auto &parser = *static_cast<od::parser *>(threadParser());
    od::document doc;
    // simdjson may read beyond the end of its input, hence the padded copy. Empty input fails
    // here.
    if (auto err = parser.iterate(padInput(data, size)).get(doc)) {
        ctx.fail(err);
        return DocumentResult::Error;
    }
    od::json_type t;
    if (auto err = doc.type().get(t)) {
        ctx.fail(err);
        return DocumentResult::Error;
    }
    // A null document is reported apart from an error, with ctx.error still empty, so callers can
    // treat it as no value.
    if (t == od::json_type::null) {
        bool n = false;
        if (auto err = doc.is_null().get(n)) {
            ctx.fail(err);
            return DocumentResult::Error;
        }
        return DocumentResult::Null;
    }
    od::value root;
    // simdjson gives no value for a scalar root, so apart from null a document has to be an object
    // or an array.
    if (auto err = doc.get_value().get(root)) {
        ctx.fail(err);
        return DocumentResult::Error;
    }
    if (!Codec<T>::read(out, root, ctx))
        return DocumentResult::Error;
    const char *trailing = nullptr;
    // The test reads backwards: current_location() fails once the input is used up, which is the
    // good case. If it succeeds, text is left over, as in {} {}.
    if (!doc.current_location().get(trailing)) {
        ctx.fail("unexpected content after the document");
        return DocumentResult::Error;
    }
    return DocumentResult::Value;
}

// Clears the writer first, since it is reused and still holds the previous document. On false the
// buffer must not be used.
template <class T>
bool writeDocument(const T &value, JsonWriter &w)
{
    w.clear();
    Codec<T>::write(value, w);
    return !w.failed();
}

JsonWriter &threadWriter();

} // namespace lumeno::json
