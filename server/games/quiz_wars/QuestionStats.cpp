#include "QuestionStats.h"

namespace lumeno::server {

double QuestionStats::easiness(const QString &question) const
{
    std::lock_guard lock(m_mutex);
    const Count c = m_counts.value(question);
    return (c.right + kPriorEasiness * kPriorWeight) / (c.asked + kPriorWeight);
}

void QuestionStats::record(const QString &question, bool right)
{
    std::lock_guard lock(m_mutex);
    Count &c = m_counts[question];
    ++c.asked;
    c.right += right ? 1 : 0;
}

QuestionStats &QuestionStats::shared()
{
    static QuestionStats stats;
    return stats;
}

} // namespace lumeno::server
