// What a player edits on their own profile: texts, phone number and picture.

#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

namespace lumeno::server {

bool Store::setText(int id, const char *column, const QString &value)
{
    // The column comes from a fixed list in the handlers, never from a request.
    static const QStringList allowed
        = { QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("bio") };
    const QString col = QString::fromLatin1(column);
    if (!allowed.contains(col))
        return false;
    return exec(QStringLiteral("UPDATE accounts SET %1 = ? WHERE id = ?").arg(col), value, id);
}

bool Store::setPhone(int id, qint64 phone)
{
    return exec(QStringLiteral("UPDATE accounts SET phone = ? WHERE id = ?"), phone, id);
}

bool Store::setAgeAndSex(int id, int age, int sex)
{
    return exec(QStringLiteral("UPDATE accounts SET age = CASE WHEN ? > 0 THEN ? ELSE age END, "
                               "sex = CASE WHEN ? > 0 THEN ? ELSE sex END WHERE id = ?"),
        age, age, sex, sex, id);
}

bool Store::setPicture(int id, const QByteArray &bytes, const QByteArray &md5)
{
    return exec(
        QStringLiteral("UPDATE accounts SET picture = ?, picture_md5 = ? WHERE id = ?"), bytes, md5, id);
}

std::optional<QByteArray> Store::picture(int id)
{
    const auto r = row(QStringLiteral("SELECT picture FROM accounts WHERE id = ?"), id);
    if (!r || r->value(0).isNull())
        return std::nullopt;
    return r->value(0).toByteArray();
}

} // namespace lumeno::server
