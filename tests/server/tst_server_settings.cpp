// The settings file: the example in docs/ is the built-in defaults and names every key; good
// files change what they name and nothing else; a wrong file is refused with its line, key and
// reason; a reload keeps connections and the running match's settings; rights go to account
// ids and a gamer tag taken after the settings were read gives nothing.

#include "RaceEngine.h"
#include "ServerFixture.h"

#include "ServerContext.h"
#include "handlers/RequestContext.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "startup/Config.h"
#include "store/Store.h"

#include <QFile>
#include <QTimeZone>

using namespace lumeno;
using namespace lumeno::test;
using server::SettingsFile;

namespace {

// The macro has to expand to a plain string literal, because QStringLiteral builds its data at
// compile time.
const QString kExample = QStringLiteral(LUMENO_EXAMPLE_SETTINGS);

// Truncate matters when a test rewrites the same path: a shorter text must not keep the tail of
// the longer one before it. The result is false when the file cannot be opened or fewer bytes were
// taken than given. QFile closes when it goes out of scope, so the text has left its buffer before
// the caller starts or reloads a server.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// Plays one match of the race engine to its result and returns the coins the winner was given.
int playToTheResult(Pipe &p)
{
    // Reads past the lobby's envelopes until one says the match is being played. The bound of 40
    // keeps a server that sends on without starting a match from holding the test forever.
    bool playing = false;
    for (int i = 0; i < 40 && !playing; ++i) {
        const auto d = p.nextEnvelope();
        // The failure value -1 cannot be mistaken for a prize, so the caller's QCOMPARE fails and
        // prints it.
        if (!d)
            return -1;
        playing = d->state == Codes::LOBBY_STATE_DB_PLAYING;
    }
    p.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    // The points go out without waiting for an answer to each; whatever the server sends meanwhile
    // is read and skipped by the loop below until the winner is announced.
    for (int i = 0; i < RaceEngine::kTarget; ++i)
        p.sendGameRequest(RaceEngine::kPoint);
    for (int i = 0; i < 40; ++i) {
        const auto d = p.nextEnvelope();
        if (!d)
            return -1;
        // The winner's envelope counts only with game settings in it, since the coins are read
        // from there.
        if (d->request == Codes::REQUEST_SYNC_GAME_WINNER && d->gameSettings)
            return d->gameSettings->givenCoins;
    }
    return -1;
}

// Asks the fixture for the account's state on each call and keeps nothing, so it can be used
// before and after a reload. An account without a permissions field is no admin.
bool isAdmin(ServerFixture &f, const Account &a)
{
    const AccountData s = f.state(a);
    return s.permissions && s.permissions->contains(QStringLiteral("ADMIN"));
}

} // namespace

// Three kinds of test share this class and no state. The table tests hand text straight to
// SettingsFile::read with no server running, and each _data slot fills the columns its namesake
// fetches by the same names. The start, reload and rights tests write a real file and run a
// ServerFixture on it. The pruning test works on a Store alone. A new setting usually needs a row
// in the good or wrong table as well as a line in the example file.
class TestServerSettings : public QObject
{
    Q_OBJECT

private slots:
    void exampleIsTheBuiltInDefaults();
    void goodFiles_data();
    void goodFiles();
    void wrongFiles_data();
    void wrongFiles();
    void wrongFileAtStartDoesNotStart();
    void reloadDuringAMatch();
    void rightsCannotBeClaimed();
    void boardPeriods_data();
    void boardPeriods();
    void oldScoreEventsArePruned();
};

// Two readings of the same text are compared with the key list. The settings reader gives the
// values; a plain TOML parse shows which keys are really written. The second is needed because a
// key left out of the example keeps its built-in value and would pass the comparison unnoticed.
void TestServerSettings::exampleIsTheBuiltInDefaults()
{
    QFile f(kExample);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    const server::ServerOptions defaults;
    // The defaults are the base that the file's values are laid over, and later the other side of
    // the comparison.
    const auto read = SettingsFile::read(text, kExample, defaults);
    QVERIFY2(read.options, qPrintable(read.problemTexts().join(QLatin1Char('\n'))));
    const toml::table table = toml::parse(std::string_view(text.constData(), size_t(text.size())));
    // Going through settingKeys() means that a key added there fails this test until the example
    // names it.
    for (const server::SettingKey &key : server::settingKeys()) {
        // A key that stands in the example only as a commented-out line is not found here, since
        // the parser drops comments.
        QVERIFY2(table.at_path(key.path.toStdString()),
            qPrintable(key.path + QStringLiteral(" is not in the example")));
        QVERIFY2(key.same(*read.options, defaults),
            qPrintable(key.path + QStringLiteral(" differs from the built-in value")));
    }
}

