// What one player may say: the allowance itself (lines per interval, told once per run, players
// apart), a flood in the chat room and in a match held to the allowance (neither relayed nor
// stored beyond it, the sender told in its language), and the chat room's stored history kept
// to its bound.

#include "RaceEngine.h"
#include "ServerFixture.h"
#include "ServerTexts.h"
#include "hub/ChatLimiter.h"
#include "store/Store.h"

#include "startup/Config.h"

using namespace lumeno;
using namespace lumeno::test;
using namespace lumeno::server;

namespace {

struct Heard
{
    int lines = 0; // relayed chat lines
    // Kept as full texts in order of arrival, so a test can check wording, language and number at
    // once.
    QStringList toasts;
};

// Reads until nothing has come for `quietMs`.
Heard listen(Pipe &p, int quietMs = 300)
{
    // The wait starts afresh with each frame, so quietMs bounds the silence and not the whole
    // call. A closed pipeline ends it too, as next() then gives a null array.
    Heard heard;
    for (;;) {
        const QByteArray body = p.next(quietMs);
        if (body.isNull())
            return heard;
        const auto d = JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
        if (!d)
            continue;
        // Looked at first, so an envelope with a toast is never counted as a relayed line.
        if (d->toast)
            heard.toasts.append(d->toast->message);
        else if (d->gameRequest == Codes::GAME_REQUEST_GB_SEND_MESSAGE && d->newMessage)
            ++heard.lines;
    }
}

} // namespace

