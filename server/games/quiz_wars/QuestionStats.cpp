/*
 * Counts under one mutex how often each question was asked and answered right. m_counts holds the
 * totals that easiness() reads, while m_recorded holds only what still has to be saved; record()
 * adds to both, and kept() ties loading and saving to a Store.
 */
#include "QuestionStats.h"

#include "Logging.h"

namespace lumeno::server {

namespace {

void add(QHash<QString, QuestionCount> &into, const QHash<QString, QuestionCount> &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        QuestionCount &c = into[it.key()];
        c.asked += it->asked;
        c.right += it->right;
    }
}

} // namespace

double QuestionStats::easiness(const QString &question) const
{
    std::lock_guard lock(m_mutex);
    const QuestionCount c = m_counts.value(question);
    // The prior acts as kPriorWeight extra answers, so an unasked question comes out at
    // kPriorEasiness and real answers gradually outweigh it.
    return (c.right + kPriorEasiness * kPriorWeight) / (c.asked + kPriorWeight);
}

void QuestionStats::record(const QString &question, bool right)
{
    std::lock_guard lock(m_mutex);
    for (QHash<QString, QuestionCount> *counts : { &m_counts, &m_recorded }) {
        QuestionCount &c = (*counts)[question];
        ++c.asked;
        c.right += right ? 1 : 0;
    }
}

void QuestionStats::load(const QHash<QString, QuestionCount> &stored)
{
    std::lock_guard lock(m_mutex);
    m_counts = stored;
    // Answers recorded before the load are not in `stored` yet: 10 asked there and 2 here make 12.
    add(m_counts, m_recorded);
}

QHash<QString, QuestionCount> QuestionStats::takeRecorded()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_recorded, {});
}

void QuestionStats::putBack(const QHash<QString, QuestionCount> &unsaved)
{
    std::lock_guard lock(m_mutex);
    // Added rather than assigned, as new answers may have come in since takeRecorded(). m_counts
    // never lost these.
    add(m_recorded, unsaved);
}

ServerOptions::KeptData QuestionStats::kept()
{
    // Both callbacks hold `this`, so the object must outlive them.
    return { [this](Store &store) {
                if (const auto stored = store.questionCounts())
                    load(*stored);
                else
                    qCWarning(lcServer) << "the Quiz Wars question counts could not be read; they start afresh";
            },
        [this](Store &store) {
            const QHash<QString, QuestionCount> fresh = takeRecorded();
            if (store.addQuestionCounts(fresh))
                return true;
            putBack(fresh);
            return false;
        } };
}

QuestionStats &QuestionStats::shared()
{
    static QuestionStats stats;
    return stats;
}

} // namespace lumeno::server