// The column "what" picks the branch of goodFiles() that turns the options into text, and
// "expected" is that text. Values the file does not name are the built-in ones, so rows that show
// them must change along with the defaults.
void TestServerSettings::goodFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    // An empty file is valid and leaves the built-in prize of 20.
    QTest::newRow("empty file") << QByteArray() << "winnerCoins"
                                << "20";
    QTest::newRow("a number") << QByteArray("[matches]\nwinner_coins = 35\n") << "winnerCoins"
                              << "35";
    // 5 minutes are 5 * 60 * 1000 = 300000 ms: the file speaks in minutes, the option holds
    // milliseconds.
    QTest::newRow("minutes to milliseconds") << QByteArray("[moderation]\nmute_minutes = 5\n") << "mute"
                                             << "300000";
    // The fee table is merged game by game. Mensch becomes 3, while TapFast, which is not named,
    // keeps its built-in 1.
    QTest::newRow("one game's fee, the others stay")
        << QByteArray("[matches.entry_fee]\nMensch = 3\n") << "fees"
        << "Mensch=3 TapFast=1";
    // A plain string stands for both languages, so the same text appears on each side of the bar.
    QTest::newRow("one text for both languages")
        << QByteArray("[startup.update]\nchanges = \"Faster lobbies\"\n") << "changes"
        << "Faster lobbies|Faster lobbies";
    QTest::newRow("two languages") << QByteArray(
        "[lottery]\ntitle = { en = \"Spring draw\", fa = \"قرعه بهار\" }\n")
                                   << "title"
                                   << "Spring draw|قرعه بهار";
    // Unlike fees, a product list is not merged. goodFiles() writes the products one after another
    // with no separator, so a single built-in product left over would make the text longer than
    // this one record.
    QTest::newRow("products replace the catalogue") << QByteArray(
        "[[store.products]]\nsku = \"cups_7\"\ncategory = \"ticket\"\nname = \"7 cups\"\ncoins = 7\n"
        "price = 60\n") << "products"
                                                    << "cups_7:ticket:7:60";
    QTest::newRow("every bot at one strength") << QByteArray("[matches]\nbot_strength = 0.25\n") << "bots"
                                               << "0.25";
    // TOML keeps 1 and 1.0 as different types, so the reader has to take an integer here as well
    // as a fraction. The row also shows that the upper end belongs to the range.
    QTest::newRow("the strong end as a whole number") << QByteArray("[matches]\nbot_strength = 1\n") << "bots"
                                                      << "1";
    // The five numbers are the TapFast hint price, the DotsAndBoxes bomb price and bombs per
    // player, the BattleBrains tube price and the QuizWars remove price. Built in they are 10 10 2
    // 10 10; here the last alone changes.
    QTest::newRow("a power-up's price") << QByteArray("[games.QuizWars]\nremove_price = 25\n") << "games"
                                        << "10 10 2 10 25";
    // Zero is a valid price, not a sign for "not set": the bomb price goes from 10 to 0 and does
    // not fall back to the default.
    QTest::newRow("free bombs, more of them")
        << QByteArray("[games.DotsAndBoxes]\nbomb_price = 0\nbombs_per_player = 5\n") << "games"
        << "10 0 5 10 10";
    // Merged by game like the fees: TapFast keeps its built-in 1000 ms.
    QTest::newRow("one game's pause, the others stay")
        << QByteArray("[games.Mensch]\ndeciding_move_pause_ms = 400\n") << "pauses"
        << "Mensch=400 TapFast=1000";
    // One array may mix both kinds. The number goes to adminIds, the string to the list of tags,
    // and the two are kept apart.
    QTest::newRow("rights by id and by tag")
        << QByteArray("[accounts]\nadmins = [12, \"Boss\"]\n") << "admins"
        << "12|Boss";
    // Single addresses and networks with a prefix length are both accepted, IPv4 beside IPv6, and
    // stay in the order written.
    QTest::newRow("trusted proxies") << QByteArray(
        "[server]\ntrusted_proxies = [\"10.0.0.5\", \"fd00::/8\"]\n")
                                     << "proxies"
                                     << "10.0.0.5,fd00::/8";
}

