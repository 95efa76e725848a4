#include "Lotteries.h"

#include "Secrets.h"
#include "store/Store.h"

namespace lumeno::server {

int Lotteries::ensureRunning(Store &store, const ServerOptions &options, qint64 now)
{
    // Nodes of a hub that start together make one lottery between them.
    const JobLock lock(store, QStringLiteral("lottery"));
    if (!lock)
        return 0;
    if (const auto running = store.runningLottery())
        return running->id;
    QList<PrizeRow> prizes;
    for (const PrizeOffer &p : options.lotteryPrizes)
        prizes.append(PrizeRow { 0, 0, p.name.stored(), p.description.stored(), 0, {}, {}, false });
    return store.createLottery(options.lotteryTitle.stored(), now, now + options.lotteryDurationMs, prizes);
}

bool Lotteries::drawIfDue(Store &store, const ServerOptions &options, qint64 now)
{
    const auto running = store.runningLottery();
    if (!running || running->finishTime > now)
        return false;
    if (!store.begin())
        return false;
    // Every node's timer may come here at the same time: the first to mark the lottery drawn
    // draws it, the others find it drawn (the row waits for the first one's commit) and stop.
    if (!store.markDrawn(running->id)) {
        store.rollback();
        return false;
    }
    QList<QPair<int, int>> holders = store.ticketHolders(running->id);
    bool ok = true;
    for (const PrizeRow &prize : store.prizes(running->id)) {
        qint64 total = 0;
        for (const auto &h : holders)
            total += h.second;
        if (total <= 0)
            break;
        qint64 pick = Secrets::randomBelow(quint32(qMin<qint64>(total, 0xFFFFFFFFLL)));
        for (int i = 0; i < holders.size(); ++i) {
            pick -= holders[i].second;
            if (pick < 0) {
                ok = ok && store.setPrizeOwner(prize.id, holders[i].first);
                holders.removeAt(i); // one prize per player
                break;
            }
        }
    }
    if (!ok || !store.commit()) {
        store.rollback();
        return false;
    }
    ensureRunning(store, options, now);
    return true;
}

} // namespace lumeno::server
