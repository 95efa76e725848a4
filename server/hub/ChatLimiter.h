#pragma once
// How much one player may say: each player has an allowance of `lines` chat lines that fills
// back at `lines` per `intervalMs`, over the chat room and every match together. A line beyond
// the allowance is dropped; the first dropped line of a run says so, so the player is told once
// and the log gets one line per run, however long the flood. Lives on the hub's thread.

#include <QHash>
#include <QtGlobal>

namespace lumeno::server {

class ChatLimiter
{
public:
    enum class Verdict {
        Pass,
        Drop, // over the allowance; the player was told already
        FirstDrop, // over the allowance: tell the player, log it
    };

    ChatLimiter(int lines, qint64 intervalMs)
        : m_lines(lines)
        , m_intervalMs(intervalMs)
    {
    }

    // Whether `userId` may say one more line at `now` (ms); a limit of 0 lines lets every one pass.
    Verdict take(int userId, qint64 now);
    // Lines dropped for `userId` since their last line that passed.
    int dropped(int userId) const { return m_players.value(userId).dropped; }
    int tracked() const { return int(m_players.size()); }

private:
    struct Allowance
    {
        double left = 0;
        qint64 at = 0;
        int dropped = 0;
    };
    void forgetIdle(qint64 now);

    int m_lines;
    qint64 m_intervalMs;
    QHash<int, Allowance> m_players;
    qint64 m_lastSweep = 0;
};

} // namespace lumeno::server
