#pragma once
// The base of every dialog: one panel that is shown or hidden, and whether the back key may
// hide it. The panel itself is a QML view in the dialog layer that renders the dialog's
// properties and forwards taps to its press operations.

#include <QObject>

#include <functional>

namespace lumeno {

class BaseDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showing READ IsShowing NOTIFY showingChanged)
    Q_PROPERTY(bool isCancelable READ isCancelable NOTIFY cancelableChanged)

public:
    using Action = std::function<void()>;

    explicit BaseDialog(QObject *parent = nullptr);

    bool IsShowing() const { return m_showing; }
    void Open();
    // The back key: false when the dialog is hidden; otherwise hides it if it is cancelable
    // and answers true (also when it stays).
    bool Close();
    // Hides the panel, whatever the back key may do.
    void Hide();

    bool isCancelable() const { return m_cancelable; }
    void setCancelable(bool cancelable);

signals:
    void showingChanged();
    void cancelableChanged();
    void textsChanged();

protected:
    // Each Show binds new handlers; an action that shows the dialog again from inside a handler
    // keeps its new binding instead of being hidden by the handler that ran it.
    quint64 bind() { return ++m_binding; }
    bool stillBound(quint64 binding) const { return binding == m_binding; }
    static void tabCue();
    static QString text(QLatin1String key);

private:
    bool m_showing = false;
    bool m_cancelable = true;
    quint64 m_binding = 0;
};

} // namespace lumeno
