#pragma once
// The Battle Brains page: shows the local player's question 120 ms after it arrives with its two
// options, sends the tapped number, flashes the verdict on the tapped button, and runs the four
// characters toward the progress the server reports: a lane whose progress drops sinks, comes
// back to the start and runs again. It also sells the rescue tube and shows each lane's tube
// and star.

#include "match/common/GamePage.h"

#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace lumeno {

struct BB_Data;

class BattleBrains : public lumeno::GamePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString questionText READ questionText NOTIFY questionChanged)
    Q_PROPERTY(QString rightText READ rightText NOTIFY questionChanged)
    Q_PROPERTY(QString leftText READ leftText NOTIFY questionChanged)
    Q_PROPERTY(bool answerable READ answerable NOTIFY questionChanged)
    // The buttons' colours: 0 white, 1 green (right), 2 red (wrong).
    Q_PROPERTY(int rightFlash READ rightFlash NOTIFY flashChanged)
    Q_PROPERTY(int leftFlash READ leftFlash NOTIFY flashChanged)
    Q_PROPERTY(QVariantList characterX READ characterX NOTIFY charactersChanged)
    Q_PROPERTY(QVariantList characterY READ characterY NOTIFY charactersChanged)
    Q_PROPERTY(QVariantList characterOpacity READ characterOpacity NOTIFY charactersChanged)
    Q_PROPERTY(QVariantList starLit READ starLit NOTIFY starsChanged)
    Q_PROPERTY(QVariantList tubeVisible READ tubeVisible NOTIFY tubesChanged)
    Q_PROPERTY(QStringList names READ names CONSTANT)
    Q_PROPERTY(int mySeat READ mySeat CONSTANT)
    Q_PROPERTY(int tubePrice READ tubePrice CONSTANT)
    Q_PROPERTY(QString tubePriceText READ tubePriceText CONSTANT)

public:
    static constexpr int kLanes = 4;
    static constexpr int RIGHT_ANSWER = 1;
    static constexpr int WRONG_ANSWER = 2;
    static constexpr int RESET_PROGRESS = 3;
    static constexpr double kQuestionDelaySeconds = 0.12;
    static constexpr double kFlashSeconds = 0.11;
    static constexpr double kSpeed = 120.0; // units a second
    static constexpr double kFadeSeconds = 0.5;
    static constexpr double kArrive = 0.1;
    static constexpr double kToastSeconds = 2.0;
    static constexpr double kLowCoinsSeconds = 1.0;
    static constexpr int kNameLimit = 8;
    static inline const QString kTubePriceKey = QStringLiteral("BB_TUBE");

    enum State { Running = 0, Sinking = 1, Returning = 2 };
    enum Flash { White = 0, Green = 1, Red = 2 };

    explicit BattleBrains(QObject *parent = nullptr);

    void OnMessageReceived(const QByteArray &message) override;

    // Where lane `lane` starts and ends in its own coordinates, and its character's height; the
    // layout tells, and again whenever it changes.
    Q_INVOKABLE void setLaneGeometry(int lane, double startX, double startY, double stoneX, double height);
    Q_INVOKABLE void tapRight();
    Q_INVOKABLE void tapLeft();
    Q_INVOKABLE void tapTube();

    QString questionText() const { return m_questionText; }
    QString rightText() const { return m_rightText; }
    QString leftText() const { return m_leftText; }
    bool answerable() const { return m_answerable; }
    int rightFlash() const { return m_rightFlash; }
    int leftFlash() const { return m_leftFlash; }
    QVariantList characterX() const;
    QVariantList characterY() const;
    QVariantList characterOpacity() const;
    QVariantList starLit() const;
    QVariantList tubeVisible() const;
    QStringList names() const { return m_names; }
    int mySeat() const;
    int tubePrice() const { return m_pricePowerUpTube; }
    QString tubePriceText() const;

    // One lane, for tests and the benchmark.
    double x(int lane) const { return m_lanes[lane].x; }
    double y(int lane) const { return m_lanes[lane].y; }
    double opacity(int lane) const { return m_lanes[lane].opacity; }
    int state(int lane) const { return m_lanes[lane].state; }
    int laneProgress(int lane) const { return m_lanes[lane].progress; }
    double distance(int lane) const { return m_lanes[lane].distance; }
    bool star(int lane) const { return m_lanes[lane].star; }
    bool tube(int lane) const { return m_lanes[lane].tube; }

signals:
    void questionChanged();
    void flashChanged();
    void charactersChanged();
    void starsChanged();
    void tubesChanged();

private:
    struct Lane
    {
        double startX = 0.0; // xPositionFirstPlace
        double startY = 0.0; // yPositionFirstPlace
        double distance = 0.0;
        double height = 0.0;
        double x = 0.0;
        double y = 0.0;
        double opacity = 1.0; // of the character's first child
        int progress = 0; // percent of the lane, as the server reports it
        int state = Running; // characterStates
        bool star = false;
        bool tube = false; // rescueTube
    };

    void apply(const BB_Data &data);
    void updateProgress(int seat, int value);
    void setQuestion(int index);
    void showVerdict(int response);
    void answer(bool right);
    void buyTube();
    void onFrame(double dt) override;
    bool stepLane(Lane &lane, double dt);

    std::array<Lane, kLanes> m_lanes;
    QStringList m_names;
    QString m_questionText;
    QString m_rightText;
    QString m_leftText;
    int m_rightNumber = 0;
    int m_leftNumber = 0;
    bool m_answerable = false; // the buttons have their tap action
    bool m_buttonLeft = false;
    bool m_buttonRight = false;
    int m_rightFlash = White;
    int m_leftFlash = White;
    int m_flashGeneration = 0;
    int m_position = 0; // seat of the last progress message
    int m_value = 0; // its value
    int m_pricePowerUpTube = 0;
};

} // namespace lumeno
