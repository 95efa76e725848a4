// Every wire record decoded from the same document with JsonHelper.
//
// Round trip: a record that decodes is encoded and decoded again and must come back the same,
// field by field; one more round must then give the same bytes.
//
// Validity against QJsonDocument: where JsonHelper and QJsonDocument disagree on whether a
// document is JSON, a plain reader of RFC 8259 in this file referees. JsonHelper accepting a
// JSON document that QJsonDocument refuses, or refusing for its syntax (not for a wrong type, a
// range or the nesting bound) a JSON document that QJsonDocument takes, is a fault. Allowed:
//  - JsonHelper accepts a document that is no JSON when the fault is in a value under a key the
//    record does not know: that value is skipped without being checked in full (simdjson
//    On-Demand only looks at what it reads). The check cannot tell a skipped value from a read
//    one, so any acceptance of a document that is no JSON passes;
//  - JsonHelper refuses a \u escape of half a surrogate pair (\ud800 alone), which names no
//    character: JSON's grammar allows it, QJsonDocument takes it, JsonHelper's writer never
//    produces one (it writes text as UTF-8);
//  - QJsonDocument refuses a number beyond the range of a double, too large (1e400) or too
//    small to be told from zero (1e-400), which JSON's grammar allows; JsonHelper refuses it
//    where it reads a number and skips it elsewhere;
//  - QJsonDocument refuses a document that is a single value other than an object or an array
//    (null, 5, "a"), which JSON's grammar allows at the top; JsonHelper reads such a document
//    as its own rules say (a null record is an absent one);
//  - QJsonDocument takes documents that are no JSON, which JsonHelper rightly refuses: raw
//    control characters in strings, a backslash before a character that is no escape (\q),
//    numbers such as 10. and others the referee finds.
//
// Round trip: a field that a document sets to its wire default (0, false, null) is not written
// back, so the second decode holds the record's construction default for it (the envelope's
// account); everything else must come back the same.

#include "FuzzCheck.h"

#include "protocol/JsonHelper.h"
#include "protocol/ProtocolRecords.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <simdjson.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

using namespace lumeno;

namespace {

template <class T> bool same(const T &a, const T &b);

template <class T> struct IsOptional : std::false_type
{
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type
{
};
template <class T> struct IsBox : std::false_type
{
};
template <class T> struct IsBox<Box<T>> : std::true_type
{
};
template <class T> struct IsList : std::false_type
{
};
template <class T> struct IsList<QList<T>> : std::true_type
{
};

// A value the writer leaves out.
template <class T> bool atWireDefault(const T &v)
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>)
        return v.isNull();
    else if constexpr (IsOptional<T>::value || IsBox<T>::value)
        return !v.has_value();
    else if constexpr (std::is_arithmetic_v<T>)
        return v == T {};
    else
        return false;
}

template <class T, std::size_t I> constexpr bool shadowed()
{
    constexpr auto fields = T::lumenoFields();
    constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
    bool later = false;
    [&]<std::size_t... J>(std::index_sequence<J...>)
    {
        ((later = later || (J > I && std::get<J>(fields).key == std::get<I>(fields).key)), ...);
    }
    (std::make_index_sequence<n> {});
    return later;
}

// `lenient`: a field at its wire default in `a` may hold the construction default in `b`.
template <class T> bool sameRecord(const T &a, const T &b, bool lenient)
{
    constexpr auto fields = T::lumenoFields();
    constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
    const T fresh {};
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return ([&] {
            if constexpr (shadowed<T, I>())
                return true;
            else {
                const auto member = std::get<I>(fields).member;
                if (same(a.*member, b.*member))
                    return true;
                return lenient && atWireDefault(a.*member) && same(b.*member, fresh.*member);
            }
        }() && ...);
    }
    (std::make_index_sequence<n> {});
}

template <class T> bool same(const T &a, const T &b)
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>)
        return a.isNull() == b.isNull() && a == b;
    else if constexpr (std::is_arithmetic_v<T>)
        return a == b; // -0.0 and 0.0 are one value on the wire: zero is not written
    else if constexpr (IsOptional<T>::value || IsBox<T>::value)
        return a.has_value() == b.has_value() && (!a.has_value() || same(*a, *b));
    else if constexpr (IsList<T>::value) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!same(a.at(i), b.at(i)))
                return false;
        return true;
    } else if constexpr (std::is_same_v<T, StringSet>)
        return same(a.values(), b.values());
    else if constexpr (std::is_same_v<T, QMap<QString, int>>)
        return a == b;
    else
        return sameRecord(a, b, false);
}

