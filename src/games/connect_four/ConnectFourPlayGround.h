#pragma once
// The Connect Four page: sends the local player's column taps when it is their turn, and draws
// what the server decides: the falling discs, the landing hints, both turn countdowns and the
// winning line. Messages are decoded on a worker and applied here in the order they arrived.

#include "C4Board.h"
#include "match/common/GamePage.h"
#include "protocol/records/C4_data.h"

#include <QFuture>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <deque>
#include <optional>

namespace lumeno {

class ConnectFourPlayGround : public lumeno::GamePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(C4Board *board READ board CONSTANT)
    Q_PROPERTY(double boardWidth READ boardWidth WRITE setBoardWidth NOTIFY boardWidthChanged)
    Q_PROPERTY(int currentTurn READ currentTurn NOTIFY turnChanged)
    Q_PROPERTY(bool myTurn READ myTurn NOTIFY turnChanged)
    Q_PROPERTY(bool over READ over NOTIFY turnChanged)
    Q_PROPERTY(int localSeat READ localSeat CONSTANT)
    // The gamer tag and the turn countdown of each seat.
    Q_PROPERTY(QString nameSeatZero READ nameSeatZero CONSTANT)
    Q_PROPERTY(QString nameSeatOne READ nameSeatOne CONSTANT)
    Q_PROPERTY(double sliderSeatZero READ sliderSeatZero NOTIFY slidersChanged)
    Q_PROPERTY(double sliderSeatOne READ sliderSeatOne NOTIFY slidersChanged)

public:
    static constexpr int kColumns = C4Board::kColumns;
    static constexpr int kRows = C4Board::kRows;
    // Units a falling disc moves per second of frame time.
    static constexpr double kFallSpeed = 1500.0;
    // A countdown takes this much off its slider every second and stops below kCountdownEnd.
    static constexpr double kCountdownStep = 0.069;
    static constexpr double kCountdownEnd = 0.05;
    static constexpr double kNotYourTurnSeconds = 1.0;
    // The hint pictures: for the player of seat 0, and of seat 1.
    static inline const QString hintColorPlayerOne = QStringLiteral("hint_0");
    static inline const QString hintColorPlayerTwo = QStringLiteral("hint_1");

    explicit ConnectFourPlayGround(QObject *parent = nullptr);

    void OnMessageReceived(const QByteArray &message) override;

    Q_INVOKABLE void tapColumn(int column);

    // Waits for the messages still being decoded and applies them in arrival order.
    void waitForDecoding();
    int decodingCount() const { return int(m_decoding.size()); }

    C4Board *board() { return &m_board; }
    double boardWidth() const { return m_board.width(); }
    void setBoardWidth(double width);
    int currentTurn() const { return m_currentTurn; }
    bool myTurn() const;
    // The winning line has been shown.
    bool over() const { return m_over; }
    int localSeat() const;
    QString nameSeatZero() const { return m_names[0]; }
    QString nameSeatOne() const { return m_names[1]; }
    double sliderSeatZero() const { return m_slider[0]; }
    double sliderSeatOne() const { return m_slider[1]; }
    // Whether a disc lies at row, column.
    bool occupied(int row, int column) const;
    // The landing row in a column that the last hints showed, -1 for none.
    int landingRow(int column) const { return m_landing[column]; }
    // The discs still falling (dotsList).
    int fallingCount() const { return int(m_falling.size()); }
    bool countdownRunning(int seat) const { return m_countdown[seat].running; }

signals:
    void boardWidthChanged();
    void turnChanged();
    void slidersChanged();

private:
    // One message off the worker: the record, or why it could not be read.
    struct Decoded
    {
        std::optional<C4_data> data;
        QString error;
    };
    struct Dot
    {
        int row;
        int column;
    };
    struct Countdown
    {
        bool running = false;
        double next = 0.0; // frame time of the next step
    };

    void drainDecoded();
    void apply(const C4_data &data);
    void showHints();
    void setTimer(int seat);
    void InstantiateCell(int seat, int column, int row);
    void showWinner(const C4_data &data);
    void onFrame(double dt) override;
    void stepCountdowns(double now);
    void stepFalling(double dt);

    C4Board m_board;
    std::deque<QFuture<Decoded>> m_decoding;
    std::array<std::array<bool, kColumns>, kRows> m_occupied {};
    std::array<int, kColumns> m_landing {};
    QList<Dot> m_falling;
    std::array<Countdown, 2> m_countdown;
    std::array<double, 2> m_slider { 1.0, 1.0 };
    int m_currentTurn = -1;
    bool m_over = false;
    QString m_names[2];
};

} // namespace lumeno
