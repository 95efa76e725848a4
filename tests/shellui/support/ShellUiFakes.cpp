/*
 * Supplies the in-memory services, cue players and hand-driven clock that the shell tests run on.
 * A request to the scripted server is counted, then takes the next queued reply of its kind or
 * parks its coroutine until a test answers it; the answer resumes the caller inside the answering
 * call. The cue players write to one shared log, which keeps plays and stops in order. Set-up
 * installs the fakes as services before a test, and tear-down fails the parked requests before it
 * removes them.
 */
#include "ShellUiFakes.h"

#include "protocol/FrameClock.h"
#include "protocol/Timings.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "protocol/Service.h"
#include "startup/SharedData.h"

#include <cmath>

namespace lumeno::test {

QCoro::Task<ShellRequests::Reply> ScriptedServer::request(Kind kind)
{
    ++m_requests[kind];
    if (!m_script[kind].empty()) {
        Reply reply = std::move(m_script[kind].front());
        m_script[kind].pop_front();
        co_return reply;
    }
    // The queue and this frame share the Pending. answer() drops the queue's reference, and the
    // frame's own keeps the plain pointer in Wait valid until the reply is read.
    const std::shared_ptr<Pending> pending = std::make_shared<Pending>();
    m_waiting[kind].push_back(pending);
    Wait wait { pending.get() };
    Reply reply = co_await wait;
    co_return reply;
}

bool ScriptedServer::answer(Kind kind, Reply reply)
{
    if (m_waiting[kind].empty())
        return false;
    // The entry leaves the queue and gets its value before the resume, because the resumed caller
    // reads the value at once and may queue another request of the same kind.
    std::shared_ptr<Pending> pending = m_waiting[kind].front();
    m_waiting[kind].pop_front();
    pending->value = std::move(reply);
    if (pending->handle)
        pending->handle.resume();
    return true;
}

void ScriptedServer::failWaiting()
{
    // A failure may make its caller ask again; those requests fail in the next round.
    for (int round = 0; round < 4; ++round) {
        bool failed = false;
        for (int kind = 0; kind < KindCount; ++kind) {
            // The count is taken before the first answer, so requests made by resumed callers wait
            // for the next round. answer() stands left of the || so that it runs even when failed
            // is already true.
            for (auto n = m_waiting[kind].size(); n > 0; --n)
                failed = answer(static_cast<Kind>(kind), std::nullopt) || failed;
        }
        if (!failed)
            return;
    }
}

// Parked requests are dropped here without being resumed, so failWaiting() has to run first if
// their callers are to finish.
void ScriptedServer::reset()
{
    for (auto &queue : m_script)
        queue.clear();
    for (auto &queue : m_waiting)
        queue.clear();
    m_requests = {};
    sent.clear();
    disconnects = 0;
}

QCoro::Task<ShellRequests::Reply> ScriptedServer::AuthenticateUser(QString gamerTag, QString password)
{
    sent << QStringLiteral("AuthenticateUser %1 %2").arg(gamerTag, password);
    return request(Authenticate);
}

QCoro::Task<ShellRequests::Reply> ScriptedServer::SetPassword(QString password)
{
    sent << QStringLiteral("SetPassword ") + password;
    return request(Password);
}

QCoro::Task<ShellRequests::Reply> ScriptedServer::getLotteryPrizes(int lotteryId)
{
    sent << QStringLiteral("getLotteryPrizes ") + QString::number(lotteryId);
    return request(Prizes);
}

QCoro::Task<> MemoryAccount::RefreshAccountInfo()
{
    ++refreshes;
    co_return;
}

namespace {
// Indexed by audio slot: the order must follow the slots, with a name for each of the SlotCount
// slots.
const char *kCueNames[]
    = { "click", "join", "winner", "db", "menuMusic", "endLoading", "tab", "fill", "correct", "incorrect",
          "drowning", "explosion", "bombTimer", "loser", "bbMusic", "dbMusic", "tfMusic", "qwMusic" };
} // namespace

void CueLog::Player::play()
{
    playing = true;
    log->append(QStringLiteral("play ") + name);
}

void CueLog::Player::stop()
{
    playing = false;
    log->append(QStringLiteral("stop ") + name);
}

CueLog::CueLog()
{
    // Each player points at this object's log, so a CueLog must stay where it was built.
    for (int i = 0; i < SharedResources::Audio::SlotCount; ++i) {
        m_players[i].name = QString::fromLatin1(kCueNames[i]);
        m_players[i].log = &log;
    }
}

void CueLog::bind()
{
    std::array<CuePlayer *, SharedResources::Audio::SlotCount> players {};
    for (int i = 0; i < SharedResources::Audio::SlotCount; ++i) {
        m_players[i].playing = false;
        players[i] = &m_players[i];
    }
    SharedResources::Audio::Bind(players);
    Service<CuePreferences>::install(this);
    log.clear();
}

// An account without a stored language keeps the language already set.
void ShellUiEnvironment::Loader::reload()
{
    if (!env->account.language.isEmpty())
        SharedData::UserData::Language = env->account.language;
    SharedData::LoadLocalizedTexts(SharedData::UserData::Language);
}

void ShellUiEnvironment::setUp(const QString &language)
{
    LocalizationManager::LoadLocalizedText(language);
    SharedResources::resetForTests();
    DialogKit::install();
    DialogKit::hideAllForTests();
    router = std::make_unique<RouterFakes>(false);
    router->quit = [this] { ++quits; };
    texts.loaded.clear();
    Service<LocalizedTexts>::install(&texts);
    server.reset();
    account = MemoryAccount {};
    links.opened.clear();
    Service<ShellRequests>::install(&server);
    Service<AccountAccess>::install(&account);
    Service<platform::LinkOpener>::install(&links);
    assets.syncs = 0;
    assets.downloaded = true;
    Service<AssetCheck>::install(&assets);
    appData.env = this;
    Service<AppData>::install(&appData);
    Timings::current() = Timings {};
    SharedData::Debug = false;
    SharedData::CanPlaySound = true;
    SharedData::CanPlayMusic = true;
    SharedData::UserData::UserId = 0;
    SharedData::UserData::Language = language;
    cues.bind();
    quits = 0;
}

void ShellUiEnvironment::tearDown()
{
    // While the services the callers use are still in place.
    server.failWaiting();
    DialogKit::hideAllForTests();
    Service<ShellRequests>::install(nullptr);
    Service<AccountAccess>::install(nullptr);
    Service<platform::LinkOpener>::install(nullptr);
    Service<AssetCheck>::install(nullptr);
    Service<AppData>::install(nullptr);
    Service<CuePreferences>::install(nullptr);
    Service<LocalizedTexts>::install(nullptr);
    router.reset();
}

void step(int frames, double dt)
{
    for (int i = 0; i < frames; ++i)
        FrameClock::instance().step(dt);
}

void run(double seconds)
{
    // Rounding keeps a product just under a whole number from losing a frame: 2.95 s gives 177
    // frames and 0.1 s gives 6.
    step(static_cast<int>(std::lround(seconds * 60.0)));
}

} // namespace lumeno::test
