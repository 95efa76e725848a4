/*
 * Holds the state of the quiz page and exposes it to QML as read-mostly properties. The properties
 * fall into groups that share one change signal, so a method that alters several arrays of a group
 * emits once after the last change. Private handlers write the state on server messages, and the
 * per-frame steps move avatars and the countdown. The per-seat arrays are linked by index, as are
 * the per-option arrays. Fixed numbers for timing, speed and colour are kept here beside the state
 * they govern.
 */
#pragma once
// The Quiz Wars page: per question it resets the board, shows the four options one after
// another and then the question with its countdown and designer, sends every tap on an option,
// flies each player's avatar to the spot the server gives its choice, and reveals the right
// option and the scores; it sells the power-up that removes two wrong options. Everything the
// page draws is a property here; the QML only places it.

#include "QuizWarsLayout.h"
#include "match/common/GamePage.h"
#include "match/common/MatchPlayerCard.h"

#include <QColor>
#include <QPointF>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace lumeno {

// A forward declaration is enough because the record is only passed by reference here; the source
// file includes the full type.
struct QW_Data;

// Option, seat and spot indices count from 0 in this class, except the option number inside
// QW_Choice, which counts from 1.
class QuizWarsEventManager : public lumeno::GamePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY layoutChanged)
    Q_PROPERTY(QStringList optionTexts READ optionTexts NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList optionTextVisible READ optionTextVisible NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList optionButtonVisible READ optionButtonVisible NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList markerColors READ markerColors NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList backgroundColors READ backgroundColors NOTIFY optionsChanged)
    // 16 frame colours, option by option, spot by spot.
    Q_PROPERTY(QVariantList frameColors READ frameColors NOTIFY optionsChanged)
    Q_PROPERTY(bool optionsTappable READ optionsTappable NOTIFY optionsChanged)
    Q_PROPERTY(QString question READ question NOTIFY questionChanged)
    Q_PROPERTY(QString questionProvider READ questionProvider NOTIFY questionChanged)
    Q_PROPERTY(bool questionProviderVisible READ questionProviderVisible NOTIFY questionChanged)
    Q_PROPERTY(double timerFill READ timerFill NOTIFY timerChanged)
    Q_PROPERTY(bool timerRunning READ timerRunning NOTIFY timerChanged)
    // Per seat: {x, y, scale, state} in canvas units, x and y the avatar's centre.
    Q_PROPERTY(QVariantList avatars READ avatars NOTIFY avatarsChanged)
    Q_PROPERTY(QVariantList avatarImages READ avatarImages NOTIFY avatarImagesChanged)
    Q_PROPERTY(QStringList playerNames READ playerNames CONSTANT)
    Q_PROPERTY(QStringList scores READ scores NOTIFY scoresChanged)
    Q_PROPERTY(int mySeat READ mySeat CONSTANT)
    Q_PROPERTY(int powerUpPrice READ powerUpPrice CONSTANT)
    Q_PROPERTY(QString powerUpPriceText READ powerUpPriceText CONSTANT)
    Q_PROPERTY(MatchPlayerCard *card READ card CONSTANT)

