// How people have answered the Quiz Wars questions.

#include "store/Store.h"

namespace lumeno::server {

// Reads the answer counts as a whole and adds new ones on top. A failed read gives nothing, while
// an empty table gives an empty hash, so callers can tell the two apart.
std::optional<QHash<QString, QuestionCount>> Store::questionCounts()
{
    auto q = query(QStringLiteral("SELECT question, asked, answered_right FROM question_stats"));
    if (!q)
        return std::nullopt;
    QHash<QString, QuestionCount> out;
    while (q->next())
        out.insert(q->value(0).toString(), { q->value(1).toInt(), q->value(2).toInt() });
    return out;
}

// Takes increments, not totals: 10 asked and 4 right plus 3 and 2 become 13 and 6. After a success
// the caller must not pass the same counts again.
bool Store::addQuestionCounts(const QHash<QString, QuestionCount> &more)
{
    if (more.isEmpty())
        return true;
    Transaction tx(*this);
    if (!tx)
        return false;
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        if (!exec(QStringLiteral("INSERT INTO question_stats (question, asked, answered_right) VALUES (?, ?, ?) "
                                 "ON CONFLICT (question) DO UPDATE SET asked = question_stats.asked + "
                                 "excluded.asked, answered_right = question_stats.answered_right + "
                                 "excluded.answered_right"),
                it.key(), it->asked, it->right))
            return false;
    }
    return tx.commit();
}

} // namespace lumeno::server
