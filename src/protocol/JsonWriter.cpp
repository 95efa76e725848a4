/*
 * Appends JSON string literals to the writer's buffer as UTF-8, from either UTF-16 or UTF-8 input.
 * Both overloads add the quotes and send each ASCII character through escapeAscii; they differ in
 * how they treat the rest, which one encodes and the other copies.
 */
#include "protocol/JsonWriter.h"

namespace lumeno::json {

namespace {
constexpr char kHex[] = "0123456789abcdef";
}

// Expects c below 0x80, since the default branch stores it as a single byte.
void JsonWriter::escapeAscii(char16_t c)
{
    switch (c) {
    case u'"': m_buf.append("\\\"", 2); return;
    case u'\\': m_buf.append("\\\\", 2); return;
    case u'\n': m_buf.append("\\n", 2); return;
    case u'\r': m_buf.append("\\r", 2); return;
    case u'\t': m_buf.append("\\t", 2); return;
    case u'\b': m_buf.append("\\b", 2); return;
    case u'\f': m_buf.append("\\f", 2); return;
    default:
        if (c < 0x20) {
            const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            m_buf.append(esc, 6);
        } else {
            m_buf.push_back(static_cast<char>(c));
        }
    }
}

void JsonWriter::string(const QString &s)
{
    m_buf.push_back('"');
    const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
    const char16_t *end = p + s.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            escapeAscii(static_cast<char16_t>(c));
            continue;
        }
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The p < end
        // test sends a high surrogate at the very end to the next branch.
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        // Two bytes carry 11 bits: U+00E9 becomes C3 A9.
        if (c < 0x800) {
            m_buf.push_back(static_cast<char>(0xC0 | (c >> 6)));
            m_buf.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            m_buf.push_back(static_cast<char>(0xE0 | (c >> 12)));
            m_buf.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            m_buf.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            m_buf.push_back(static_cast<char>(0xF0 | (c >> 18)));
            m_buf.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            m_buf.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            m_buf.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    m_buf.push_back('"');
}

void JsonWriter::string(std::string_view utf8)
{
    m_buf.push_back('"');
    for (char ch : utf8) {
        const auto u = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up are copied unchecked, so the caller must pass valid UTF-8.
        if (u < 0x80)
            escapeAscii(u);
        else
            m_buf.push_back(ch);
    }
    m_buf.push_back('"');
}

} // namespace lumeno::json
