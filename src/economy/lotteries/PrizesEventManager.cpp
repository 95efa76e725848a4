/*
 * Loads the running lottery, fills the prize list and marquee from it, and counts down to its
 * draw. The work crosses two threads: the main thread fetches, stores replies and emits changed,
 * while the process's one countdown thread only measures time and posts its updates through
 * Dispatcher. An atomic token names the countdown allowed to run, and raising it is how a running
 * one is told to end. Each countdown that reaches the draw posts a new fetch, and its reply either
 * starts the next countdown or schedules another request.
 */
#include "PrizesEventManager.h"

#include "economy/common/EconomyRequests.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/Dispatcher.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/Service.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/Utilities.h"
#include "startup/SharedData.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumeno {

namespace {

using L = LocalizationManager;

// The process's one countdown thread. A new countdown ends the running one first, a panel that
// goes ends it, and the last one ends when the process does: its token is taken, its wait cut
// short and the thread joined, so it never outlives the clock and the dispatcher it uses.
class CountdownThread
{
public:
    // Joining here matters because destroying a std::thread that is still joinable terminates the
    // process.
    ~CountdownThread() { stop(); }

    // Runs `run` with the token it holds.
    void start(std::function<void(qint64 token)> run)
    {
        // The old thread has to be joined before m_thread is assigned below: assigning over a
        // joinable std::thread terminates the process.
        stop();
        qint64 token = 0;
        {
            std::lock_guard lock(m_mutex);
            // Token and m_running are set together before the thread starts, so its first wait
            // already compares equal values. The first countdown gets token 1; replacing it makes
            // stop() raise the token to 2 and the new one take 3.
            token = ++PrizesEventManager::CountdownToken();
            m_running = token;
        }
        m_thread = std::thread(std::move(run), token);
    }

