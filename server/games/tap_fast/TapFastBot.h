#pragma once
// The Tap Fast bot: races like a person. Each bot has its own pace (a few taps a second) and
// its own carelessness; every tap comes a little early or late, now and then it taps a wrong
// number, and after its board is reset it takes a moment to find the 1 again.

#include "TapFastRules.h"

#include <functional>

namespace lumeno::server {

struct TapFastBotStyle
{
    int minIntervalMs = 250; // the quickest bot: four taps a second
    int maxIntervalMs = 500; // the slowest: two
    int minMistakePermille = 5;
    int maxMistakePermille = 30;
    int firstLookMs = 900; // looking at a new board before the first tap
    int resetPauseMs = 700; // finding the 1 again after a reset
};

class TapFastBot
{
public:
    using Random = std::function<quint32(quint32)>; // 0 .. bound - 1

    struct Pace
    {
        int intervalMs = 350;
        int mistakePermille = 10;
    };

    static Pace drawPace(const TapFastBotStyle &style, const Random &random);
    // The number the bot taps now: its next number, or now and then another one.
    static int chooseNumber(const TapFastRules &rules, int seat, const Pace &pace, const Random &random);
    // How long until the next tap: the pace give or take a quarter, longer after a reset and
    // before the first tap.
    static int delayMs(
        const TapFastBotStyle &style, const Pace &pace, const Random &random, bool afterReset, bool first);
};

} // namespace lumeno::server
