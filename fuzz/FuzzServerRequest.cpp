// The game server's answer to the first frame of a connection, driven in-process: the body is
// decoded as the connection decodes it, a pipeline handshake is authenticated, and any other
// request goes through the router to its handler, against an SQLite store in memory. Two
// players exist: a credential written "@A" or "@B" (with any account id) is replaced by that
// player's, so the fuzzer reaches the handlers that run under a session. Whatever the body,
// the server must answer with an envelope that the client can read.

#include "FuzzCheck.h"

#include "ServerContext.h"
#include "handlers/Router.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/JsonHelper.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>

using namespace lumeno;
using namespace lumeno::server;

namespace {

struct Player
{
    int id = 0;
    QString credential;
};

// A fresh server state: the store, the shared context, the router and the two players. It is
// made again every so many inputs, so the database stays small.
struct World
{
    explicit World(int generation)
        : context(options())
        , store(QStringLiteral(":memory:"), QStringLiteral("fuzz-%1").arg(generation))
        , router(context, store)
    {
        FUZZ_CHECK(store.isOpen() && store.migrate() == Store::kSchemaVersion, "the store opens");
        a = guest();
        b = guest();
    }

    static ServerOptions options()
    {
        ServerOptions o;
        o.fastPasswordHashing = true;
        o.moderators = { QStringLiteral("fuzz-nobody") };
        return o;
    }

    Player guest()
    {
        DataClass d;
        d.request = Codes::REQUEST_REGISTER_GUEST_USER;
        const DataClass r = router.handle(d, false);
        FUZZ_CHECK(r.response == Codes::RESPONSE_OK && r.account, "a guest registers");
        return Player { r.account->id, r.account->credential };
    }

    ServerContext context;
    Store store;
    Router router;
    Player a;
    Player b;
};

constexpr int kInputsPerWorld = 500;

World &world()
{
    static int generation = 0;
    static int used = 0;
    // Never destroyed at exit: the database connections must close before Qt's globals go.
    static World *w = nullptr;
    if (!w || ++used > kInputsPerWorld) {
        delete w;
        w = new World(++generation);
        used = 0;
    }
    return *w;
}

void signAs(DataClass &request, const World &w)
{
    if (!request.account)
        return;
    const QString &c = request.account->credential;
    const Player *p = c == QLatin1StringView("@A") ? &w.a : c == QLatin1StringView("@B") ? &w.b : nullptr;
    if (!p)
        return;
    request.account->id = p->id;
    request.account->credential = p->credential;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false\n*.info=false\n*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    World &w = world();
    const QByteArray body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    std::optional<DataClass> request;
    try {
        request = JsonHelper::GetObject<DataClass>(body.isNull() ? QByteArray("") : body);
    } catch (const JsonError &) {
        request.reset();
    }
    if (!request)
        return 0; // refused with a failure reply before any handler runs
    signAs(*request, w);

    const int sub = request->subRequest;
    const bool pipeline = request->request == Codes::REQUEST_AUTHENTICATE_SESSION
        && (ServerContext::prepareCodes().contains(sub) || sub == Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER
            || sub == Codes::REQUEST_PLAY_IN_LEAGUE);
    if (pipeline) {
        (void)w.router.authenticate(*request, Clock::instance().epochMs());
        return 0;
    }

    const DataClass reply = w.router.handle(*request, false);
    const std::optional<QByteArray> encoded = JsonHelper::GetUtf8(reply);
    FUZZ_CHECK(encoded.has_value(), "every reply can be encoded");
    std::optional<DataClass> read;
    try {
        read = JsonHelper::GetObject<DataClass>(*encoded);
    } catch (const JsonError &) {
        read.reset();
    }
    FUZZ_CHECK(read.has_value(), "the client can read every reply");
    FUZZ_CHECK(read->response == reply.response, "a reply keeps its response code");
    return 0;
}
