// The hub's chat room, fed what its members' pipelines say. Three members: two who may talk
// and one who is muted. The input is a script: each step is a byte and a line up to the next
// newline; the byte's low two bits choose the member (3: one of the first two gets the line
// wrapped in a chat message of the room, "message" or "newMessage.message" by the next bit)
// and its top five bits how long passed since the last step (0 to 31 tenths of the limit's
// interval). Properties: a line is stored only as a member said it, trimmed, not empty and at
// most 300 characters; the muted member stores nothing; no member stores more lines than the
// allowance and its refills since the first line allow; the room keeps at most its bound.

#include "FuzzCheck.h"
#include "HubWorld.h"

#include "ServerTexts.h"
#include "protocol/Codes.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/ChatRoomClass.h"

#include <QSet>

#include <cstdint>

using namespace lumeno;
using namespace lumeno::fuzz;
using namespace lumeno::server;

namespace {

constexpr int kInputsPerWorld = 2000;
constexpr int kLines = 3;
constexpr int kIntervalMs = 1000;
constexpr int kKept = 12;

HubWorld &world()
{
    static int used = 0;
    // Never destroyed at exit: the database connections must close before Qt's globals go.
    static HubWorld *w = nullptr;
    if (!w || ++used > kInputsPerWorld) {
        delete w;
        w = new HubWorld([](ServerOptions &o) {
            o.chatLines = kLines;
            o.chatIntervalMs = kIntervalMs;
            o.chatKeptLines = kKept;
            o.chatHistory = 5;
        });
        used = 0;
    }
    return *w;
}

QByteArray wrapped(const QByteArray &line, bool inNewMessage)
{
    ChatRoomClass c;
    c.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    const QString text = QString::fromUtf8(line);
    if (inNewMessage)
        c.newMessage.emplace().message = text;
    else
        c.message = text;
    return JsonHelper::GetUtf8(c).value_or(QByteArray());
}

// The text the room stores for a message, as a member's client would read it back.
QString said(const QByteArray &body)
{
    std::optional<ChatRoomClass> in;
    try {
        in = JsonHelper::GetObject<ChatRoomClass>(body);
    } catch (const JsonError &) {
        return {};
    }
    if (!in || in->gameRequest != Codes::GAME_REQUEST_GB_SEND_MESSAGE)
        return {};
    const QString text
        = in->newMessage && !in->newMessage->message.isEmpty() ? in->newMessage->message : in->message;
    return ServerTexts::clipped(text.trimmed(), 300).trimmed();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    quietStart(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    HubWorld &w = world();
    Hub &hub = w.hub();
    ManualClock &clock = HubWorld::clock();
    // Each script starts well after the last one, with every allowance full again.
    clock.advance(100LL * kIntervalMs);
    const qint64 start = clock.epochMs();

    quint64 pipes[3];
    int ids[3];
    for (int m = 0; m < 3; ++m) {
        PipeInfo info = w.pipeline(m, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER, QString());
        if (m == 2)
            info.mutedUntil = start + 1000LL * kIntervalMs;
        hub.attach(info);
        pipes[m] = info.id;
        ids[m] = info.userId;
    }

    QSet<QString> spoken[3];
    qint64 first[3] = { -1, -1, -1 };
    size_t at = 0;
    for (int steps = 0; at < size && steps < 64; ++steps) {
        const std::uint8_t head = data[at++];
        size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        QByteArray body(reinterpret_cast<const char *>(data + at), qsizetype(end - at));
        at = end + 1;
        clock.advance((head >> 3) * kIntervalMs / 10);
        int m = head & 3;
        if (m == 3) {
            m = (head >> 2) & 1;
            body = wrapped(body, (head >> 3) & 1);
        }
        const QString text = said(body);
        if (!text.isEmpty()) {
            spoken[m].insert(text);
            if (first[m] < 0)
                first[m] = clock.epochMs();
        }
        hub.message(pipes[m], body);
    }
    w.settle();

    const QList<ChatRow> rows = w.store().recentChat(10 * kKept);
    FUZZ_CHECK(rows.size() <= kKept, "the room keeps no more lines than its bound");
    int stored[3] = { 0, 0, 0 };
    for (const ChatRow &row : rows) {
        if (row.at < start)
            continue;
        int m = 0;
        while (m < 3 && ids[m] != row.ownerId)
            ++m;
        FUZZ_CHECK(m < 3, "a stored line has a member of the room for its owner");
        FUZZ_CHECK(m != 2, "a muted member's line is stored");
        FUZZ_CHECK(spoken[m].contains(row.message), "a line is stored as its member said it");
        FUZZ_CHECK(!row.message.isEmpty() && row.message.size() <= 300 && row.message == row.message.trimmed(),
            "a stored line is trimmed, not empty and at most 300 characters");
        ++stored[m];
    }
    for (int m = 0; m < 2; ++m) {
        if (first[m] < 0)
            continue;
        // The allowance holds kLines and fills at kLines per interval, from the first line on.
        const qint64 elapsed = clock.epochMs() - first[m];
        const qint64 allowed = kLines + (elapsed * kLines + kIntervalMs - 1) / kIntervalMs;
        FUZZ_CHECK(stored[m] <= allowed, "a member stores more lines than the limit allows");
    }
    for (quint64 p : pipes)
        hub.detached(p);
    return 0;
}
