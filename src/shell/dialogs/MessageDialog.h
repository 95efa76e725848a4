#pragma once
// The shared notice with one OK button: server messages, hints, failures of the sign-in.

#include "shell/dialogs/BaseDialog.h"
#include "shell/router/SharedResources.h"

#include <QString>

namespace lumeno {

class SharedResources::MessageDialog : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY textsChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY textsChanged)
    Q_PROPERTY(bool centred READ centred NOTIFY textsChanged)

public:
    using BaseDialog::BaseDialog;

    // OK runs the listener, then hides the dialog; the back key hides it without the listener.
    void Show(const QString &message, Action listener);
    void Dismiss() { Hide(); }

    Q_INVOKABLE void pressConfirm();

    QString message() const { return m_message; }
    QString confirmLabel() const { return m_confirmLabel; }
    bool centred() const { return m_centred; }

private:
    QString m_message;
    QString m_confirmLabel;
    bool m_centred = true;
    Action m_listener;
};

} // namespace lumeno
