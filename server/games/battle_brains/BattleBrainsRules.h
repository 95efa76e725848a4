#pragma once
// The rules of one Battle Brains race, with no I/O. Every player answers their own stream of
// questions: a right answer moves their lane on by a fixed step, the first wrong answer uses up
// the one mistake allowed, and the second sends the lane back to the start with the mistake
// allowed again. A rescue tube, while it shows, takes that reset once: the lane keeps its
// progress and the mistake is allowed again. The first lane to reach 100 wins.

#include <QVector>

namespace lumeno::server {

class BattleBrainsRules
{
public:
    static constexpr int kFinish = 100;

    explicit BattleBrainsRules(int seats = 4, int step = 5);

    // What an answer did; the values of `Right` .. `Reset` are those a question message carries.
    enum class Verdict { Refused = -1, Right = 1, Wrong = 2, Reset = 3, Saved = 4 };

    int seats() const { return int(m_lanes.size()); }
    int step() const { return m_step; }
    bool validSeat(int seat) const { return seat >= 0 && seat < seats(); }

    int progress(int seat) const { return validSeat(seat) ? m_lanes[seat].progress : 0; }
    int mistakes(int seat) const { return validSeat(seat) ? m_lanes[seat].mistakes : 0; }
    // How many answers the seat has given: the place of its current question in its stream.
    int answered(int seat) const { return validSeat(seat) ? m_lanes[seat].answered : 0; }
    bool tube(int seat) const { return validSeat(seat) && m_lanes[seat].tube; }

    // Judges one answer of `seat`; refused for no seat or once the race is over.
    Verdict answer(int seat, bool right);

    // Puts the tube on the lane; false when it already has one or the race is over.
    bool giveTube(int seat);
    // Takes the tube away; false when there was none.
    bool takeTube(int seat);

    int winner() const { return m_winner; }
    bool finished() const { return m_winner >= 0; }

private:
    struct Lane
    {
        int progress = 0;
        int mistakes = 0;
        int answered = 0;
        bool tube = false;
    };

    int m_step;
    QVector<Lane> m_lanes;
    int m_winner = -1;
};

} // namespace lumeno::server