void TestServerSettings::goodFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    // The file name is only a label for problem texts; the text comes from the row and nothing is
    // read from disk.
    const auto read = SettingsFile::read(text, QStringLiteral("good.toml"), server::ServerOptions {});
    QVERIFY2(read.options, qPrintable(read.problemTexts().join(QLatin1Char('\n'))));
    const server::ServerOptions &o = *read.options;
    // A label in "what" that matches no branch leaves this empty, and the comparison with the
    // row's expected text then fails.
    QString got;
    if (what == QLatin1String("winnerCoins")) {
        got = QString::number(o.winnerCoins);
    } else if (what == QLatin1String("mute")) {
        got = QString::number(o.muteDurationMs);
    } else if (what == QLatin1String("fees")) {
        got = QStringLiteral("Mensch=%1 TapFast=%2")
                  .arg(o.entryFees.value(QStringLiteral("Mensch")))
                  .arg(o.entryFees.value(QStringLiteral("TapFast")));
    } else if (what == QLatin1String("changes")) {
        got = o.updateChanges.in(u"en") + QLatin1Char('|') + o.updateChanges.in(u"fa");
    } else if (what == QLatin1String("title")) {
        got = o.lotteryTitle.in(u"en") + QLatin1Char('|') + o.lotteryTitle.in(u"fa");
    } else if (what == QLatin1String("products")) {
        for (const server::ProductOffer &p : o.products)
            got += QStringLiteral("%1:%2:%3:%4").arg(p.sku, p.category).arg(p.coins).arg(p.price);
    } else if (what == QLatin1String("bots")) {
        got = QString::number(o.botStrength);
    } else if (what == QLatin1String("games")) {
        got = QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(o.tapFastHintPrice)
                  .arg(o.dotsAndBoxesBombPrice)
                  .arg(o.dotsAndBoxesBombsPerPlayer)
                  .arg(o.battleBrainsTubePrice)
                  .arg(o.quizWarsRemovePrice);
    } else if (what == QLatin1String("pauses")) {
        got = QStringLiteral("Mensch=%1 TapFast=%2")
                  .arg(o.decidingMovePauseMs.value(QStringLiteral("Mensch")))
                  .arg(o.decidingMovePauseMs.value(QStringLiteral("TapFast")));
    } else if (what == QLatin1String("proxies")) {
        got = o.trustedProxies.join(QLatin1Char(','));
    } else if (what == QLatin1String("admins")) {
        // Takes the first id without a check, so a row with this label must name at least one
        // account by number. With exactly one id the set's order does not matter.
        got = QString::number(*o.adminIds.begin()) + QLatin1Char('|') + o.admins.join(QLatin1Char(','));
    }
    QCOMPARE(got, expected);
}

