#pragma once
// The newer build is out: its change log, the update button and, unless updating is required,
// a close button.

#include "shell/dialogs/BaseDialog.h"
#include "shell/router/SharedResources.h"

#include <QString>

namespace lumeno {

class SharedResources::UpdateDialog : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(QString changeLog READ changeLog NOTIFY textsChanged)
    Q_PROPERTY(bool centred READ centred NOTIFY textsChanged)
    Q_PROPERTY(QString updateLabel READ updateLabel NOTIFY textsChanged)
    Q_PROPERTY(bool closeVisible READ closeVisible NOTIFY textsChanged)

public:
    using BaseDialog::BaseDialog;

    void Show() { Open(); }
    void Dismiss() { Hide(); }
    void SetChangeLog(const QString &text);
    // Shows the close button only when the dialog may be dismissed.
    void SetCancelable(bool cancelable);
    // The update button runs the action; the dialog stays.
    void SetOnUpdateListener(Action action);
    void CloseButton();

    Q_INVOKABLE void pressUpdate();
    Q_INVOKABLE void pressClose();

    QString changeLog() const { return m_changeLog; }
    bool centred() const { return m_centred; }
    QString updateLabel() const { return m_updateLabel; }
    bool closeVisible() const { return m_closeVisible; }

private:
    QString m_changeLog;
    bool m_centred = true;
    QString m_updateLabel;
    bool m_closeVisible = false;
    Action m_update;
};

} // namespace lumeno
