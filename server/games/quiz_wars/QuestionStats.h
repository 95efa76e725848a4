#pragma once
// How hard each Quiz Wars question is, as people have found it: how often it was asked of a
// person and how often answered right, kept for the life of the server process. A question
// nobody has answered yet counts as one that most people know.

#include <QHash>
#include <QString>

#include <mutex>

namespace lumeno::server {

class QuestionStats
{
public:
    static constexpr double kPriorEasiness = 0.6;
    static constexpr int kPriorWeight = 4; // answers the prior counts as

    // The share of people expected to answer `question` right.
    double easiness(const QString &question) const;
    void record(const QString &question, bool right);

    // The statistics the server's matches share.
    static QuestionStats &shared();

private:
    struct Count
    {
        int asked = 0;
        int right = 0;
    };
    mutable std::mutex m_mutex;
    QHash<QString, Count> m_counts;
};

} // namespace lumeno::server
