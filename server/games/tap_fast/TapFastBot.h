#pragma once
// The Tap Fast bot: races like a person of its strength. The time it takes to find the next
// number is drawn from the times people take on a 5×5 board of shuffled numbers (the numbers 1
// to 25 scattered over a 5×5 grid, found in order). The times are this game's own calibration,
// not a measured norm: we take most adults to need 30 to 50 s for such a board, practised young
// people about 20 s, and 15 s (0.6 s a number) to be a very quick person, and bench/opponents
// races simulated people of 48, 35 and 21 s a board against the bots with those times. The dial
// runs the bot's median time per number from 2.6 s (a slow beginner, about 65 s a board) to
// 0.62 s (about 16.5 s a board, no faster than the quickest people). Times per number are
// log-normal, as search times are. Now and then it taps a wrong number (the board then starts
// again), and numbers it found before a reset it finds again much quicker, as people do.

#include "TapFastRules.h"

#include <functional>

namespace lumeno::server {

struct TapFastBotStyle
{
    // The fastest board a very quick person finds, for the dial's strong end.
    static constexpr int kQuickestPersonBoardMs = 15000;

    int weakestFindMs = 2600; // median time to find the next number, dial 0
    int strongestFindMs = 620; // dial 1
    double spread = 0.35; // of the logarithm of the time
    int weakestMistakePermille = 20; // wrong taps per thousand, dial 0
    int strongestMistakePermille = 3; // dial 1
    int recallPercent = 35; // finding a number again after a reset, of the first time
    int firstLookMs = 900; // looking at a new board before the first search
};

class TapFastBot
{
public:
    using Random = std::function<quint32(quint32)>; // 0 .. bound - 1

    struct Pace
    {
        int findMs = 1400; // median
        int mistakePermille = 10;
    };

    // The pace of a bot at `strength` (0 beginner .. 1 strong).
    static Pace paceFor(const TapFastBotStyle &style, double strength);
    // The number the bot taps now: its next number, or now and then another one.
    static int chooseNumber(const TapFastRules &rules, int seat, const Pace &pace, const Random &random);
    // How long until the next tap: a finding time, shorter for a number `known` from before a
    // reset, longer for the first one on a new board.
    static int delayMs(const TapFastBotStyle &style, const Pace &pace, const Random &random, bool known, bool first);
};

} // namespace lumeno::server