public:
    // The per-seat arrays take their size from this, but kSeatColors has its own literal 4 and
    // must be changed along with it.
    static constexpr int kSeats = 4;
    static constexpr int kOptions = 4;
    // An option has as many landing spots as there are seats, so all four players can stand on the
    // same option.
    static constexpr int kSpots = 4;
    // The options appear this long after the board's reset, one after another.
    static constexpr double kFirstOptionSeconds = 1.5;
    // Added once per option index, so the fourth option appears at 1.5 + 3 × 0.5 = 3.0 seconds.
    static constexpr double kOptionStepSeconds = 0.5;
    // The time a full bar would need to reach zero; the countdown ends earlier, at kCountdownEnd.
    static constexpr double kCountdownSeconds = 7.8;
    // A fraction of the full bar, not seconds.
    static constexpr double kCountdownEnd = 0.1;
    static constexpr double kFlightSpeed = 650.0; // canvas units a second
    // Shrinking from 1.0 to 0.4 takes (1.0 - 0.4) / 2.0 = 0.3 seconds.
    static constexpr double kShrinkSpeed = 2.0; // scale a second
    // An avatar of 52 units becomes 20.8 wide, which fits inside a landing spot of 26.
    static constexpr double kSpotScale = 0.4;
    // A distance in canvas units; the last step already returns the target itself, so this only
    // has to absorb rounding.
    static constexpr double kArrived = 0.001;
    static constexpr double kHomeFactor = 60.0;
    static constexpr double kLowCoinsSeconds = 1.0;
    static constexpr double kRefusalSeconds = 2.0;
    // The key under which the constructor looks up the power-up's price.
    static inline const QString kRemovePriceKey = QStringLiteral("QW_REMOVE_OPTIONS");

    // Restored at each new question, so it also wipes the colours left by a result or a power-up.
    static inline const QColor kRestBackground = QColor(QStringLiteral("#803818"));
    static inline const QColor kRightMarker = QColor(QStringLiteral("#71D331"));
    static inline const QColor kRightBackground = QColor(QStringLiteral("#429B08"));
    // Shared by the wrong options of a result and the options a power-up removes, which therefore
    // look the same.
    static inline const QColor kWrongMarker = QColor(QStringLiteral("#F22A47"));
    static inline const QColor kWrongBackground = QColor(QStringLiteral("#A51138"));
    // Indexed by seat; a spot's frame takes this colour when that seat's avatar lands on it.
    static inline const std::array<QColor, 4> kSeatColors
        = { QColor(QStringLiteral("#F7931E")), QColor(QStringLiteral("#00FFFF")),
              QColor(QStringLiteral("#F91662")), QColor(QStringLiteral("#51FF00")) };

    // An avatar at rest, on its first flight (shrinking), or moving between spots.
    enum AvatarState { AtRest = 0, FirstFlight = 1, Moving = 2 };
    Q_ENUM(AvatarState)

    struct QW_Choice
    {
        // The seat number, equal to the entry's index in m_choices once a choice is stored.
        int player = 0;
        int option = 0; // 1 .. 4; 0 none
        int spot = 0;
    };
    struct Avatar
    {
        // The avatar's centre, already reflected when the layout is mirrored.
        QPointF position;
        double scale = 1.0;
    };

    explicit QuizWarsEventManager(QObject *parent = nullptr);
    void componentComplete() override;

    void OnMessageReceived(const QByteArray &message) override;

    // Takes the option's index from 0; an index out of range or a tap while the options are closed
    // is ignored.
    Q_INVOKABLE void tapOption(int k);
    Q_INVOKABLE void powerUpRemoveOptions();
    Q_INVOKABLE void tapPlate(int seat);
    // Where the QML places things (canvas units).
    Q_INVOKABLE QRectF plateRect(int seat) const { return m_layout.plate(seat); }
    Q_INVOKABLE QPointF homePoint(int seat) const { return m_layout.home(seat); }
    Q_INVOKABLE QRectF optionRect(int k) const { return m_layout.option(k); }
    Q_INVOKABLE QRectF optionTextRect(int k) const { return m_layout.optionText(k); }
    Q_INVOKABLE QPointF markerPoint(int k) const { return m_layout.marker(k); }
    Q_INVOKABLE QPointF spotPoint(int k, int spot) const { return m_layout.spot(k, spot); }
    Q_INVOKABLE QRectF questionRect() const { return m_layout.questionPanel(); }
    Q_INVOKABLE QPointF timerPoint() const { return m_layout.timer(); }
    Q_INVOKABLE QPointF backPoint() const { return m_layout.backButton(); }
    Q_INVOKABLE QPointF powerUpPoint() const { return m_layout.powerUpButton(); }
    // Out-of-range seats are clamped instead of reading past the array, so seat 7 gives seat 3's
    // colour.
    Q_INVOKABLE QColor seatColor(int seat) const { return kSeatColors[qBound(0, seat, kSeats - 1)]; }

    bool mirrored() const { return m_layout.mirrored; }
    void setMirrored(bool mirrored);
    QStringList optionTexts() const;
    QVariantList optionTextVisible() const;
    QVariantList optionButtonVisible() const;
    QVariantList markerColors() const;
    QVariantList backgroundColors() const;
    QVariantList frameColors() const;
    bool optionsTappable() const { return m_tappable; }
    QString question() const { return m_question; }
    QString questionProvider() const { return m_provider; }
    bool questionProviderVisible() const { return m_providerVisible; }
    double timerFill() const { return m_fill; }
    bool timerRunning() const { return m_startTimer; }
    QVariantList avatars() const;
    QVariantList avatarImages() const;
    QStringList playerNames() const { return m_names; }
    QStringList scores() const { return m_scoreTexts; }
    int mySeat() const;
    int powerUpPrice() const { return m_pricePowerUpRemoveOption; }
    QString powerUpPriceText() const;
    // Points to a member of the page, so it is valid only as long as the page is and must not be
    // deleted by the caller.
    MatchPlayerCard *card() { return &m_card; }

    // State, for tests and the benchmark.
    const Avatar &avatar(int seat) const { return m_avatars[seat]; }
    // This and the accessors around it index without a check, so callers must pass valid indices.
    int statePlayer(int seat) const { return m_statePlayer[seat]; }
    const QW_Choice &choice(int seat) const { return m_choices[seat]; }
    QColor markerColor(int k) const { return m_markers[k]; }
    QColor backgroundColor(int k) const { return m_backgrounds[k]; }
    QColor frameColor(int k, int spot) const { return m_frames[k][spot]; }
    QString optionText(int k) const { return m_texts[k]; }
    bool optionTextShown(int k) const { return m_textShown[k]; }

