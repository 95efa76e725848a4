/*
 * Shows a status text beside dots that run on frame time. SetStatus() and SetAnimation() only
 * record the change; onFrame() then takes it through two frames, one that shows the new text with
 * the row fitting its children and one that ends the fitting, before the dots move again. Until
 * start() has made the cycle, the idle state shows no dots.
 */
#include "shell/transitions/UpdatableStatus.h"

#include "protocol/FrameClock.h"
#include "shell/localization/LocalizationManager.h"

#include <QRandomGenerator>

namespace lumeno {

namespace {
const QString kThreeDots = QStringLiteral("...");
constexpr double kAfterWait = 0.2;
} // namespace

UpdatableStatus::UpdatableStatus(QObject *parent)
    : QObject(parent)
{
    connect(&FrameClock::instance(), &FrameClock::frame, this, &UpdatableStatus::onFrame);
}

void UpdatableStatus::start()
{
    const bool persian = LocalizationManager::LoadedLanguage() == QLatin1String("FA");
    if (persian != m_dotsFirst) {
        m_dotsFirst = persian;
        emit layoutChanged();
    }
    // A random wait lies from 0 up to 1, so with the fixed 0.2 the dots begin after 0.2 to 1.2
    // seconds. A set delay gets the same addition: 0.5 becomes 0.7.
    const double wait = m_startDelay >= 0.0 ? m_startDelay : QRandomGenerator::global()->generateDouble();
    m_dots.emplace(QList<DotsCycle::Step> { { QStringLiteral("."), 0.2 }, { QStringLiteral(".."), 0.2 },
                       { kThreeDots, 0.4 }, { QString(), 0.2 } },
        wait + kAfterWait);
}

void UpdatableStatus::SetStatus(const QString &text)
{
    // Repeating the current text must not set off another layout pass.
    if (text == m_statusString)
        return;
    m_statusString = text;
    m_state = TextsChanged;
}

void UpdatableStatus::SetAnimation(bool on)
{
    const bool changed = on != m_animate;
    m_animate = on;
    m_state = TextsChanged;
    if (changed)
        emit layoutChanged();
}

void UpdatableStatus::show(const QString &status, const QString &dots)
{
    if (status == m_shownStatus && dots == m_shownDots)
        return;
    m_shownStatus = status;
    m_shownDots = dots;
    emit shownChanged();
}

void UpdatableStatus::onFrame(double dt)
{
    // The cycle advances in every state, so a change of text does not pause it.
    if (m_dots)
        m_dots->advance(dt);
    switch (m_state) {
    case Idle:
        show(m_shownStatus, m_animate && m_dots ? m_dots->text() : QString());
        break;
    case TextsChanged:
        m_controlWidths = true;
        emit layoutChanged();
        // The row is fitted with all three dots present, so its widths do not depend on where the
        // cycle stands.
        show(m_statusString, m_animate ? kThreeDots : QString());
        m_state = Relayout;
        break;
    case Relayout:
        // Comes a frame later, so the fitted layout has a frame to take effect; the three dots
        // stay up meanwhile.
        m_controlWidths = false;
        emit layoutChanged();
        m_state = Idle;
        break;
    }
}

} // namespace lumeno
