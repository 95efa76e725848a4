// The client's game pages, fed what the pipeline delivers to them during a match. The input is
// a script: its first byte chooses the page (Dots and Boxes, Battle Brains, Tap Fast, Connect
// Four, Mensch, Quiz Wars), then each step is a byte and a message up to the next newline. The
// step byte's top bits say what happens: 00 the message reaches the page, 01 the frame clock
// runs (low bits + 1) frames of 1/20 s, 10 the local player taps what the low bits name (a
// cell, tile, column, pawn or option; the left or right answer), 11 the page's power-up or back
// button. The pages are built with their asserts on (Qt's containers check every index), so a
// read outside any array or list of a page, or past a board, stops the run; Connect Four's
// landing hints besides always lie on its board.

#include "FuzzCheck.h"

#include "MatchTestSupport.h"
#include "games/battle_brains/BattleBrains.h"
#include "games/connect_four/ConnectFourPlayGround.h"
#include "games/dots_and_boxes/DBPlayground.h"
#include "games/mensch/MenschEventManager.h"
#include "games/quiz_wars/QuizWarsEventManager.h"
#include "games/tap_fast/TapFastPlayground.h"
#include "shell/dialogs/DialogKit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <memory>

using namespace lumeno;
using namespace lumeno::test;

namespace {

constexpr int kPages = 6;
constexpr int kSeats = 4;

Question question(const QString &text, int right, int left)
{
    Question q;
    q.questionText = text;
    q.rightOption = right;
    q.leftOption = left;
    return q;
}

// The match as the lobby leaves it for the page: four seats, the local player in seat `mySeat`.
void prepareMatch(int page, int mySeat)
{
    MatchState &m = MatchState::instance();
    m.setPlayerIDs(QList<int> { 100, 101, 102, 103 });
    m.setGamerTags(QList<QString> { QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two"),
        QStringLiteral("three") });
    m.setPosition(mySeat);
    m.setGameDimension(page == 0 ? 9 : 6);
    m.setNumbers(QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 });
    m.setQuestions(QList<Question> { question(QStringLiteral("7 + 5 = ?"), 12, 13),
        question(QStringLiteral("9 - 4 = ?"), 6, 5) });
    m.setPowerUpPrice(QMap<QString, int> { { QStringLiteral("TF_HINT"), 10 }, { QStringLiteral("BB_TUBE"), 10 },
        { QuizWarsEventManager::kRemovePriceKey, 10 }, { QStringLiteral("Bomb"), 10 } });
    SharedData::UserData::Coins = 100;
}

struct Page
{
    virtual ~Page() = default;
    virtual MatchServices::Listener *listener() = 0;
    virtual void tap(int k) = 0;
    virtual void button(int k) = 0;
    virtual void settle() { }
    virtual void check() const { }
};

template <typename P>
struct PageOf : Page
{
    std::unique_ptr<P> page = std::make_unique<P>();
    MatchServices::Listener *listener() override { return page.get(); }
};

struct DotsAndBoxes : PageOf<DBPlayground>
{
    void tap(int k) override { page->tapCell(k % 19 - 1, k / 19 % 19 - 1); }
    void button(int k) override
    {
        switch (k % 5) {
        case 0: page->explosionPowerUp(); break;
        case 1: page->confirmPowerUp(); break;
        case 2: page->backPowerUp(); break;
        case 3: page->tapPlate(k / 5 % (kSeats + 2) - 1); break;
        default: page->back(); break;
        }
    }
};

struct Brains : PageOf<BattleBrains>
{
    void tap(int k) override { k % 2 ? page->tapRight() : page->tapLeft(); }
    void button(int k) override { k % 2 ? page->tapTube() : page->back(); }
};

struct TapFast : PageOf<TapFastPlayground>
{
    void tap(int k) override { page->tapTile(k - 2); }
    void button(int k) override { k % 2 ? page->hintPowerUp() : page->back(); }
};

struct ConnectFour : PageOf<ConnectFourPlayGround>
{
    ConnectFour() { page->setBoardWidth(360); }
    void tap(int k) override { page->tapColumn(k % 10 - 2); }
    void button(int) override { page->back(); }
    void settle() override { page->waitForDecoding(); }
    void check() const override
    {
        for (int c = 0; c < ConnectFourPlayGround::kColumns; ++c)
            FUZZ_CHECK(page->landingRow(c) >= -1 && page->landingRow(c) < ConnectFourPlayGround::kRows,
                "a landing hint lies on the board");
    }
};

struct Mensch : PageOf<MenschEventManager>
{
    void tap(int k) override { page->tapPawn(k % 20 - 2); }
    void button(int k) override { k % 2 ? page->tapDice() : page->back(); }
};

struct QuizWars : PageOf<QuizWarsEventManager>
{
    void tap(int k) override { page->tapOption(k % 8 - 2); }
    void button(int k) override
    {
        switch (k % 3) {
        case 0: page->powerUpRemoveOptions(); break;
        case 1: page->tapPlate(k / 3 % (kSeats + 2) - 1); break;
        default: page->back(); break;
        }
    }
};

std::unique_ptr<Page> makePage(int which)
{
    switch (which) {
    case 0: return std::make_unique<DotsAndBoxes>();
    case 1: return std::make_unique<Brains>();
    case 2: return std::make_unique<TapFast>();
    case 3: return std::make_unique<ConnectFour>();
    case 4: return std::make_unique<Mensch>();
    default: return std::make_unique<QuizWars>();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int which = data[0] % kPages;
    MatchFixture f;
    // The quit dialog is the page's own or the shell's, by the first byte.
    f.sharedQuit = data[0] & 0x80;
    prepareMatch(which, (data[0] >> 3) % kSeats);
    DialogKit::hideAllForTests();
    std::unique_ptr<Page> page = makePage(which);

    size_t at = 1;
    for (int steps = 0; at < size && steps < 96; ++steps) {
        const std::uint8_t head = data[at++];
        size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        const QByteArray body(reinterpret_cast<const char *>(data + at), qsizetype(end - at));
        at = end + 1;
        const int low = head & 0x3f;
        switch (head >> 6) {
        case 0:
            // The pipeline delivers to the page that listens; a page that left its match
            // listens no more.
            if (f.listener == page->listener())
                f.listener->OnMessageReceived(body);
            break;
        case 1:
            MatchFixture::frames(low + 1, 0.05);
            break;
        case 2:
            page->tap(low);
            break;
        default:
            page->button(low);
            break;
        }
        page->settle();
        // Avatar reads the page made are answered with nothing: no picture cached.
        for (auto &read : std::exchange(f.avatarReads, {}))
            read.second(std::nullopt);
        page->check();
    }
    page.reset();
    return 0;
}