// Each row holds a single mistake, because wrongFiles() asks for exactly one problem. Lines count
// from 1, keys are full dotted paths, and "reason" is a piece of the message, so the wording
// around it may change freely.
void TestServerSettings::wrongFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason");
    // When the text does not parse there is no key to name, so "(file)" stands in its place. The
    // reason is left empty since any message will do here; the test still refuses a blank one.
    QTest::newRow("not TOML") << QByteArray("[matches]\nwinner_coins = = 3\n") << 2 << "(file)"
                              << "";
    QTest::newRow("misspelt key") << QByteArray("[matches]\nwinner_cions = 3\n") << 2
                                  << "matches.winner_cions"
                                  << "unknown key";
    QTest::newRow("unknown section") << QByteArray("\n[match]\nwinner_coins = 3\n") << 2 << "match"
                                     << "unknown key";
    QTest::newRow("text for a number") << QByteArray("[cups]\ncap = \"five\"\n") << 2 << "cups.cap"
                                       << "whole number";
    QTest::newRow("below the range") << QByteArray("[accounts]\n\nstart_coins = -1\n") << 3
                                     << "accounts.start_coins"
                                     << "from 0 to";
    // A fraction is refused and not rounded to 2 or 3.
    QTest::newRow("fraction for a number")
        << QByteArray("[rewarded_video]\nreward = 2.5\n") << 2 << "rewarded_video.reward"
        << "whole number";
    QTest::newRow("bot strength beyond the strong end")
        << QByteArray("[matches]\nbot_strength = 1.5\n") << 2 << "matches.bot_strength"
        << "from 0 (a beginner) to 1";
    QTest::newRow("bot strength in words") << QByteArray("[matches]\nbot_strength = \"strong\"\n") << 2
                                           << "matches.bot_strength"
                                           << "must be \"rating\"";
    // Here the key itself is a game's name, so the complaint is about the game. Under [games] an
    // unlisted game is an unknown key instead, as a later row shows.
    QTest::newRow("fee of an unknown game")
        << QByteArray("[matches.entry_fee]\nChess = 2\n") << 2 << "matches.entry_fee.Chess"
        << "no game";
    QTest::newRow("negative price") << QByteArray("[games.TapFast]\nhint_price = -5\n") << 2
                                    << "games.TapFast.hint_price"
                                    << "from 0 to";
    QTest::newRow("price as a text") << QByteArray("[games.BattleBrains]\n\ntube_price = \"ten\"\n") << 3
                                     << "games.BattleBrains.tube_price"
                                     << "whole number";
    QTest::newRow("bombs beyond the bound")
        << QByteArray("[games.DotsAndBoxes]\nbombs_per_player = 1000\n") << 2
        << "games.DotsAndBoxes.bombs_per_player"
        << "from 0 to 100";
    QTest::newRow("a minute's pause and more")
        << QByteArray("[games.Connect4]\ndeciding_move_pause_ms = 90000\n") << 2
        << "games.Connect4.deciding_move_pause_ms"
        << "from 0 to 60000";
    // Each game has its own keys: deciding_move_pause_ms is known for Connect4, but the bomb price
    // belongs to DotsAndBoxes.
    QTest::newRow("a price in another game")
        << QByteArray("[games.Connect4]\nbomb_price = 3\n") << 2 << "games.Connect4.bomb_price"
        << "unknown key";
    QTest::newRow("a game without numbers") << QByteArray("[games.Chess]\nhint_price = 3\n") << 1
                                            << "games.Chess"
                                            << "unknown key";
    // Entries of an array of tables are counted from 1 in the key, so the first product is
    // products[1].
    QTest::newRow("product of no category")
        << QByteArray("[[store.products]]\nsku = \"x\"\nname = \"X\"\ncategory = \"gift\"\n") << 4
        << "store.products[1].category"
        << "must be one of";
    QTest::newRow("sku used twice") << QByteArray(
        "[[store.products]]\nsku = \"a\"\nname = \"A\"\ncategory = \"ticket\"\n[[store.products]]\nsku = "
        "\"a\"\nname = \"B\"\ncategory = \"ticket\"\n")
                                    << 6 << "store.products[2].sku"
                                    << "used twice";
    // A value that is missing has no line of its own, so the problem points to the header of its
    // entry while the key still names what is absent.
    QTest::newRow("prize without a name")
        << QByteArray("[[lottery.prizes]]\ndescription = \"First\"\n") << 1 << "lottery.prizes[1].name"
        << "needs a name";
    // One unknown language refuses the file even though the English text beside it is fine.
    QTest::newRow("text in another language")
        << QByteArray("[lottery]\ntitle = { en = \"Draw\", de = \"Ziehung\" }\n") << 2 << "lottery.title.de"
        << "unknown language";
    QTest::newRow("not an address") << QByteArray("[server]\nlisten = \"nowhere\"\n") << 2 << "server.listen"
                                    << "not an IP address";
    // A host name is refused even next to a valid address. The key is the list's, without the
    // position of the bad entry.
    QTest::newRow("not a proxy address")
        << QByteArray("[server]\ntrusted_proxies = [\"10.0.0.5\", \"haproxy.local\"]\n") << 2
        << "server.trusted_proxies"
        << "neither an IP address nor a network";
    QTest::newRow("password in the clear")
        << QByteArray("[operator]\npassword_hash = \"hunter22\"\n") << 2 << "operator.password_hash"
        << "Argon2id";
    // A tag made of blanks counts as empty.
    QTest::newRow("empty gamer tag") << QByteArray("[accounts]\nmoderators = [\" \"]\n") << 2
                                     << "accounts.moderators"
                                     << "empty gamer tag";
    QTest::newRow("unknown time zone")
        << QByteArray("[leaderboards]\ntime_zone = \"Mars/Olympus\"\n") << 2 << "leaderboards.time_zone"
        << "not a time zone";
    // The reader looks at the disk: the folder has to exist when the settings are read.
    QTest::newRow("missing avatar folder")
        << QByteArray("[avatars]\ndirectory = \"/nonexistent/avatars\"\n") << 2 << "avatars.directory"
        << "no folder";
}