// What JsonHelper made of the document.
enum class Verdict { Accepted, Absent, TypeRefused, SyntaxRefused };

bool syntaxError(std::string_view what)
{
    using namespace simdjson;
    static const error_code codes[] = { TAPE_ERROR, DEPTH_ERROR, STRING_ERROR, T_ATOM_ERROR, F_ATOM_ERROR,
        N_ATOM_ERROR, NUMBER_ERROR, UTF8_ERROR, UNCLOSED_STRING, UNESCAPED_CHARS, EMPTY,
        INCOMPLETE_ARRAY_OR_OBJECT, TRAILING_CONTENT };
    for (error_code c : codes)
        if (what.ends_with(error_message(c)))
            return true;
    return what.ends_with("unexpected content after the document") || what.ends_with("invalid JSON");
}

template <class T> std::optional<T> decode(const QByteArray &bytes, Verdict &verdict)
{
    try {
        std::optional<T> v;
        if constexpr (reflect::Record<T>)
            v = JsonHelper::GetObject<T>(bytes);
        else
            v = JsonHelper::GetList<typename T::value_type>(bytes);
        verdict = v ? Verdict::Accepted : Verdict::Absent;
        return v;
    } catch (const JsonError &e) {
        verdict = syntaxError(e.what()) ? Verdict::SyntaxRefused : Verdict::TypeRefused;
        return std::nullopt;
    }
}

// A plain reader of JSON as RFC 8259 writes it, the referee when JsonHelper and QJsonDocument
// disagree: valid UTF-8, the number grammar, escapes, no raw control characters in strings,
// nothing after the value but whitespace. It also tells whether a string holds a \u escape of
// half a surrogate pair.
class StrictJson
{
public:
    explicit StrictJson(const QByteArray &doc)
        : m_p(doc.constData())
        , m_end(doc.constData() + doc.size())
    {
    }

    bool valid()
    {
        space();
        if (!value(0))
            return false;
        space();
        return m_p == m_end;
    }
    bool loneSurrogate() const { return m_loneSurrogate; }
    bool hugeNumber() const { return m_hugeNumber; }

private:
    static constexpr int kDepth = 4000;

