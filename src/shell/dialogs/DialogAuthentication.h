#pragma once
// Sign-in at start-up: a new player registers as a guest, a returning one logs in with gamer tag
// and password in the login panel. Either way the credential is stored, the account refreshed
// and the success action run.

#include "shell/dialogs/BaseDialog.h"
#include "shell/dialogs/Dialogs.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace lumeno {

class Dialogs::DialogAuthentication : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(QString titleRegister READ titleRegister NOTIFY textsChanged)
    Q_PROPERTY(QString titleLogin READ titleLogin NOTIFY textsChanged)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY textsChanged)
    Q_PROPERTY(QString loginLabel READ loginLabel NOTIFY textsChanged)
    Q_PROPERTY(bool closeVisible READ closeVisible NOTIFY textsChanged)

public:
    using BaseDialog::BaseDialog;

    void ShowRegister(Action onSuccess);
    void Dismiss() { Hide(); }

    // Hides the login view while the request runs and shows it again when the sign-in fails.
    static QCoro::Task<> ProcessLogin(
        DialogLogin *view, QString gamerTag, QString password, Action onSuccess);

    // "Button Start": register a guest account.
    Q_INVOKABLE void pressStart();
    // "Button Login": open the login panel.
    Q_INVOKABLE void pressLogin();
    // "Button Close": back from the login panel to the two choices.
    Q_INVOKABLE void pressClose();
    // The back key: from the login panel back to the two choices; over the choices, the
    // question whether to quit, as on the main menu. False when the dialog is hidden.
    bool BackKey();

    QString titleRegister() const { return m_titleRegister; }
    QString titleLogin() const { return m_titleLogin; }
    QString startLabel() const { return m_startLabel; }
    QString loginLabel() const { return m_loginLabel; }
    bool closeVisible() const { return m_closeVisible; }

private:
    QCoro::Task<> registerGuest(Action onSuccess);
    void setCloseVisible(bool visible);

    QString m_titleRegister;
    QString m_titleLogin;
    QString m_startLabel;
    QString m_loginLabel;
    bool m_closeVisible = false;
    Action m_onSuccess;
};

} // namespace lumeno
