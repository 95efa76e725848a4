// The server's texts for players in English and Persian: the table itself, lobby names in the
// language of the pipeline's handshake, reply messages and toasts in the language of the
// request; and the active-player count (signed in and connected, the asker included).

#include "RaceEngine.h"
#include "ServerFixture.h"

#include "ActivePlayers.h"
#include "ServerContext.h"
#include "ServerTexts.h"
#include "protocol/GameCatalogue.h"
#include "protocol/WireNames.h"

#include <QRegularExpression>

using namespace lumeno;
using namespace lumeno::test;
using server::ServerTexts;
using server::Text;

namespace {

// Sorted because a translation may put its marks in another order: "%2 of %1" and "%1 of %2" both
// give %1, %2. Repeated marks are kept, so two texts match only if they use each mark equally
// often.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression mark(QStringLiteral("%\\d"));
    QStringList out;
    for (auto it = mark.globalMatch(text); it.hasNext();)
        out.append(it.next().captured());
    out.sort();
    return out;
}

// Compares with '0' to '9' by hand because QChar::isDigit() accepts Persian digits too, and those
// are just what a Persian text should contain.
bool hasAsciiDigit(const QString &text)
{
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    }
    return false;
}

// Takes the request by value and returns it, so a language can be added inside the call that sends
// it.
DataClass inLanguage(DataClass d, const QString &language)
{
    d.language = language;
    return d;
}

const QString kEn = QStringLiteral("EN");
const QString kFa = QStringLiteral("FA");

} // namespace

class TestServerTexts : public QObject
{
    Q_OBJECT

private slots:
    // Prepares the fixture without starting the server: some tests only read the text table, and
    // the toast test still has to name its admin first. Those that need a server call
    // startServer() themselves.
    void init()
    {
        f = std::make_unique<ServerFixture>();
        // Registers a factory, not an engine, so each call makes a new RaceEngine for the game
        // these tests join.
        f->options.engines.insert(QLatin1StringView(WireNames::GAME_NAME_DOTS_AND_BOXES),
            [] { return std::make_unique<RaceEngine>(2, 40); });
    }
    void cleanup() { f.reset(); }

    void everyTextInBothLanguages();
    void lobbyNames_data();
    void lobbyNames();
    void everyCatalogueGameHasItsNames();
    void lobbyNameInTheHandshakeLanguage_data();
    void lobbyNameInTheHandshakeLanguage();
    void repliesInTheRequestLanguage_data();
    void repliesInTheRequestLanguage();
    void toastsInThePipelineLanguage_data();
    void toastsInThePipelineLanguage();
    void activityInTheReadersLanguage_data();
    void activityInTheReadersLanguage();
    void activeCountsSignedInAndConnected();
    void activeWindow();

private:
    void startServer() { QVERIFY2(f->start(), qPrintable(f->server.errorString())); }
    std::unique_ptr<ServerFixture> f;
};

// Walks the table by index, which relies on the values of Text running from 0 to count() - 1
// without gaps; a text added later is then checked without a change here.
void TestServerTexts::everyTextInBothLanguages()
{
    for (int i = 0; i < ServerTexts::count(); ++i) {
        const auto id = Text(i);
        const QString en = ServerTexts::text(id, kEn);
        const QString fa = ServerTexts::text(id, kFa);
        QVERIFY2(!en.isEmpty() && !fa.isEmpty(), qPrintable(QString::number(i)));
        // Equal texts would mean that the English one was copied and not translated.
        QVERIFY2(en != fa, qPrintable(en));
        // At least one character from the Arabic block, which holds the Persian letters, must be
        // present; Latin words may stand beside it.
        QVERIFY2(fa.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"))), qPrintable(en));
        // Both languages must take the same arguments, or a value would be lost in one of them.
        QCOMPARE(placeholders(fa), placeholders(en));
        // With 12 and 345 filled in, no digit from 0 to 9 may be left. That covers the arguments,
        // digits in the wording itself, and a mark such as %3 that two arguments cannot fill.
        QString filled = ServerTexts::text(id, kFa, { 12, 345 });
        QVERIFY2(!hasAsciiDigit(filled.remove(QStringLiteral("PNG")).remove(QStringLiteral("JPEG"))),
            qPrintable(filled));
    }
}

// Besides the two languages, the rows fix the fallbacks: an empty or unknown language code reads
// English, and a game without a name shows its key.
void TestServerTexts::lobbyNames_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("lobby");
    QTest::addColumn<QString>("name");
    QTest::newRow("English") << "DotsAndBoxes"
                             << "EN" << 2 << "Dots and Boxes #2";
    QTest::newRow("Persian digits") << "DotsAndBoxes"
                                    << "FA" << 2 << "نقطه و جعبه #۲";
    // The code's case does not matter, and a longer number is turned digit by digit without a
    // thousands separator: 1907 becomes ۱۹۰۷.
    QTest::newRow("Persian, lower case code") << "Connect4"
                                              << "fa" << 1907 << "چهارتایی #۱۹۰۷";
    QTest::newRow("no language reads English") << "Connect4"
                                               << "" << 10 << "Connect Four #10";
    QTest::newRow("another language reads English") << "Mensch"
                                                    << "DE" << 3 << "Mensch #3";
    // Only the name falls back to the key; the lobby number still follows the language, so 4 is
    // written ۴.
    QTest::newRow("unknown game keeps its key") << "Chess"
                                                << "FA" << 4 << "Chess #۴";
}

