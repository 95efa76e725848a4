#pragma once
// Scheduled work that a hub of several nodes does once per period, whichever nodes' timers fire:
// every node runs the job's timer, and a run first claims the job's lease in the store
// (`cluster_jobs`, Store::claimJob) for one period. The node that holds the lease runs the job
// each time its timer fires and renews the lease with it; the others find the lease held and
// skip. When the holder stops or dies, its lease lapses at the end of its period and the next
// node whose timer fires takes the job over. A server on its own runs the job every time.

#include <QString>

#include <functional>

namespace lumeno::server {

class Store;

class HubJob
{
public:
    // `holder`: this run of this node (its name and start, so that a node started again under
    // the same name waits out the lease of its previous run like any other node).
    HubJob(QString name, qint64 periodMs, QString holder, bool clustered);

    // On a store thread, when the job's timer fires at `now` (epoch ms): runs `job` when this
    // node holds the job for the period, in one transaction with the claim, so a job that fails
    // leaves the claim as it was (another node may run it at once). True when the job ran and
    // succeeded.
    bool run(Store &store, qint64 now, const std::function<bool(Store &)> &job) const;

    const QString &name() const { return m_name; }
    qint64 periodMs() const { return m_periodMs; }

private:
    QString m_name;
    qint64 m_periodMs;
    QString m_holder;
    bool m_clustered;
};

} // namespace lumeno::server
