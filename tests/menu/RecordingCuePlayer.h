#pragma once
// A cue player that only remembers what it was asked: plays, stops and whether it is playing.

#include "shell/audio/Audio.h"

#include <array>

namespace lumeno::test {

class RecordingCuePlayer : public CuePlayer
{
public:
    void play() override
    {
        ++plays;
        playing = true;
    }
    void stop() override
    {
        ++stops;
        playing = false;
    }
    bool isPlaying() const override { return playing; }

    int plays = 0;
    int stops = 0;
    bool playing = false;
};

// Eighteen recording players bound to the cue slots.
struct RecordingCues
{
    using A = SharedResources::Audio;
    std::array<RecordingCuePlayer, A::SlotCount> players;

    RecordingCues()
    {
        std::array<CuePlayer *, A::SlotCount> bound {};
        for (int i = 0; i < A::SlotCount; ++i)
            bound[i] = &players[i];
        A::Bind(bound);
    }
    ~RecordingCues() { A::Bind({}); }
    RecordingCuePlayer &operator[](A::Slot slot) { return players[slot]; }
    void clear()
    {
        for (auto &p : players)
            p.plays = p.stops = 0;
    }
};

} // namespace lumeno::test