void TestServerTexts::lobbyNames()
{
    QFETCH(QString, game);
    QFETCH(QString, language);
    QFETCH(int, lobby);
    QFETCH(QString, name);
    QCOMPARE(ServerTexts::lobbyName(game, lobby, language), name);
}

// gameName() answers with the key when it has no name, so a result equal to the key points to a
// game in the catalogue that the table lacks.
void TestServerTexts::everyCatalogueGameHasItsNames()
{
    for (const GameInfo &g : GameCatalogue::all()) {
        const QString key = g.keyString();
        const QString en = ServerTexts::gameName(key, kEn);
        const QString fa = ServerTexts::gameName(key, kFa);
        // Mensch is exempt because its English name is spelled like its key. Its Persian name gets
        // no such exception below.
        QVERIFY2(en != key || key == QLatin1String("Mensch"), qPrintable(key));
        QVERIFY2(fa != key && fa != en, qPrintable(key));
    }
}

// Both rows expect number 1, since each runs on a fresh server whose first lobby is the one
// joined.
void TestServerTexts::lobbyNameInTheHandshakeLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("English") << "EN"
                             << "Dots and Boxes #1";
    QTest::newRow("Persian") << "FA"
                             << "نقطه و جعبه #۱";
}

void TestServerTexts::lobbyNameInTheHandshakeLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    startServer();
    const Account a = f->guest();
    Pipe p;
    // The language is given here, with the handshake. The ready message below passes none, so the
    // lobby name in the settings can only follow this one.
    QVERIFY(
        p.open(f->port(), inLanguage(session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER), language)));
    QCOMPARE(p.nextEnvelope()->response, 100);
    p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    const auto settings = p.nextEnvelope();
    // Checked before the fields are read, as both the envelope and its game settings are optional.
    QVERIFY(settings && settings->gameSettings);
    QCOMPARE(settings->request, Codes::REQUEST_SYNC_GAME_SETTINGS);
    QCOMPARE(settings->gameSettings->lobbyName, name);
}

void TestServerTexts::repliesInTheRequestLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    // Each tuple holds a language and its three expected messages, which makes six rows; the
    // second column tells the test which failing request to build.
    for (const auto &[language, wrong, tag, unknown] : {
             std::tuple { "EN", "Wrong gamer tag or password.",
                 "The gamer tag must have 3 to 16 English letters, digits or _.", "Unknown request." },
             std::tuple { "FA", "نام کاربری یا رمز اشتباهه.",
                 "نام کاربری باید ۳ تا ۱۶ حرف انگلیسی، رقم یا _ باشه.", "این درخواست شناخته نشد." },
         }) {
        QTest::addRow("%s wrong password", language) << language << "password" << wrong;
        QTest::addRow("%s gamer tag rule", language) << language << "tag" << tag;
        QTest::addRow("%s unknown request", language) << language << "unknown" << unknown;
    }
}