// Goes from the inside out: the limiter alone with made-up times, then a running server under a
// flood, then the store alone.
class TestServerChat : public QObject
{
    Q_OBJECT

private slots:
    // Each row: the limit, then the lines said as "user@ms", and what each one meets:
    // P passes, T is dropped and told, D is dropped quietly.
    void allowance_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("verdicts");
        QTest::newRow("a burst within the allowance") << 3 << QStringList { "1@0", "1@0", "1@0" } << "PPP";
        QTest::newRow("beyond it: told once, then quiet")
            << 3 << QStringList { "1@0", "1@0", "1@0", "1@1", "1@2", "1@3" } << "PPPTDD";
        // Three lines per 10000 ms give one back about every 3333 ms. At 100 that is not yet a
        // whole line, at 3334 it is. The last line is T and not D because the line that passed
        // ended the earlier run of drops.
        QTest::newRow("the allowance fills back with time")
            << 3 << QStringList { "1@0", "1@0", "1@0", "1@100", "1@3334", "1@3334" } << "PPPTPT";
        QTest::newRow("a whole interval silent gives it all back")
            << 3 << QStringList { "1@0", "1@0", "1@0", "1@10000", "1@10000", "1@10000", "1@10000" }
            << "PPPPPPT";
        // Both the allowance and the told-once mark belong to a player: 1 and 2 are each told, and
        // 3 still passes.
        QTest::newRow("players apart") << 1 << QStringList { "1@0", "2@0", "1@0", "2@0", "3@0" } << "PPTTP";
        // The last line meets D and not T, so the step back does not begin a new run of drops
        // either.
        QTest::newRow("a clock stepping back fills nothing")
            << 1 << QStringList { "1@5000", "1@0", "1@4999" } << "PTD";
        // A limit of 0 switches the limiter off.
        QTest::newRow("no limit") << 0 << QStringList { "1@0", "1@0", "1@0", "1@0" } << "PPPP";
    }

    void allowance()
    {
        QFETCH(int, lines);
        QFETCH(QStringList, said);
        QFETCH(QString, verdicts);
        // One limiter serves the whole row, so each line meets what the earlier ones left. Times
        // are passed in, so nothing waits for the 10000 ms.
        ChatLimiter limit(lines, 10000);
        QString got;
        for (const QString &line : said) {
            const QStringList parts = line.split(QLatin1Char('@'));
            switch (limit.take(parts[0].toInt(), parts[1].toLongLong())) {
            case ChatLimiter::Verdict::Pass:
                got += QLatin1Char('P');
                break;
            case ChatLimiter::Verdict::FirstDrop:
                got += QLatin1Char('T');
                break;
            case ChatLimiter::Verdict::Drop:
                got += QLatin1Char('D');
                break;
            }
        }
        QCOMPARE(got, verdicts);
    }

    void floodIsHeldToTheAllowance_data()
    {
        QTest::addColumn<bool>("inMatch");
        QTest::addColumn<QString>("language");
        QTest::newRow("chat room") << false << "EN";
        QTest::newRow("chat room, Persian") << false << "FA";
        QTest::newRow("match") << true << "EN";
        QTest::newRow("match, Persian") << true << "FA";
    }

    void floodIsHeldToTheAllowance()
    {
        QFETCH(bool, inMatch);
        QFETCH(QString, language);
        constexpr int kAllowed = 3;
        constexpr int kSent = 200;
        ServerFixture f;
        f.options.chatLines = kAllowed;
        f.options.chatIntervalMs = 600000; // nothing fills back during the test
        // Replaces the fixture's 60000, so a bot soon joins the lone player and the match can
        // begin.
        f.options.botWaitMs = 20;
        // The bot's first move is ten minutes away, so it cannot score and end the match while the
        // flood is being counted.
        f.options.engines.insert(
            Config::GAME_NAME_DOTS_AND_BOXES, [] { return std::make_unique<RaceEngine>(2, 600000); });
        QVERIFY2(f.start(), qPrintable(f.server.errorString()));
        const Account a = f.guest();
        const Account b = f.guest();

        DataClass hello = session(a,
            inMatch ? Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER : Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER);
        hello.language = language;
        Pipe flooder, member;
        QVERIFY(flooder.open(f.port(), hello));
        QCOMPARE(flooder.nextEnvelope()->response, 100);
        if (inMatch) {
            flooder.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
            std::optional<DataClass> d;
            // Reads past the lobby's envelopes up to a bare playing state, with neither request
            // nor gameRequest set. A timeout or a close also ends the loop, with d empty, and the
            // check below then fails.
            do
                d = flooder.nextEnvelope();
            while (
                d && !(d->state == Codes::LOBBY_STATE_DB_PLAYING && d->request == 0 && d->gameRequest == 0));
            QVERIFY(d);
        } else {
            QVERIFY(!flooder.next().isNull()); // the history
            // Joins before the flood and has its greeting and history read off, so listen() later
            // counts live lines only.
            QVERIFY(member.open(f.port(), session(b, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
            QCOMPARE(member.nextEnvelope()->response, 100);
            QVERIFY(!member.next().isNull());
        }

        // The whole flood in one write, as a pipelining client sends it.
        QByteArray flood;
        for (int i = 0; i < kSent; ++i) {
            ChatRoomClass line;
            line.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
            line.message = QStringLiteral("line %1").arg(i);
            if (!inMatch)
                line.newMessage.emplace().message = line.message;
            flood += frame::encode(*JsonHelper::GetUtf8(line));
        }
        // Written straight to the socket because the frames are already encoded; send() would wrap
        // them all in one more prefix.
        flooder.socket().write(flood);
        QVERIFY(flooder.socket().waitForBytesWritten(3000));

        const Heard own = listen(flooder);
        // The sender hears its own lines relayed, so its pipeline alone shows how many passed.
        QCOMPARE(own.lines, kAllowed);
        // Comparing the whole list also proves there was just one toast for the 197 dropped lines.
        // The 600 is the interval in seconds, 600000 / 1000.
        QCOMPARE(own.toasts, QStringList { ServerTexts::text(Text::SlowDown, language, { kAllowed, 600 }) });
        if (!inMatch) {
            QCOMPARE(listen(member).lines, kAllowed);
            // Polled, since the lines may reach the database after they were relayed. Asking for
            // up to kSent rows lets any stored beyond the allowance show up in the size.
            QTRY_COMPARE(Store(f.dbPath(), QStringLiteral("look")).recentChat(kSent).size(), kAllowed);
        }
    }

    void storedHistoryKeepsTheNewestLines()
    {
        // Declared before the store, so the directory is removed only after the store is
        // destroyed.
        QTemporaryDir dir;
        Store store(dir.filePath(QStringLiteral("chat.db")), QStringLiteral("chat"));
        QCOMPARE(store.migrate(), Store::kSchemaVersion);
        // The bound of 4 goes with every insert: after 0 to 9 have been added, 6, 7, 8 and 9
        // remain.
        for (int i = 0; i < 10; ++i)
            QVERIFY(store.addChat(ChatRow { 1, QStringLiteral("ana"), QString::number(i), i }, 4));
        // Asks for more rows than were ever added, so the size reflects what was kept and not the
        // read limit.
        const QList<ChatRow> kept = store.recentChat(100);
        QCOMPARE(kept.size(), 4);
        // The oldest kept line comes first, though the newest ones are chosen.
        QCOMPARE(kept.first().message, QStringLiteral("6"));
        QCOMPARE(kept.last().message, QStringLiteral("9"));
    }
};

QTEST_GUILESS_MAIN(TestServerChat)
#include "tst_server_chat.moc"
