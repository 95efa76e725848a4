// The client's matchmaking lobby page, fed what the pipeline delivers while players gather and
// after the match (the result). The input is a script: each step is a byte and a message up to
// the next newline. The step byte's top bits say what happens: 00 the message arrives (the
// shell keeps the match settings and the result it holds first, as the pipeline does), 01 the frame clock runs
// (low bits + 1) frames of 1/20 s, 10 the player taps the seat the low bits name (from -1), 11
// the avatar reads the page made are answered with the message as the picture's bytes (odd low
// bits: with nothing), or, low bits 62 and 63, the back and play-again buttons. Asserts are on
// (Qt's containers check every index). Properties besides: the page never holds more seats
// than a lobby has, its grid has one of its column counts, and its bar stays between empty
// and full.

#include "FuzzCheck.h"

#include "MatchTestSupport.h"
#include "match/lobby/MatchMaking.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdint>

using namespace lumeno;
using namespace lumeno::test;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    MatchFixture f;
    MatchState::instance().setPlayerIDs({});
    MatchState::instance().setGamerTags({});
    MatchMaking page;
    page.componentComplete();

    size_t at = 0;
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
            if (f.listener == &page) {
                std::optional<DataClass> d;
                try {
                    d = JsonHelper::GetObject<DataClass>(body);
                } catch (const JsonError &) {
                }
                if (d) {
                    MatchFixture::shellStores(*d);
                    if (d->request == Codes::REQUEST_SYNC_GAME_WINNER && d->gameSettings)
                        SharedData::SetResult(d->gameSettings->winner, d->gameSettings->givenScore,
                            d->gameSettings->givenCoins);
                }
                page.OnMessageReceived(body);
            }
            break;
        case 1:
            MatchFixture::frames(low + 1, 0.05);
            break;
        case 2:
            page.tapSeat(low - 1);
            break;
        default:
            if (low == 62) {
                page.back();
            } else if (low == 63) {
                page.playAgain();
            } else {
                for (auto &read : std::exchange(f.avatarReads, {}))
                    read.second(low % 2 ? MatchServices::Bytes() : MatchServices::Bytes(body));
                for (auto &read : std::exchange(f.byteRequests, {}))
                    read.second(low % 2 ? MatchServices::Bytes() : MatchServices::Bytes(body));
                for (auto &read : std::exchange(f.hashRequests, {}))
                    read.second(MatchServices::Bytes(body.left(32)));
            }
            break;
        }
        FUZZ_CHECK(page.seats()->size() <= MatchMaking::kMaxSeats, "no more seats than a lobby has");
        FUZZ_CHECK(page.columns() == -1 || page.columns() == MatchMaking::columnsFor(page.seats()->size()),
            "the grid has the column count of its seats");
        FUZZ_CHECK(page.fill() >= 0.0 && page.fill() <= 1.0, "the bar stays between empty and full");
    }
    return 0;
}