// Builds one of three requests that must fail, each for a different reason, and compares the whole
// message, so a change of wording in the table has to be made here too.
void TestServerTexts::repliesInTheRequestLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, what);
    QFETCH(QString, message);
    startServer();
    DataClass d;
    if (what == QLatin1String("password")) {
        // The account is created first, so that the gamer tag exists and the password is what
        // fails.
        f->member(QStringLiteral("Someone"));
        d = envelope(Codes::REQUEST_AUTHENTICATE_USER);
        d.account->gamerTag = QStringLiteral("Someone");
        d.account->password = QStringLiteral("wrong123");
    } else if (what == QLatin1String("tag")) {
        d = session(f->guest(), Codes::REQUEST_COMPLETE_ACCOUNT_INFO);
        // One character, below the minimum of 3 that the expected message names.
        d.account->gamerTag = QStringLiteral("x");
        d.account->password = QStringLiteral("secret12");
    } else {
        d = envelope(987654);
    }
    // The language is set in one place for all three requests; two of them belong to no signed-in
    // session, so it has to be read from the request itself.
    const auto r = exchange(f->port(), inLanguage(d, language));
    QVERIFY(r);
    QCOMPARE(r->response, Codes::RESPONSE_NOK);
    QCOMPARE(r->message, message);
}

void TestServerTexts::toastsInThePipelineLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("warned");
    QTest::addColumn<QString>("muted");
    QTest::newRow("English") << "EN"
                             << "A moderator has warned you."
                             << "You are muted and cannot chat for now.";
    QTest::newRow("Persian") << "FA"
                             << "یه ناظر بهت اخطار داد."
                             << "فعلا صدات بسته شده و نمی تونی گفتگو کنی.";
}

void TestServerTexts::toastsInThePipelineLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, warned);
    QFETCH(QString, muted);
    // Has to come before startServer(), which is why init() leaves the start to the tests.
    f->options.admins = QStringList { QStringLiteral("Boss") };
    startServer();
    const Account boss = f->member(QStringLiteral("Boss"));
    QVERIFY(f->bindRights());
    const Account target = f->guest();
    Pipe tp;
    QVERIFY(
        tp.open(f->port(), inLanguage(session(target, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER), language)));
    // The handshake's reply and the recent messages are read off first, so the next envelope is
    // the warning's toast.
    QCOMPARE(tp.nextEnvelope()->response, 100);
    QVERIFY(!tp.next().isNull()); // recent messages
    // The moderator's request is in English; the target reads its own language.
    const auto act = [&](int code) {
        DataClass d = inLanguage(session(boss, code), kEn);
        // The report carries no payload, so the target gets the server's own warning text. With a
        // payload, the toast shows the moderator's words instead.
        d.report.emplace().userID = target.id;
        return exchange(f->port(), d)->response;
    };
    QCOMPARE(act(Codes::REQUEST_WARN_PLAYER), 100);
    const auto toast = tp.nextEnvelope();
    QVERIFY(toast && toast->toast);
    QCOMPARE(toast->toast->message, warned);

    QCOMPARE(act(Codes::REQUEST_MUTE_PLAYER), 100);
    ChatRoomClass line;
    line.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    line.message = QStringLiteral("hello?");
    // Declared outside the lambda so that the reply which ended the retries is still there for the
    // comparison after them.
    std::optional<DataClass> back;
    // Each try sends the line again and waits for its answer, until a toast comes back or the time
    // runs out.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            tp.send(*JsonHelper::GetUtf8(line));
            back = tp.nextEnvelope(1000);
            return back && back->toast;
        }(),
        3000);
    QCOMPARE(back->toast->message, muted);
}

void TestServerTexts::activityInTheReadersLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("inMatch");
    QTest::addColumn<QString>("activity");
    QTest::newRow("English, in a match") << "EN" << true << "Playing Dots and Boxes";
    QTest::newRow("Persian, in a match") << "FA" << true << "در حال بازی نقطه و جعبه";
    // Signed in and using the app without a pipeline (the main menu, the store): online too.
    QTest::newRow("English, around the hub") << "EN" << false << "Looking around Lumeno";
    QTest::newRow("Persian, around the hub") << "FA" << false << "در حال گشت زدن توی لومنو";
}

