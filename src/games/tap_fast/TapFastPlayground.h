#pragma once
// The Tap Fast page: the board of the match settings in colours drawn on this device, the tap
// that sends a number unchecked (the server judges), the reset the server orders after a wrong
// tap, the two progress bars (own and the leader's) gliding to what the server reports, the
// hint that lights the next five numbers, and the quit-game dialog.

#include "TFTiles.h"
#include "match/common/GamePage.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

struct TF_Data;

class TapFastPlayground : public lumeno::GamePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TFTiles *tiles READ tiles CONSTANT)
    Q_PROPERTY(int tileCount READ tileCount CONSTANT)
    Q_PROPERTY(QString gameRule READ gameRule CONSTANT)
    Q_PROPERTY(QString hintText READ hintText CONSTANT)
    Q_PROPERTY(int pricePowerUpHint READ pricePowerUpHint CONSTANT)
    Q_PROPERTY(bool hintAvailable READ hintAvailable NOTIFY hintChanged)
    Q_PROPERTY(double myProgress READ myProgress NOTIFY progressChanged)
    Q_PROPERTY(double mvpProgress READ mvpProgress NOTIFY progressChanged)
    Q_PROPERTY(QString textPlayerName2 READ myName NOTIFY namesChanged)
    Q_PROPERTY(QString textPlayerName1 READ mvpName NOTIFY namesChanged)
    Q_PROPERTY(int lastPressedNumber READ lastPressedNumber NOTIFY lastPressedChanged)

public:
    static constexpr double kHintStepSeconds = 0.4;
    static constexpr int kHintNumbers = 5;
    static constexpr int kLastNumber = 25; // hint numbers above it are skipped
    static constexpr double kLowCoinsSeconds = 1.0;
    static constexpr double kRefusalSeconds = 2.0;
    static constexpr double kGlideFactor = 4.0; // the bars' lerp factor per second
    static inline const QString kHintPriceKey = QStringLiteral("TF_HINT");

    explicit TapFastPlayground(QObject *parent = nullptr);

    void OnMessageReceived(const QByteArray &message) override;

    Q_INVOKABLE void tapTile(int k);
    Q_INVOKABLE void hintPowerUp();

    TFTiles *tiles() { return &m_tiles; }
    const TFTiles &board() const { return m_tiles; }
    int tileCount() const { return m_tiles.count(); }
    QString gameRule() const { return m_gameRule; }
    QString hintText() const { return m_hintText; }
    int pricePowerUpHint() const { return m_price; }
    bool hintAvailable() const { return !m_hintUsed; }
    double myProgress() const { return m_myProgress; }
    double mvpProgress() const { return m_mvpProgress; }
    double myProgressValue() const { return m_myTarget; }
    double mvpProgressValue() const { return m_mvpTarget; }
    QString myName() const { return m_myName; }
    QString mvpName() const { return m_mvpName; }
    int lastPressedNumber() const { return m_lastPressed; }

signals:
    void hintChanged();
    void progressChanged();
    void namesChanged();
    void lastPressedChanged();

private:
    void apply(const TF_Data &data);
    void resetBoard();
    void updateProgress(const TF_Data &data);
    void buyHint();
    void showHint(int base, int step, int generation);
    void restoreAfterHint();
    void setLastPressed(int number);
    void onFrame(double dt) override;

    TFTiles m_tiles;
    QString m_gameRule;
    QString m_hintText;
    int m_price = 0;
    bool m_hintUsed = false;
    int m_hintGeneration = 0;
    double m_myProgress = 0.0;
    double m_mvpProgress = 0.0;
    double m_myTarget = 0.0;
    double m_mvpTarget = 0.0;
    QString m_myName = QStringLiteral("...");
    QString m_mvpName = QStringLiteral("...");
    int m_lastPressed = 0;
};

} // namespace lumeno
