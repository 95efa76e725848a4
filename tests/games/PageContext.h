#pragma once
// A real server engine's match context for the page tests: four people, one of them (pageSeat)
// the page under test, the others played by the test. What the engine sends that seat, or
// everyone, waits in toPage until the test delivers it, as the pipeline would; timers wait in
// `timers` until the test fires them; the page's seat pays for power-ups out of `coins`. random()
// always draws the same value, so a match plays the same way every run.

#include "hub/GameEngine.h"
#include "startup/SharedData.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace lumeno::test {

class PageContext : public server::MatchContext
{
public:
    static constexpr int kNotFinished = -99;

    PageContext(int pageSeat, quint32 draw)
        : pageSeat(pageSeat)
        , draw(draw)
    {
    }

    const int pageSeat;
    const quint32 draw;
    QList<QByteArray> toPage;
    QMap<int, int> timers; // id -> ms, while running
    QMap<int, QString> languages; // by seat; none: unknown
    int winner = kNotFinished;
    int coins = 100;
    qint64 now = 0;

    int seatCount() const override { return 4; }
    bool isBot(int) const override { return false; }
    int playerId(int seat) const override { return 100 + seat; }
    // The tags the page shows, from the settings the test gave it.
    QString gamerTag(int seat) const override { return SharedData::gamerTags->at(seat); }
    QString language(int seat) const override { return languages.value(seat); }
    void sendTo(int seat, const QByteArray &body) override
    {
        if (seat == pageSeat)
            toPage.append(body);
    }
    void broadcast(const QByteArray &body) override { toPage.append(body); }
    void startTimer(int id, int ms) override { timers[id] = ms; }
    void cancelTimer(int id) override { timers.remove(id); }
    void scheduleBotMove(int, int) override { }
    void finish(int seat) override { winner = seat; }
    void spendCoins(int seat, int amount, std::function<void(bool)> done) override
    {
        const bool paid = seat == pageSeat && coins >= amount;
        if (paid)
            coins -= amount;
        done(paid);
    }
    quint32 random(quint32 bound) override { return bound ? draw % bound : 0; }
    qint64 nowMs() const override { return now; }
};

} // namespace lumeno::test
