#pragma once
// A status line with animated dots (the matchmaking lobby's): a new status text shows with "..."
// while the row fits its children once, then the dots run on. In Persian the dots stand before
// the text.

#include "shell/transitions/DotsCycle.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumeno {

class UpdatableStatus : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString status READ shownStatus NOTIFY shownChanged)
    Q_PROPERTY(QString loader READ shownDots NOTIFY shownChanged)
    Q_PROPERTY(bool dotsFirst READ dotsFirst NOTIFY layoutChanged)
    Q_PROPERTY(bool controlWidths READ controlWidths NOTIFY layoutChanged)
    Q_PROPERTY(bool animate READ animate WRITE SetAnimation NOTIFY layoutChanged)
    // Seconds before the dots start; negative (the default) picks 0.2 to 1.2 s at random so that
    // several lines do not blink together.
    Q_PROPERTY(double startDelay MEMBER m_startDelay NOTIFY layoutChanged)

public:
    enum State { Idle = 0, TextsChanged = 1, Relayout = 2 };

    explicit UpdatableStatus(QObject *parent = nullptr);

    Q_INVOKABLE void SetStatus(const QString &text);
    Q_INVOKABLE void SetAnimation(bool on);
    Q_INVOKABLE QString GetStatus() const { return m_statusString; }
    // Lays the row out for the language and starts the dots (done when the QML object is
    // complete; C++ users call it themselves).
    Q_INVOKABLE void start();

    QString shownStatus() const { return m_shownStatus; }
    QString shownDots() const { return m_shownDots; }
    bool dotsFirst() const { return m_dotsFirst; }
    bool controlWidths() const { return m_controlWidths; }
    bool animate() const { return m_animate; }
    int state() const { return m_state; }

    void classBegin() override { }
    void componentComplete() override { start(); }

signals:
    void shownChanged();
    void layoutChanged();

private:
    void onFrame(double dt);
    void show(const QString &status, const QString &dots);

    QString m_statusString;
    QString m_shownStatus;
    QString m_shownDots;
    bool m_dotsFirst = false;
    bool m_controlWidths = false;
    bool m_animate = true;
    int m_state = Idle;
    double m_startDelay = -1.0;
    std::optional<DotsCycle> m_dots;
};

} // namespace lumeno
