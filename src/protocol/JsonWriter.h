#pragma once
// A compact JSON writer into a UTF-8 buffer: no whitespace, non-ASCII written raw, and only
// quotation marks, backslashes and control characters escaped.

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace lumeno::json {

class JsonWriter
{
public:
    void clear()
    {
        m_buf.clear();
        m_failed = false;
    }
    void raw(char c) { m_buf.push_back(c); }
    void raw(std::string_view s) { m_buf.append(s); }

    void key(std::string_view name)
    {
        m_buf.push_back('"');
        m_buf.append(name);
        m_buf.append("\":", 2);
    }

    template <class Int> void integer(Int value)
    {
        char tmp[24];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, value);
        m_buf.append(tmp, r.ptr);
    }

    // A float keeps a fraction part when it is whole (10.0, 10000000.0), as the peers expect.
    // A whole float is written in plain digits even where the shortest form would be an
    // exponent (1e+07); other floats take the shortest form that reads back the same.
    void number(float value)
    {
        if (!std::isfinite(value)) {
            fail();
            return;
        }
        char tmp[64]; // the largest float has 39 digits in plain form
        const bool whole = std::trunc(value) == value;
        auto r = whole ? std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::fixed)
                       : std::to_chars(tmp, tmp + sizeof tmp, value);
        m_buf.append(tmp, r.ptr);
        if (whole)
            m_buf.append(".0", 2);
    }

    void boolean(bool value) { m_buf.append(value ? std::string_view("true") : std::string_view("false")); }
    void null() { m_buf.append("null", 4); }

    void string(const QString &s);
    void string(std::string_view utf8);

    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }
    const std::string &buffer() const { return m_buf; }

private:
    void escapeAscii(char16_t c);

    std::string m_buf;
    bool m_failed = false;
};

} // namespace lumeno::json
