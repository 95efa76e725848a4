#pragma once
// A full-screen overlay that a scene fades when it opens: "fadeIn" starts opaque and clears,
// "fadeOut" starts clear and covers. The overlay's alpha is the curve at the fade value.

#include "shell/transitions/SceneFader.h"
#include "shell/transitions/ValueFader.h"

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class SceneFaderManager : public QObject, public QQmlParserStatus, public SceneFader
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString action READ action WRITE setAction NOTIFY settingsChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY settingsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY settingsChanged)
    // Fade value (0 clear, 1 opaque) to alpha; by default an ease-in-out from (0, 0) to (1, 1).
    Q_PROPERTY(QEasingCurve curve READ curve WRITE setCurve NOTIFY settingsChanged)
    Q_PROPERTY(bool fadeInAStart MEMBER m_fadeInAStart NOTIFY settingsChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QColor overlayColor READ overlayColor NOTIFY overlayChanged)
    Q_PROPERTY(double value READ value NOTIFY overlayChanged)
    Q_PROPERTY(bool running READ running NOTIFY overlayChanged)

public:
    explicit SceneFaderManager(QObject *parent = nullptr);

    void FadeIn(Action action) override;
    void FadeOut(Action action) override;
    void SetFaded() override;
    void SetUnFaded() override;

    // For QML: the same fades, announcing their end with finished().
    Q_INVOKABLE void fadeIn();
    Q_INVOKABLE void fadeOut();

    QString action() const { return m_action; }
    void setAction(const QString &action);
    double duration() const { return m_duration; }
    void setDuration(double seconds);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QEasingCurve curve() const { return m_curve; }
    void setCurve(const QEasingCurve &curve);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QColor overlayColor() const { return m_overlay; }
    double value() const { return m_fader.value(); }
    bool running() const { return m_fader.running(); }

    static QEasingCurve DefaultCurve();

    void classBegin() override { }
    void componentComplete() override;

signals:
    void settingsChanged();
    void enabledChanged();
    void overlayChanged();
    void finished();

private:
    void onEnable();
    void onValue(double value);

    QString m_action;
    double m_duration = 1.0;
    QColor m_color = Qt::black;
    QEasingCurve m_curve = DefaultCurve();
    bool m_fadeInAStart = true;
    bool m_enabled = true;
    bool m_complete = false;
    QColor m_overlay = QColor(0, 0, 0, 0);
    ValueFader m_fader;
};

} // namespace lumeno
