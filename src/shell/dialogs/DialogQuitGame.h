#pragma once
// "You will lose if you leave": leaving closes the pipeline, and its loss brings the player
// back to the main menu.

#include "shell/dialogs/BaseDialog.h"
#include "shell/dialogs/Dialogs.h"

#include <QString>

namespace lumeno {

class Dialogs::DialogQuitGame : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY textsChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)

public:
    using BaseDialog::BaseDialog;

    void Show();
    void Dismiss();

    Q_INVOKABLE void pressConfirm();
    Q_INVOKABLE void pressCancel();
    Q_INVOKABLE void pressClose();

    QString title() const { return m_title; }
    QString confirmLabel() const { return m_confirm; }
    QString cancelLabel() const { return m_cancel; }

private:
    QString m_title;
    QString m_confirm;
    QString m_cancel;
};

} // namespace lumeno
