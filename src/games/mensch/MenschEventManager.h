#pragma once
// The Mensch page: the board with its home slots, 24 track squares and end squares, the twelve
// pawns, the dice and the four players' names and countdowns. The local player on turn taps the
// dice and then one of the glowing pawns; every path the server sends is queued and animated one
// pawn move at a time, and the player on turn says when the queue has been drawn.

#include "MenschMoveReader.h"
#include "MenschPawnModel.h"
#include "match/common/GamePage.h"

#include <QList>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace lumeno {

struct MenschClass;

class MenschEventManager : public lumeno::GamePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MenschPawnModel *pawnImage READ pawnImage CONSTANT)
    // Every board place: {level, index, x, y, player}, in board units (the board is kBoardUnits
    // wide and high).
    Q_PROPERTY(QVariantList places READ places CONSTANT)
    Q_PROPERTY(QVariantList endLights READ endLights NOTIFY endLightsChanged)
    Q_PROPERTY(QStringList name READ names CONSTANT)
    Q_PROPERTY(QVariantList slider READ sliders NOTIFY slidersChanged)
    // The corner of the screen each seat sits in: 0 bottom left, 1 top left, 2 top right,
    // 3 bottom right; the local seat is always at the bottom left.
    Q_PROPERTY(QVariantList seatCorner READ seatCorners CONSTANT)
    Q_PROPERTY(int currentTurn READ currentTurn NOTIFY turnChanged)
    Q_PROPERTY(int localSeat READ localSeat CONSTANT)
    Q_PROPERTY(int diceFace READ diceFace NOTIFY diceChanged)
    Q_PROPERTY(double diceRotation READ diceRotation NOTIFY diceChanged)
    Q_PROPERTY(double diceScale READ diceScale NOTIFY diceChanged)
    Q_PROPERTY(bool diceRolling READ diceRolling NOTIFY diceChanged)
    Q_PROPERTY(bool diceTappable READ diceTappable NOTIFY diceChanged)

public:
    enum class PawnStates { WAITING = 0, FOUND_MOVING_PAWN = 1, MOVING_PAWN = 2, SEND_MOVING_FINISHED = 3 };
    Q_ENUM(PawnStates)
    using PawnMove = MenschMoveReader::PawnMove;

    // The "your turn" notice: shorter than the quickest turn a player can take.
    static constexpr double kYourTurnToastSeconds = 1.2;

    static constexpr double kBoardUnits = 10.0;
    static constexpr double kArrival = 0.1; // board units
    static constexpr double kMoveSpeed = 15.0; // lerp factor per second
    static constexpr double kCountdownStep = 1.0 / 14.5;
    static constexpr int kNameLimit = 9;
    // The local end squares light up one after another, and go dark the same way.
    static constexpr double kLightOn[3] = { 0.0, 0.099, 0.099 + 0.132 };
    static constexpr double kLightOff[3] = { 0.0, 0.030, 0.030 + 0.040 };

    explicit MenschEventManager(QObject *parent = nullptr);

    void OnMessageReceived(const QByteArray &message) override;

    Q_INVOKABLE void tapDice();
    Q_INVOKABLE void tapPawn(int pawn);

    MenschPawnModel *pawnImage() { return &m_pawnModel; }
    QVariantList places() const { return m_places; }
    QVariantList endLights() const;
    QStringList names() const { return m_names; }
    QVariantList sliders() const;
    QVariantList seatCorners() const;
    int currentTurn() const { return m_currentTurn; }
    int localSeat() const;
    int diceFace() const { return m_diceFace; }
    double diceRotation() const { return m_diceRotation; }
    double diceScale() const { return m_diceScale; }
    bool diceRolling() const { return m_diceRolling; }
    bool diceTappable() const { return m_diceTappable; }

    // For tests and the benchmark.
    PawnStates pawnState() const { return m_pawnState; }
    const QList<PawnMove> &pawnMovesList() const { return m_pawnMovesList; }
    const MenschMoveReader::Records &pawns() const { return m_pawns; }
    QPointF pawnPlaceCoordinates(int level, int index) const;
    double sliderValue(int seat) const { return m_slider[seat]; }
    bool timerContinue() const { return m_timerContinue; }
    bool endLit(int place) const { return m_endLit[place]; }
    bool pawnTappable(int pawn) const { return m_pawnModel.at(pawn).tappable; }
    bool pawnGlows(int pawn) const { return m_pawnModel.at(pawn).glow; }

signals:
    void endLightsChanged();
    void slidersChanged();
    void turnChanged();
    void diceChanged();

private:
    void layOut();
    void apply(const MenschClass &m);
    void setTimer(int seat);
    void cancelTimer(int seat);
    void countdown(int seat, int generation);
    void changeTurn(int turn);
    void lightEnds(bool on);
    void removePawnActions();
    void startDiceAnimation();
    void rolled(int face, int rollFor, const QList<PawnPositionClass> &movable);
    void queueMoves(const QList<PawnPositionClass> &moves);
    void onFrame(double dt) override;
    void sendRequest(int gameRequest);
    bool myTurn() const;
    QPointF target(const PawnMove &move) const;

    MenschPawnModel m_pawnModel;
    QVariantList m_places;
    std::array<std::array<QPointF, 24>, 3> m_coordinates {};
    MenschMoveReader::Records m_pawns = MenschMoveReader::startRecords();
    QStringList m_names;
    std::array<double, 4> m_slider {};
    std::array<int, 4> m_sliderGeneration {};
    std::array<bool, 12> m_endLit {};
    int m_lightGeneration = 0;
    int m_currentTurn = -1;
    bool m_timerContinue = false;
    PawnStates m_pawnState = PawnStates::WAITING;
    QList<PawnMove> m_pawnMovesList;
    PawnMove m_currentPawnMove;
    int m_diceFace = 1;
    double m_diceRotation = 0.0;
    double m_diceScale = 1.0;
    double m_diceClock = 0.0;
    bool m_diceRolling = false;
    bool m_diceTappable = false;
    int m_rollGeneration = 0;
};

} // namespace lumeno
