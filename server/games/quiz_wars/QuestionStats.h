#pragma once
// How hard each Quiz Wars question is, as people have found it: how often it was asked of a
// person and how often answered right. The counts live in the store (every node adds its own),
// are read when the server starts and written every minute and when it stops. A question
// nobody has answered yet counts as one that most people know.

#include "ServerOptions.h"
#include "store/Store.h"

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

    // The store's counts in place of what is known, with what was recorded here and not yet
    // taken for the store on top.
    void load(const QHash<QString, QuestionCount> &stored);
    // What was recorded since the last take, for the store (it stays counted here); what the
    // store could not take goes back to be taken again.
    QHash<QString, QuestionCount> takeRecorded();
    void putBack(const QHash<QString, QuestionCount> &unsaved);

    // Reads and writes these counts with the server's store (ServerOptions::keptData).
    ServerOptions::KeptData kept();

    // The statistics the server's matches share.
    static QuestionStats &shared();

private:
    mutable std::mutex m_mutex;
    QHash<QString, QuestionCount> m_counts;
    QHash<QString, QuestionCount> m_recorded; // not yet taken for the store
};

} // namespace lumeno::server