// The player becomes active in one of two ways, then a second account asks for the profile. Both
// ways must give online status 1; only the activity text differs.
void TestServerTexts::activityInTheReadersLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, inMatch);
    QFETCH(QString, activity);
    startServer();
    const Account player = f->guest();
    const Account reader = f->guest();
    Pipe p;
    if (inMatch) {
        // The player's own language does not matter: the reader reads theirs.
        QVERIFY(p.open(
            f->port(), inLanguage(session(player, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER), kFa)));
        QCOMPARE(p.nextEnvelope()->response, 100);
    } else {
        // An ordinary request is enough to count as online, with no pipe opened.
        QCOMPARE(f->call(player, Codes::REQUEST_GET_FRIENDS_LIST)->response, 100);
    }
    DataClass d = inLanguage(session(reader, Codes::REQUEST_GET_PLAYER_PROFILE), language);
    d.lowerSubRequest = Codes::REQUEST_BASIC_DATA;
    d.player.emplace().id = player.id;
    const auto r = exchange(f->port(), d);
    QVERIFY(r && r->player);
    QCOMPARE(r->player->onlineStatus, 1);
    QCOMPARE(r->player->activity, activity);
}

void TestServerTexts::activeCountsSignedInAndConnected()
{
    startServer();
    // Returns -1 when the reply, the counts or the key is missing, so that a missing value cannot
    // pass for a count of 0.
    const auto count = [&](int asker, const QString &key = QStringLiteral("Total")) {
        DataClass d = envelope(Codes::REQUEST_GET_ACTIVE_PLAYERS);
        d.account->id = asker;
        const auto r = exchange(f->port(), d);
        return r && r->onlinePlayers ? r->onlinePlayers->value(key, -1) : -1;
    };
    // Nobody has signed in yet, and an asker with id 0 adds nothing to the count.
    QCOMPARE(count(0), 0);
    const Account a = f->guest();
    QCOMPARE(count(a.id), 1); // the asker, just signed in, with no pipeline open
    const Account b = f->guest();
    QCOMPARE(count(0), 2);
    QCOMPARE(count(a.id), 2); // counted once

    // In a lobby: counted for the game and still once in the total.
    Pipe p;
    QVERIFY(p.open(f->port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    QCOMPARE(p.nextEnvelope()->response, 100);
    // The question comes from b, who is signed in but in no lobby: b counts in the total and not
    // for the game.
    QCOMPARE(count(b.id, QStringLiteral("DotsAndBoxes")), 1);
    QCOMPARE(count(b.id), 2);

    // The total-count request answers the same.
    DataClass total = envelope(Codes::REQUEST_GET_TOTAL_ACTIVE_PLAYERS);
    const auto r = exchange(f->port(), total);
    QVERIFY(r && r->onlinePlayers);
    QCOMPARE(r->onlinePlayers->value(QStringLiteral("Total")), 2);
}

// Drives the count directly, without a server, and passes the time in with each call, so the
// window can run out without waiting.
void TestServerTexts::activeWindow()
{
    server::Presence presence;
    server::ActivePlayers active(1000);
    const qint64 t0 = 1'700'000'000'000;
    active.seen(1, t0);
    active.seen(2, t0 + 500);
    QCOMPARE(active.total(presence, t0 + 500), 2);
    presence.join(2, QStringLiteral("DotsAndBoxes"), QStringLiteral("DotsAndBoxes"));
    presence.join(3, QStringLiteral("ChatRoom"), QString());
    // 1 was seen 600 ago, within the window of 1000; 2 was seen and is connected; 3 is connected
    // without ever having been seen.
    QCOMPARE(active.total(presence, t0 + 600), 3); // 2 once, though seen and connected
    // Past the window only the open pipelines count, and whoever asks.
    QCOMPARE(active.total(presence, t0 + 1600), 2);
    // Both sightings are now too old, at 1600 and 1100, which leaves 2 and 3 through their
    // pipelines; naming 1 as the asker makes it three.
    QCOMPARE(active.total(presence, t0 + 1600, 1), 3);
    presence.leave(2, QStringLiteral("DotsAndBoxes"));
    // Only 3 is left. Having asked at this same moment did not mark 1 as seen, or the total would
    // be 2.
    QCOMPARE(active.total(presence, t0 + 1600), 1);
    // A new sighting starts the window afresh, so 1 counts again beside the connected 3.
    active.seen(1, t0 + 2600);
    QCOMPARE(active.total(presence, t0 + 2600), 2);
}

QTEST_GUILESS_MAIN(TestServerTexts)
#include "tst_server_texts.moc"
