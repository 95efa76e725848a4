#pragma once
// The running lottery on the "lotteries" page: its prizes and winners, the countdown to the draw
// (on a thread of its own, one in the whole process), the scrolling line of tickets and
// participants so far, and the player's own tickets. After the draw the next lottery is fetched,
// and asked for again while the server still answers with the one whose finish has passed.

#include "PrizesListController.h"
#include "protocol/DataClass.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace lumeno {

class PrizesEventManager : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(PrizesListController *prizes READ prizes CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString countdown READ countdown NOTIFY changed)
    Q_PROPERTY(QString marquee READ marquee NOTIFY changed)
    Q_PROPERTY(QString ticketsText READ ticketsText NOTIFY changed)
    Q_PROPERTY(QString winnersCaption READ winnersCaption CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // In Persian the marquee runs right to left, aligned middle-right, and the countdown is bold.
    Q_PROPERTY(bool rightToLeft READ rightToLeft CONSTANT)

public:
    using Sleep = std::function<void(int ms)>;

    static constexpr int kTickMs = 1000;
    // A lottery whose finish has passed is asked for again this often until the next one comes.
    static constexpr double kDrawPollSeconds = 2.0;

    explicit PrizesEventManager(QObject *parent = nullptr);
    ~PrizesEventManager() override;

    void classBegin() override { }
    void componentComplete() override;

    void GetCurrentRunningLottery();
    // Starts the countdown to `time` (epoch milliseconds) on a thread of its own.
    void setTimer(qint64 time);
    void GetUserTickets(int id);
    void setUserTickets();

    // Takes a reply to the running-lottery request (none when the exchange failed).
    void SetRunningLottery(const std::optional<DataClass> &reply);
    void SetUserTickets(const std::optional<DataClass> &reply);

    // The marquee text of a lottery; empty without tickets sold.
    static QString BuildMarquee(const Lottery &lottery);

    // The countdown's loop, run on its thread: text updates and, after the draw, the new fetch,
    // both posted to the main thread for `panel`. `token` is the value it took.
    static void RunCountdown(
        qint64 finishTime, qint64 token, QPointer<PrizesEventManager> panel, const Sleep &sleep);
    // The process-wide token naming the one countdown allowed to run.
    static std::atomic<qint64> &CountdownToken();
    // How the countdown thread waits between ticks (tests make it advance a manual clock).
    static void setSleep(Sleep sleep);

    PrizesListController *prizes() { return &m_prizes; }
    bool loading() const { return m_loading; }
    QString countdown() const { return m_countdown; }
    QString marquee() const { return m_marquee; }
    QString ticketsText() const { return m_ticketsText; }
    QString winnersCaption() const { return m_winnersCaption; }
    QString title() const { return m_lottery ? m_lottery->title : QString(); }
    bool rightToLeft() const { return m_rightToLeft; }
    const std::optional<Lottery> &currentLottery() const { return m_lottery; }

    // The countdown's text update, on the main thread.
    void setCountdownText(qint64 finishTime);

signals:
    void changed();

private:
    QCoro::Task<> fetchRunning();
    QCoro::Task<> fetchTickets(int id);

    PrizesListController m_prizes;
    bool m_loading = true;
    QString m_countdown;
    QString m_marquee;
    QString m_ticketsText;
    QString m_winnersCaption;
    bool m_rightToLeft = false;
    std::optional<Lottery> m_lottery;
};

} // namespace lumeno