    bool at(char c) const { return m_p < m_end && *m_p == c; }
    void space()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    bool literal(const char *word)
    {
        const std::size_t n = std::strlen(word);
        if (std::size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            return false;
        m_p += n;
        return true;
    }
    bool digits()
    {
        const char *from = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p > from;
    }
    bool number()
    {
        const char *from = m_p;
        if (!numberText())
            return false;
        const std::string text(from, m_p);
        // strtod says ERANGE when the value overflows (infinite) or underflows (zero or below the
        // smallest normal double).
        errno = 0;
        const double value = std::strtod(text.c_str(), nullptr);
        if (std::isinf(value) || errno == ERANGE)
            m_hugeNumber = true;
        return true;
    }
    bool numberText()
    {
        if (at('-'))
            ++m_p;
        if (at('0'))
            ++m_p;
        else if (!digits())
            return false;
        if (at('.')) {
            ++m_p;
            if (!digits())
                return false;
        }
        if (at('e') || at('E')) {
            ++m_p;
            if (at('+') || at('-'))
                ++m_p;
            if (!digits())
                return false;
        }
        return true;
    }
    int hex4()
    {
        if (m_end - m_p < 4)
            return -1;
        int v = 0;
        for (int k = 0; k < 4; ++k) {
            const auto c = static_cast<unsigned char>(m_p[k]);
            if (!std::isxdigit(c))
                return -1;
            v = v * 16 + (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
        }
        m_p += 4;
        return v;
    }
    // One UTF-8 sequence of two to four bytes, shortest form, no surrogates, at most U+10FFFF.
    bool utf8()
    {
        const auto b0 = static_cast<unsigned char>(*m_p);
        const int n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
        if (n == 0 || b0 > 0xF4 || m_end - m_p < n)
            return false;
        std::uint32_t cp = b0 & (0x3F >> (n - 1));
        for (int k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(m_p[k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        static const std::uint32_t least[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        m_p += n;
        return true;
    }
    bool string()
    {
        ++m_p; // the opening quotation mark
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                if (!utf8())
                    return false;
                continue;
            }
            ++m_p;
            if (c != '\\')
                continue;
            if (m_p == m_end)
                return false;
            const char e = *m_p++;
            if (e == 'u') {
                const int unit = hex4();
                if (unit < 0)
                    return false;
                if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    m_loneSurrogate = true;
                } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                    const char *mark = m_p;
                    const int low = literal("\\u") ? hex4() : -1;
                    if (low < 0xDC00 || low > 0xDFFF) {
                        m_loneSurrogate = true;
                        m_p = mark;
                    }
                }
            } else if (!std::strchr("\"\\/bfnrt", e) || e == '\0') {
                return false;
            }
        }
        return false;
    }
    bool value(int depth)
    {
        if (depth > kDepth || m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
        case '[': {
            const char close = *m_p == '{' ? '}' : ']';
            const bool object = close == '}';
            ++m_p;
            space();
            if (at(close)) {
                ++m_p;
                return true;
            }
            for (;;) {
                if (object) {
                    if (!at('"') || !string())
                        return false;
                    space();
                    if (!at(':'))
                        return false;
                    ++m_p;
                    space();
                }
                if (!value(depth + 1))
                    return false;
                space();
                if (at(close)) {
                    ++m_p;
                    return true;
                }
                if (!at(','))
                    return false;
                ++m_p;
                space();
            }
        }
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    const char *m_p;
    const char *m_end;
    bool m_loneSurrogate = false;
    bool m_hugeNumber = false;
};

// How the two parsers and the referee see one document.
struct Validity
{
    bool qt = false; // QJsonDocument takes it
    bool strict = false; // it is JSON as RFC 8259 writes it
    bool loneSurrogate = false; // a string holds half a surrogate pair
    bool hugeNumber = false; // a number beyond the range of a double, too large or too small
    bool bareValue = false; // the document is one value that is neither an object nor an array
};

template <class T> void check(const QByteArray &doc, const Validity &valid)
{
    Verdict verdict;
    const std::optional<T> first = decode<T>(doc, verdict);
    // Refused for its syntax though QJsonDocument takes it: allowed where the document is no
    // JSON (QJsonDocument's leniency) or holds half a surrogate pair (JsonHelper's refusal).
    FUZZ_CHECK(!(valid.qt && verdict == Verdict::SyntaxRefused && valid.strict && !valid.loneSurrogate),
        "JsonHelper refuses the syntax of a JSON document that QJsonDocument accepts");
    if (!first)
        return;
    // Accepted though QJsonDocument refuses it: allowed only where the document is no JSON, holds
    // a number beyond a double (the fault then being in a value the reader skipped), or is a
    // bare value, which QJsonDocument never takes.
    FUZZ_CHECK(valid.qt || !valid.strict || valid.hugeNumber || valid.bareValue,
        "JsonHelper accepts a JSON document that QJsonDocument refuses");
    if constexpr (reflect::Record<T>) {
        const std::optional<QByteArray> once = JsonHelper::GetUtf8(*first);
        FUZZ_CHECK(once.has_value(), "a decoded record cannot be encoded");
        FUZZ_CHECK(QJsonDocument::fromJson(*once).isObject(), "an encoded record is not valid JSON");
        const std::optional<T> second = decode<T>(*once, verdict);
        FUZZ_CHECK(second.has_value(), "an encoded record does not decode again");
        FUZZ_CHECK(sameRecord(*first, *second, true), "a record changes in a round trip");

        const std::optional<QByteArray> twice = JsonHelper::GetUtf8(*second);
        FUZZ_CHECK(twice.has_value(), "a decoded record cannot be encoded");
        const std::optional<T> third = decode<T>(*twice, verdict);
        FUZZ_CHECK(third.has_value() && sameRecord(*second, *third, false),
            "a record changes in its second round trip");
        FUZZ_CHECK(JsonHelper::GetUtf8(*third) == twice, "a record is not written the same way twice");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray doc(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QJsonParseError error;
    (void)QJsonDocument::fromJson(doc, &error);
    StrictJson referee(doc);
    Validity valid;
    valid.qt = error.error == QJsonParseError::NoError;
    valid.strict = referee.valid();
    valid.loneSurrogate = referee.loneSurrogate();
    valid.hugeNumber = referee.hugeNumber();
    const QByteArray text = doc.trimmed();
    valid.bareValue = !text.startsWith('{') && !text.startsWith('[');

#define LUMENO_FUZZ_RECORD(T) check<T>(doc, valid);
    LUMENO_WIRE_RECORDS(LUMENO_FUZZ_RECORD)
#undef LUMENO_FUZZ_RECORD
    check<QList<int>>(doc, valid);
    check<QList<qint64>>(doc, valid);
    check<QList<QString>>(doc, valid);
    return 0;
}
