/*
 * Drives the overlay's colour from a ValueFader: the fader reports values to onValue(), which maps
 * them through the curve to the alpha that QML reads. The automatic fade starts once the object is
 * both complete and enabled, whichever comes last.
 */
#include "shell/transitions/SceneFaderManager.h"

namespace lumeno {

namespace {
// Flat at both ends: 0.25 gives 0.15625, and 0.5 gives 0.5.
qreal easeInOut(qreal t)
{
    return t * t * (3.0 - 2.0 * t);
}
} // namespace

QEasingCurve SceneFaderManager::DefaultCurve()
{
    QEasingCurve curve;
    curve.setCustomType(&easeInOut);
    return curve;
}

SceneFaderManager::SceneFaderManager(QObject *parent)
    : QObject(parent)
    , m_fader([this](double v) { onValue(v); })
{
    m_fader.Speed = m_duration;
}

void SceneFaderManager::componentComplete()
{
    // QML has set the initial properties by now, so the first fade uses the scene's own action,
    // duration and colour.
    m_complete = true;
    if (m_enabled)
        onEnable();
}

void SceneFaderManager::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
    if (enabled && m_complete)
        onEnable();
}

void SceneFaderManager::onEnable()
{
    // The jump puts the overlay at the fade's starting end first. These fades carry no action, so
    // they do not emit finished(); an action name other than these two starts nothing.
    if (m_action == QLatin1String("fadeIn")) {
        SetFaded();
        FadeIn({});
    } else if (m_action == QLatin1String("fadeOut")) {
        SetUnFaded();
        FadeOut({});
    }
}

void SceneFaderManager::FadeIn(Action action)
{
    m_fader.Fade(1.0, 0.0, std::move(action));
    // The running property shares this signal, so QML is told of the start here, before relying on
    // a new value.
    emit overlayChanged();
}

void SceneFaderManager::FadeOut(Action action)
{
    m_fader.Fade(0.0, 1.0, std::move(action));
    emit overlayChanged();
}

void SceneFaderManager::fadeIn()
{
    FadeIn([this] {
        emit finished();
        // Sent once more at the end so that bindings read running again.
        emit overlayChanged();
    });
}

void SceneFaderManager::fadeOut()
{
    FadeOut([this] {
        emit finished();
        emit overlayChanged();
    });
}

void SceneFaderManager::SetFaded()
{
    m_fader.setValue(1.0);
}

void SceneFaderManager::SetUnFaded()
{
    m_fader.setValue(0.0);
}

void SceneFaderManager::onValue(double value)
{
    QColor c = m_color;
    // The result is clamped as well because some easing curves overshoot 1, which is no valid
    // alpha.
    c.setAlphaF(
        static_cast<float>(std::clamp(m_curve.valueForProgress(std::clamp(value, 0.0, 1.0)), 0.0, 1.0)));
    m_overlay = c;
    emit overlayChanged();
}

void SceneFaderManager::setAction(const QString &action)
{
    if (m_action == action)
        return;
    m_action = action;
    emit settingsChanged();
}

void SceneFaderManager::setDuration(double seconds)
{
    if (m_duration == seconds)
        return;
    m_duration = seconds;
    m_fader.Speed = seconds;
    emit settingsChanged();
}

void SceneFaderManager::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    // Recomputes the overlay at the current value, so a new colour shows even when no fade is
    // running.
    onValue(m_fader.value());
    emit settingsChanged();
}

void SceneFaderManager::setCurve(const QEasingCurve &curve)
{
    m_curve = curve;
    onValue(m_fader.value());
    emit settingsChanged();
}

} // namespace lumeno
