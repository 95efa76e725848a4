/*
 * Runs a job directly on a lone server, or under a claim and inside a transaction when clustered.
 */
#include "cluster/HubJob.h"

#include "store/Store.h"

namespace lumeno::server {

HubJob::HubJob(QString name, qint64 periodMs, QString holder, bool clustered)
    : m_name(std::move(name))
    , m_periodMs(periodMs)
    , m_holder(std::move(holder))
    , m_clustered(clustered)
{
}

bool HubJob::run(Store &store, qint64 now, const std::function<bool(Store &)> &job) const
{
    if (!m_clustered)
        return job(store);
    Transaction tx(store);
    if (!tx || !store.claimJob(m_name, m_holder, now, now + m_periodMs))
        return false;
    // A job that returns false never reaches the commit, so its claim is not kept.
    return job(store) && tx.commit();
}

} // namespace lumeno::server