signals:
    void layoutChanged();
    void optionsChanged();
    void questionChanged();
    void timerChanged();
    void avatarsChanged();
    void avatarImagesChanged();
    void scoresChanged();
    // The press animation of option button k.
    void optionPressed(int k);

private:
    void apply(const QW_Data &data);
    void showOptions(const QW_Data &data);
    // `generation` is the value of m_revealGeneration at scheduling; a call with an older one does
    // nothing.
    void revealOption(int k, int generation);
    void setQuestion(const QW_Data &data);
    void syncChoices(const QW_Data &data);
    void broadcastResult(const QW_Data &data);
    void powerUpAnswer(const QW_Data &data);
    void buyPowerUp();
    void onFrame(double dt) override;
    // Returns true when the avatar's position needs announcing to QML.
    bool stepAvatar(int seat, double dt);
    void stepCountdown(double dt);
    void DownloadAvatar(int playerId, int seat);

    QuizWarsLayout m_layout;
    MatchPlayerCard m_card;
    // An option of 0 marks a seat that has not chosen in this question.
    std::array<QW_Choice, kSeats> m_choices {};
    // Holds AvatarState values; anything but AtRest requires a stored choice with an option from 1
    // to 4.
    std::array<int, kSeats> m_statePlayer {};
    // Together with m_oldSpot, the place a moving avatar left, used to turn that frame white.
    std::array<int, kSeats> m_oldOption {};
    std::array<int, kSeats> m_oldSpot {};
    std::array<Avatar, kSeats> m_avatars {};
    std::array<QUrl, kSeats> m_avatarImages {};
    std::array<QString, kOptions> m_texts {};
    // The new question's texts, held back until each option's reveal copies its own into m_texts.
    std::array<QString, kOptions> m_pendingTexts {};
    std::array<bool, kOptions> m_textShown {};
    // Unlike m_textShown it is not cleared by a new question, so the buttons stay visible after
    // their first reveal.
    std::array<bool, kOptions> m_buttonShown {};
    std::array<QColor, kOptions> m_markers {};
    std::array<QColor, kOptions> m_backgrounds {};
    // Indexed by option first and spot second; white means no avatar has landed there.
    std::array<std::array<QColor, kSpots>, kOptions> m_frames {};
    // True from the fourth reveal until a result with a valid answer or the next reset.
    bool m_tappable = false;
    // Counts board resets, so a delayed reveal can tell whether its question is still the current
    // one.
    int m_revealGeneration = 0;
    QString m_question;
    QString m_provider;
    bool m_providerVisible = false;
    // The share of the bar that is filled, from 1.0 for full down to 0.0.
    double m_fill = 1.0;
    bool m_startTimer = false;
    // The latest frame time, starting at a 60 Hz frame so that it is usable before the first
    // frame.
    double m_lastDt = 1.0 / 60.0;
    QStringList m_names;
    // Ready-made localized texts rather than numbers, one per seat.
    QStringList m_scoreTexts;
    int m_pricePowerUpRemoveOption = 0;
};

} // namespace lumeno