    void stop()
    {
        if (!m_thread.joinable())
            return;
        {
            // The token changes under the mutex that wait() holds while testing it. Without the
            // lock the change could fall between that test and the sleep, the notification would
            // be missed, and the join would last for the rest of the tick.
            std::lock_guard lock(m_mutex);
            ++PrizesEventManager::CountdownToken();
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // On the countdown's thread: `ms`, or less when the countdown is ended meanwhile.
    void wait(int ms)
    {
        // Testing the token as the wait's condition covers spurious wakeups, and also a token
        // raised before the wait began, which makes it return at once.
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(ms),
            [this] { return PrizesEventManager::CountdownToken().load() != m_running; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    qint64 m_running = 0;
};

CountdownThread &countdownThread()
{
    static CountdownThread thread;
    return thread;
}

PrizesEventManager::Sleep defaultSleep()
{
    return [](int ms) { countdownThread().wait(ms); };
}

PrizesEventManager::Sleep &sleeper()
{
    // Holds the wait function for later countdowns. setTimer copies it, so a replacement does not
    // reach a countdown that is already running.
    static PrizesEventManager::Sleep sleep = defaultSleep();
    return sleep;
}

} // namespace

std::atomic<qint64> &PrizesEventManager::CountdownToken()
{
    static std::atomic<qint64> token { 0 };
    return token;
}

void PrizesEventManager::setSleep(Sleep sleep)
{
    // An empty function puts the default wait back.
    sleeper() = sleep ? std::move(sleep) : defaultSleep();
}

PrizesEventManager::PrizesEventManager(QObject *parent)
    : QObject(parent)
    , m_prizes(this)
    , m_winnersCaption(L::GetLocalizedValue(QStringLiteral("Winners")))
    , m_rightToLeft(SharedData::UserData::Language == QLatin1String("FA"))
{
}

PrizesEventManager::~PrizesEventManager()
{
    // The running countdown no longer holds the token: it ends now.
    countdownThread().stop();
}

void PrizesEventManager::componentComplete()
{
    GetCurrentRunningLottery();
}

void PrizesEventManager::GetCurrentRunningLottery()
{
    // The returned task is dropped: a QCoro task starts running at once and goes on without its
    // handle. Nobody awaits it, so fetchRunning has to catch exceptions itself.
    fetchRunning();
}

QCoro::Task<> PrizesEventManager::fetchRunning()
{
    try {
        // Taken before the co_await because the panel can be destroyed while the request is under
        // way; afterwards only this pointer tells whether it still exists.
        QPointer<PrizesEventManager> panel(this);
        EconomyRequests *server = Service<EconomyRequests>::get();
        if (!server)
            co_return;
        const EconomyRequests::Reply reply = co_await server->getCurrentRunningLottery();
        if (panel)
            panel->SetRunningLottery(reply);
    } catch (const std::exception &error) {
        Events::Error(error);
    }
}

QString PrizesEventManager::BuildMarquee(const Lottery &lottery)
{
    if (lottery.soldTickets <= 0)
        return {};
    return QString(12, QLatin1Char(' '))
        + Utilities::LocalizedFulfill(
            QStringLiteral("AllTicketsTillNow"), L::GetLocalizedNumber(lottery.soldTickets))
        + QString(12, QLatin1Char(' '))
        + Utilities::LocalizedFulfill(
            QStringLiteral("ParticipantsTillNow"), L::GetLocalizedNumber(lottery.participants))
        + QString(27, QLatin1Char(' ')) + L::GetLocalizedValue(QStringLiteral("WinToGetTickets"));
}

void PrizesEventManager::SetRunningLottery(const std::optional<DataClass> &reply)
{
    // A missing reply and RESPONSE_NOK both turn the page back to loading, and changed is emitted
    // only when that is a real change. The lottery, its prizes and a running countdown are kept.
    if (!reply || reply->response == Codes::RESPONSE_NOK) {
        if (!m_loading) {
            m_loading = true;
            emit changed();
        }
        return;
    }
    // Another response code, or an OK without a lottery, leaves everything as it was, including
    // the loading state.
    if (reply->response != Codes::RESPONSE_OK || !reply->lottery)
        return;
    m_loading = false;
    // Stored before the tickets are requested, because SetUserTickets writes its count into this
    // copy and ignores a reply while there is none.
    m_lottery = *reply->lottery;
    m_prizes.SetCollection(m_lottery->prizes.value_or(QList<Prize> {}));
    // A finish time equal to the present already counts as passed and takes the polling branch.
    if (Clock::instance().epochMs() < m_lottery->finishTime) {
        setTimer(m_lottery->finishTime);
        m_marquee = BuildMarquee(*m_lottery);
    } else {
        m_marquee.clear();
        // The draw may not have happened yet when the countdown ends: ask again until the
        // server answers with the next lottery.
        FrameClock::instance().after(kDrawPollSeconds, this, [this] { GetCurrentRunningLottery(); });
    }
    emit changed();
    EconomyRequests *server = Service<EconomyRequests>::get();
    if (server && server->IsLoggedIn())
        GetUserTickets(m_lottery->id);
}

void PrizesEventManager::setTimer(qint64 time)
{
    QPointer<PrizesEventManager> panel(this);
    // The wait function is copied here on the calling thread, so the countdown thread never reads
    // the shared one that setSleep may replace.
    Sleep sleep = sleeper();
    countdownThread().start(
        [time, panel, sleep](qint64 token) { RunCountdown(time, token, panel, sleep); });
}

void PrizesEventManager::RunCountdown(
    qint64 finishTime, qint64 token, QPointer<PrizesEventManager> panel, const Sleep &sleep)
{
    try {
        qint64 remaining = finishTime - Clock::instance().epochMs();
        // The loop runs on until a full second past the draw. With 2500 ms left and exact ticks it
        // posts a text at 2500, 1500, 500 and -500, then leaves at -1500 and posts the fetch.
        while (remaining >= -999) {
            // A countdown that lost its token with more than 999 ms left, say 5000, returns
            // without a fetch. With 800 left it only leaves the loop, so the fetch for the draw is
            // still posted.
            if (CountdownToken().load() != token) {
                if (remaining > 999)
                    return;
                break;
            }
            // The panel is only looked at on the main thread.
            Dispatcher::Post([panel, finishTime] {
                if (panel)
                    panel->setCountdownText(finishTime);
            });
            // Ending the countdown cuts this wait short, and the token test at the top of the loop
            // then sees the change.
            sleep(kTickMs);
            // Measured after the wait, so the loop ends within a second or two of the draw.
            remaining = finishTime - Clock::instance().epochMs();
        }
        Dispatcher::Post([panel] {
            if (panel)
                panel->GetCurrentRunningLottery();
        });
    } catch (const std::exception &error) {
        Events::Error(error);
    }
}

void PrizesEventManager::setCountdownText(qint64 finishTime)
{
    // Takes the finish time rather than the remaining time, so the text is worked out when the
    // main thread handles the post, not when the countdown thread sent it.
    m_countdown = Utilities::GetFormattedTime(finishTime);
    emit changed();
}

void PrizesEventManager::GetUserTickets(int id)
{
    fetchTickets(id);
}

QCoro::Task<> PrizesEventManager::fetchTickets(int id)
{
    try {
        QPointer<PrizesEventManager> panel(this);
        EconomyRequests *server = Service<EconomyRequests>::get();
        if (!server)
            co_return;
        const EconomyRequests::Reply reply = co_await server->getUserTickets(id);
        if (panel)
            panel->SetUserTickets(reply);
    } catch (const std::exception &error) {
        Events::Error(error);
    }
}

void PrizesEventManager::SetUserTickets(const std::optional<DataClass> &reply)
{
    // A failed or incomplete reply keeps the previous ticket text, and without a stored lottery
    // there is nothing to write the count into.
    if (!reply || reply->response != Codes::RESPONSE_OK || !reply->lottery || !m_lottery)
        return;
    // Only the player's count is taken from this reply; title, prizes and finish time stay those
    // of the running-lottery reply.
    m_lottery->purchasedTickets = reply->lottery->purchasedTickets;
    setUserTickets();
}

void PrizesEventManager::setUserTickets()
{
    if (!m_lottery)
        return;
    m_ticketsText = L::GetLocalizedNumber(m_lottery->purchasedTickets);
    emit changed();
}

} // namespace lumeno
