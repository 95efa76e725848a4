#pragma once
// Quiz Wars in the lobby framework: four players answer the same questions, each in their own
// language (one draw per match from a bank whose languages hold the same questions). Per question every seat
// hears its four options (5), and once they are on screen the question's text and its designer (1); every
// choice is relayed to everyone (2), and the question closes when its time is up or every player has chosen,
// with the scores and each seat's right option (3). The power-up (6) removes two wrong options for the player
// who bought it, for coins taken in one store transaction, once per question. The winner is the player with
// the most points (ties as QuizWarsRules says); bots answer after a delay of their own, right as often as
// their own accuracy.

#include "QuestionBank.h"
#include "QuizWarsBot.h"
#include "QuizWarsRules.h"
#include "hub/GameEngine.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVector>

#include <array>

namespace lumeno::server {

class QuestionStats;

struct ServerOptions;

struct QuizWarsOptions
{
    int questions = 10; // per match
    int revealMs = 3000; // from the options (5) to the text (1): the page shows the options one by one
    int answerMs = 8000; // from the text to the close: the page's countdown runs 7.8 s
    int resultMs = 2500; // the right option on screen before the next question
    int removePrice = 10; // coins
    quint32 seed = 0; // of the draw of questions and option orders; 0: a fresh one per match
    const QuestionBank *bank = nullptr; // the shipped bank when unset
    QuizWarsBotStyle bots;
    // How hard people find each question; the server's shared record when unset.
    QuestionStats *stats = nullptr;
};

class QuizWarsEngine : public GameEngine
{
public:
    using Options = QuizWarsOptions;

    static inline const QString kRemovePriceKey = QStringLiteral("QW_REMOVE_OPTIONS");
    // Timer ids.
    static constexpr int kRevealTimer = 1;
    static constexpr int kAnswerTimer = 2;
    static constexpr int kNextTimer = 3;

    enum class Phase { Waiting, Revealing, Answering, Showing, Over };

    // A question as one seat is asked it: the options in the order shown, the right one 1 .. 4.
    struct Asked
    {
        const BankQuestion *question = nullptr;
        std::array<int, 4> order {}; // shown option k is the bank's option order[k]
        int right = 0;
        QString option(int k) const { return question->options[order[k]]; }
    };

    explicit QuizWarsEngine(Options options = {});

    // Offers the game under its key with an engine per lobby made from `options`. The
    // environment variable LUMENO_QUIZWARS_QUESTIONS, when set, overrides the number of
    // questions per match (a short match for trying the game out).
    static void registerWith(ServerOptions &server, Options options = {});

    Phase phase() const { return m_phase; }
    int questionIndex() const { return m_question; }
    const QuizWarsRules &rules() const { return m_rules; }
    const Asked &asked(int seat) const { return m_asked[seat]; }
    QString language(int seat) const { return m_languages.value(seat); }
    const QuizWarsBot::Persona &persona(int seat) const { return m_bots[seat].persona; }
    // The two options (counted from 0) removed for `seat` in this question, if it bought them.
    QList<int> removed(int seat) const { return m_removed.value(seat); }

    int seatCount() const override;
    int playingState() const override;
    // The prices (and bounds) of the settings in force when the lobby opens.
    void configure(const ServerOptions &s) override;
    void fillSettings(GameSettings &settings) override;
    void start(MatchContext &ctx) override;
    void onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body) override;
    void onTimer(MatchContext &ctx, int timerId) override;
    void botMove(MatchContext &ctx, int seat) override;
    void onSeatTakenByBot(MatchContext &ctx, int seat) override;
    void onSeatHandedBack(MatchContext &ctx, int seat) override;
    // The winner, then the others by points.
    QVector<int> ranks(int winnerSeat) const override;

private:
    struct BotState
    {
        bool drawn = false;
        QuizWarsBot::Persona persona;
        int pending = 0; // moves asked for and not yet made
    };

    const QuestionBank &bank() const;
    void drawQuestions(MatchContext &ctx);
    void showOptions(MatchContext &ctx);
    void showQuestion(MatchContext &ctx);
    void choose(MatchContext &ctx, int seat, int option);
    void syncChoices(MatchContext &ctx);
    void closeQuestion(MatchContext &ctx);
    void next(MatchContext &ctx);
    void removeOptions(MatchContext &ctx, int seat);
    void grantRemoval(MatchContext &ctx, int seat);
    void answerRemoval(MatchContext &ctx, int seat, const QString &message);
    void scheduleBot(MatchContext &ctx, int seat);
    // How often people answer the question `seat` is asked right.
    double easiness(int seat) const;
    QuestionStats &stats() const;
    bool questionOpen() const { return m_phase == Phase::Revealing || m_phase == Phase::Answering; }

    Options m_options;
    QuizWarsRules m_rules;
    Phase m_phase = Phase::Waiting;
    int m_question = -1;
    qint64 m_openedAt = 0;
    QVector<QString> m_languages; // by seat, from the start of the match
    QList<std::pair<int, std::array<int, 4>>> m_draw; // per question: bank index, option order
    QVector<Asked> m_asked; // by seat, for the current question
    QVector<QList<int>> m_removed; // by seat, for the current question
    QSet<int> m_removePending; // seats whose purchase the store is taking
    QVector<BotState> m_bots;
};

} // namespace lumeno::server