void TestServerSettings::wrongFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, key);
    QFETCH(QString, reason);
    const auto read = SettingsFile::read(text, QStringLiteral("wrong.toml"), server::ServerOptions {});
    // With a problem there are no options at all, so a caller cannot go on with a half-read file.
    QVERIFY(!read.options);
    // Checked before first() is called, which needs a list that is not empty; QCOMPARE leaves the
    // test when it fails.
    QCOMPARE(read.problems.size(), 1);
    const server::SettingsProblem &p = read.problems.first();
    QCOMPARE(p.file, QStringLiteral("wrong.toml"));
    QCOMPARE(p.line, line);
    QCOMPARE(p.key, key);
    // Every string contains the empty string, so for the row without a reason the second condition
    // is the one that tests something.
    QVERIFY2(p.reason.contains(reason) && !p.reason.isEmpty(), qPrintable(p.reason));
    // The form an operator sees is file:line: key: reason, for example "wrong.toml:2: cups.cap: "
    // and then the message.
    QVERIFY(p.text().startsWith(QStringLiteral("wrong.toml:%1: %2: ").arg(line).arg(key)));
}

// The same check through a whole server: a refused file must make start() fail, and the reason
// must reach errorString() with the full path, the line and the key.
void TestServerSettings::wrongFileAtStartDoesNotStart()
{
    ServerFixture f;
    const QString path = QFileInfo(f.dbPath()).dir().filePath(QStringLiteral("settings.toml"));
    QVERIFY(writeFile(path, "[cups]\ncap = -3\n"));
    // The options are read by start(), so the path has to be set before it.
    f.options.settingsFile = path;
    QVERIFY(!f.start());
    QVERIFY2(f.server.errorString().contains(path + QStringLiteral(":2: cups.cap: ")),
        qPrintable(f.server.errorString()));
}

