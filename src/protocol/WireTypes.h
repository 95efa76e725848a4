#pragma once
// In-memory forms of the wire types. Strings and byte arrays use Qt's null state for "absent";
// lists, grids and maps that may be absent are std::optional; nested records are Box.

#include "Box.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumeno {

template <class T>
using List = std::optional<QList<T>>;

// Two-dimensional integer array, held row by row.
using Grid = std::optional<QList<QList<int>>>;

// JSON object from string keys to integers.
using IntMap = std::optional<QMap<QString, int>>;

// A set of names that keeps the order in which names were first added, so that a record
// encodes the same way every time.
class StringSet
{
public:
    StringSet() = default;
    StringSet(std::initializer_list<QString> names)
    {
        for (const QString &n : names)
            insert(n);
    }
    bool insert(const QString &name)
    {
        if (m_items.contains(name))
            return false;
        m_items.append(name);
        return true;
    }
    bool contains(const QString &name) const { return m_items.contains(name); }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QStringList &values() const { return m_items; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    bool operator==(const StringSet &other) const { return m_items == other.m_items; }

private:
    QStringList m_items;
};

using StringSetField = std::optional<StringSet>;

} // namespace lumeno
