#pragma once
// The short notice at the bottom of the screen. All toasts share one view: a new toast replaces
// the text, and each toast hides the view when its own time is up, counted on the frame clock by
// the shell's toast object, so toasts outlive the page that started them.

#include "shell/router/SharedResources.h"

#include <QObject>
#include <QString>

namespace lumeno {

class SharedResources::Toast : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool rtl READ rtl NOTIFY changed)

public:
    static constexpr double kDefaultSeconds = 3.0;
    static constexpr double kServerSeconds = 4.0;

    static void Show(const QString &message, double seconds = kDefaultSeconds);

    // The one toast view of the run.
    static Toast *dialogGo();

    bool showing() const { return m_showing; }
    QString text() const { return m_text; }
    bool rtl() const { return m_rtl; }

    // Hides the view and forgets the toasts still counting (tests start from here).
    void reset();

signals:
    void changed();

private:
    Toast() = default;
    void hideView();

    bool m_showing = false;
    QString m_text;
    bool m_rtl = false;
    quint64 m_epoch = 0;
};

} // namespace lumeno