void TestServerSettings::reloadDuringAMatch()
{
    ServerFixture f;
    // Puts the race engine in the place of DotsAndBoxes, so that playToTheResult() can win by
    // sending points instead of playing real moves. It must be in the options before the server
    // starts.
    f.options.engines.insert(
        Config::GAME_NAME_DOTS_AND_BOXES, [] { return std::make_unique<RaceEngine>(2, 40); });
    const QString path = QFileInfo(f.dbPath()).dir().filePath(QStringLiteral("settings.toml"));
    // The bot wait is the same 30 ms in the next valid file, so the two differ only in the prize
    // and the port.
    QVERIFY(writeFile(path, "[matches]\nwinner_coins = 20\nbot_wait_ms = 30\n"));
    f.options.settingsFile = path;
    // The command line wins over the file, on a reload too.
    f.options.commandLine = [](server::ServerOptions &o) { o.resultShowMs = 50; };
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));

    const Account a = f.guest();
    Pipe first;
    QVERIFY(first.open(f.port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    QCOMPARE(first.nextEnvelope()->response, 100);
    // Sent before the file is rewritten; what the server answers stays unread in the pipe until
    // playToTheResult() takes it after the reload.
    first.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);

    // The new file mixes a value that can change at once with one that cannot: a running server
    // keeps the port it listens on.
    QVERIFY(writeFile(path, "[matches]\nwinner_coins = 77\nbot_wait_ms = 30\n[server]\nport = 1\n"));
    const server::ReloadOutcome reloaded = f.server.reloadSettings();
    QVERIFY2(reloaded.applied, qPrintable(reloaded.summary()));
    // The reload still counts as applied, and the port is listed as waiting for a restart. The
    // second player below connects through f.port() as before.
    QCOMPARE(reloaded.restartOnly, QStringList { QStringLiteral("server.port") });
    QCOMPARE(f.server.settings()->winnerCoins, 77);
    // 50 is in neither file. It comes from the command-line callback, which therefore has to run
    // again over the newly read options.
    QCOMPARE(f.server.settings()->resultShowMs, 50);

    // The match that began before the reload ends with its own settings, on the same pipeline.
    QCOMPARE(playToTheResult(first), 20);
    // The prize is stored on the account and not only announced: 120 is the 100 from before the
    // result plus the 20 won.
    QCOMPARE(f.state(a).coins, 120);
    // One that begins after it has the new ones.
    const Account b = f.guest();
    Pipe second;
    QVERIFY(second.open(f.port(), session(b, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    QCOMPARE(second.nextEnvelope()->response, 100);
    second.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    QCOMPARE(playToTheResult(second), 77);

    // A wrong file leaves the settings in force.
    QVERIFY(writeFile(path, "[matches]\nwinner_coins = 5\nbot_wait_ms = \"soon\"\n"));
    const server::ReloadOutcome refused = f.server.reloadSettings();
    QVERIFY(!refused.applied);
    QCOMPARE(refused.problems.size(), 1);
    QVERIFY2(refused.problems.first().startsWith(path + QStringLiteral(":3: matches.bot_wait_ms: ")),
        qPrintable(refused.problems.first()));
    QCOMPARE(f.server.settings()->winnerCoins, 77);
}

// The rights move in three steps: a tag nobody holds at the start, then an account id, then the
// same tag once it has a holder. Each step checks both accounts where both exist, so a right that
// stays behind is noticed as well as one that is missing.
void TestServerSettings::rightsCannotBeClaimed()
{
    ServerFixture f;
    const QString path = QFileInfo(f.dbPath()).dir().filePath(QStringLiteral("settings.toml"));
    QVERIFY(writeFile(path, "[accounts]\nadmins = [\"Boss\"]\n"));
    f.options.settingsFile = path;
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));

    // Nobody held the tag when the settings were read: the guest who takes it gets nothing.
    const Account taker = f.member(QStringLiteral("Boss"));
    // Without an account the next check would hold for the wrong reason.
    QVERIFY(taker.id > 0);
    QVERIFY(!isAdmin(f, taker));

    // By id, the right is the account's whatever its tag.
    const Account chosen = f.guest();
    // The number is written without quotes, which makes it an id. In quotes it would be read as a
    // gamer tag.
    QVERIFY(writeFile(path, QStringLiteral("[accounts]\nadmins = [%1]\n").arg(chosen.id).toUtf8()));
    QVERIFY(f.server.reloadSettings().applied);
    QVERIFY(isAdmin(f, chosen));
    QVERIFY(!isAdmin(f, taker));

    // A tag held when the settings are read is bound to its holder.
    QVERIFY(writeFile(path, "[accounts]\nadmins = [\"Boss\"]\n"));
    const server::ReloadOutcome bound = f.server.reloadSettings();
    QVERIFY(bound.applied);
    // The outcome reports whom the tag was bound to, with the account id, so the operator can see
    // who received the right.
    QVERIFY2(bound.rights.first().contains(QString::number(taker.id)), qPrintable(bound.rights.first()));
    QVERIFY(isAdmin(f, taker));
    // Rights follow the latest file and do not add up: the id is no longer named, so its account
    // loses what the previous reload gave it.
    QVERIFY(!isAdmin(f, chosen));
}

// All times are written in UTC. "day" is the latest local midnight at or before "now", and "week"
// the local midnight that opened the current week in that zone.
void TestServerSettings::boardPeriods_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("weekStarts");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("week");
    // 4 January 2027 is a Monday, so the week that starts on Saturday began two days earlier, on
    // the 2nd.
    QTest::newRow("UTC, Saturday") << "UTC"
                                   << "saturday"
                                   << "2027-01-04T10:00:00Z"
                                   << "2027-01-04T00:00:00Z"
                                   << "2027-01-02T00:00:00Z";
    // Tehran is 3:30 ahead, so 22:00 UTC is already 01:30 on the 5th there. That day began at
    // 20:30 UTC on the 4th, and Saturday the 2nd at 20:30 UTC on the 1st.
    QTest::newRow("Tehran after its midnight, before UTC's") << "Asia/Tehran"
                                                             << "saturday"
                                                             << "2027-01-04T22:00:00Z"
                                                             << "2027-01-04T20:30:00Z"
                                                             << "2027-01-01T20:30:00Z";
    // 19:00 UTC is 22:30 on the 4th in Tehran, so the day began at 20:30 UTC on the 3rd; the week
    // is the same as in the row above.
    QTest::newRow("Tehran before its midnight") << "Asia/Tehran"
                                                << "saturday"
                                                << "2027-01-04T19:00:00Z"
                                                << "2027-01-03T20:30:00Z"
                                                << "2027-01-01T20:30:00Z";
    // Summer time puts Berlin two hours ahead, not one. Wednesday the 7th began at 22:00 UTC on
    // the 6th, and Monday the 5th at 22:00 UTC on the 4th.
    QTest::newRow("Berlin in summer time, Monday") << "Europe/Berlin"
                                                   << "monday"
                                                   << "2027-07-07T12:00:00Z"
                                                   << "2027-07-06T22:00:00Z"
                                                   << "2027-07-04T22:00:00Z";
    // A period includes its first instant: at Monday's midnight both starts are that very moment,
    // not a day or a week before.
    QTest::newRow("the first day itself") << "UTC"
                                          << "monday"
                                          << "2027-01-04T00:00:00Z"
                                          << "2027-01-04T00:00:00Z"
                                          << "2027-01-04T00:00:00Z";
}

