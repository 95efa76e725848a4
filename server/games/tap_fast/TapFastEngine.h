#pragma once
// Tap Fast in the lobby framework: up to four players race on the same shuffled board of 1 to
// 25 (sent with the match settings). The engine judges every tap of every player on its own:
// the next number moves that player on and every player hears the new progress (2) with their
// own value and the leader's; anything else puts that player back to the start (3, to that
// player only). The hint (4) is sold once per player and match, for coins taken in one store
// transaction. The first to find all the numbers wins. Bots race at a human pace.

#include "TapFastBot.h"
#include "TapFastRules.h"
#include "hub/GameEngine.h"

#include <QList>
#include <QSet>
#include <QVector>

namespace lumeno::server {

struct ServerOptions;

struct TapFastOptions
{
    int count = 25; // the numbers 1 .. count
    int hintPrice = 10;
    quint32 seed = 0; // of the board's shuffle; 0: a fresh one per match
    // Taps a player may make in a second; more are dropped unanswered (no person taps that
    // fast), so a flooding client costs the hub little and its answers stay few. 0: no cap.
    int maxTapsPerSecond = 40;
    TapFastBotStyle bots;
};

class TapFastEngine : public GameEngine
{
public:
    using Options = TapFastOptions;

    static inline const QString kHintPriceKey = QStringLiteral("TF_HINT");
    static inline const QString kHintUsedText
        = QStringLiteral("You have already used the hint in this match.");
    static inline const QString kHintUnpaidText
        = QStringLiteral("You do not have enough coins for the hint.");

    explicit TapFastEngine(Options options = {});

    // Offers the game under its key with an engine per lobby made from `options`.
    static void registerWith(ServerOptions &server, Options options = {});

    const TapFastRules &rules() const { return m_rules; }
    const QList<int> &numbers() const { return m_numbers; }
    const TapFastBot::Pace &pace(int seat) const { return m_bots[seat].pace; }

    int seatCount() const override;
    int playingState() const override;
    // The prices (and bounds) of the settings in force when the lobby opens.
    void configure(const ServerOptions &s) override;
    void fillSettings(GameSettings &settings) override;
    void start(MatchContext &ctx) override;
    void onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body) override;
    void onTimer(MatchContext &, int) override { }
    void botMove(MatchContext &ctx, int seat) override;
    void onSeatTakenByBot(MatchContext &ctx, int seat) override;
    // The winner, then the others by how far they got.
    QVector<int> ranks(int winnerSeat) const override;
    // A race: a player quicker than one bot is mostly quicker than all.
    double botHandicap() const override { return 0.75; }

private:
    struct TapWindow
    {
        qint64 startMs = 0;
        int taps = 0;
    };
    bool withinTapBudget(MatchContext &ctx, int seat);

    struct BotState
    {
        bool paced = false;
        TapFastBot::Pace pace;
        int known = 0; // the numbers it has found before, in order
    };

    void tap(MatchContext &ctx, int seat, int number);
    void hint(MatchContext &ctx, int seat);
    void answerHint(MatchContext &ctx, int seat, bool granted, const QString &message);
    static QString refusal(MatchContext &ctx, int seat, bool used);
    void sendProgress(MatchContext &ctx, int seat);
    void scheduleBot(MatchContext &ctx, int seat, bool first);

    Options m_options;
    TapFastRules m_rules;
    QList<int> m_numbers;
    QVector<BotState> m_bots;
    QVector<TapWindow> m_tapWindows;
    QSet<int> m_hintPending; // seats whose hint is being paid for
    bool m_over = false;
};

} // namespace lumeno::server
