#pragma once
// Not enough cups for a game: the way to the store.

#include "shell/dialogs/BaseDialog.h"
#include "shell/dialogs/Dialogs.h"

#include <QString>

namespace lumeno {

class Dialogs::GoToStore : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY textsChanged)

public:
    using BaseDialog::BaseDialog;

    void Show();
    void Dismiss();

    Q_INVOKABLE void pressConfirm();
    Q_INVOKABLE void pressClose();

    QString title() const { return m_title; }
    QString confirmLabel() const { return m_confirm; }

signals:
    // The player chose the store; the bottom bar hides its main-menu shadow before the page
    // switch.
    void storeChosen();

private:
    QString m_title;
    QString m_confirm;
};

} // namespace lumeno