void TestServerSettings::boardPeriods()
{
    QFETCH(QString, zone);
    QFETCH(QString, weekStarts);
    QFETCH(QString, now);
    QFETCH(QString, day);
    QFETCH(QString, week);
    // Has to come before the read, since a zone the system does not know would be refused as a
    // wrong setting and fail the row.
    if (!QTimeZone(zone.toLatin1()).isValid())
        QSKIP("this system has no time zone data for this zone (Debian's tzdata)");
    // The zone and the weekday go through the settings reader, so the row also covers how these
    // two words are understood.
    const auto read
        = SettingsFile::read(QStringLiteral("[leaderboards]\ntime_zone = \"%1\"\nweek_starts = \"%2\"\n")
                                 .arg(zone, weekStarts)
                                 .toUtf8(),
            QStringLiteral("boards.toml"), server::ServerOptions {});
    QVERIFY2(read.options, qPrintable(read.problemTexts().join(QLatin1Char('\n'))));
    const auto ms
        = [](const QString &iso) { return QDateTime::fromString(iso, Qt::ISODate).toMSecsSinceEpoch(); };
    // Formatting in UTC ends the text in Z, just as the rows are written, so plain strings can be
    // compared.
    const auto iso
        = [](qint64 at) { return QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODate); };
    QCOMPARE(iso(server::BoardPeriods::dayStart(ms(now), *read.options)), day);
    QCOMPARE(iso(server::BoardPeriods::weekStart(ms(now), *read.options)), week);
}

void TestServerSettings::oldScoreEventsArePruned()
{
    // Declared before the store, so it is destroyed after it: the database is closed before its
    // folder is removed.
    QTemporaryDir dir;
    server::Store store(dir.filePath(QStringLiteral("s.db")), QStringLiteral("prune"));
    // A new file has no tables until migrate() has run, so this must come before the account is
    // created.
    QCOMPARE(store.migrate(), server::Store::kSchemaVersion);
    const int id = store.createAccount(QStringLiteral("Pruned"), {}, true, false, 0, 0, {}, {}, 0);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    constexpr qint64 kDay = 24LL * 3600 * 1000;
    // The two ages lie on either side of the time that is kept, so the test relies on kKeptMs
    // being between 7 and 9 days. The points differ so that the ranking tells which event is left:
    // 7 is the newer one.
    QVERIFY(store.addScoreEvent(id, 5, now - 9 * kDay));
    QVERIFY(store.addScoreEvent(id, 7, now - 7 * kDay));
    QVERIFY(store.pruneScoreEvents(now - server::BoardPeriods::kKeptMs));
    const QList<server::RankRow> all = store.ranking(0);
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().points, 7);
}

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include below it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestServerSettings)
#include "tst_server_settings.moc"
