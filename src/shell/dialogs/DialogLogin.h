/*
 * Holds the state that a QML login form binds to and takes its edits back through the two setters.
 * ShowLogin() sets the texts, blanks the fields and stores the success action, and pressSave()
 * then uses what the fields hold at that moment.
 */
#pragma once
// The login panel of the sign-in dialog: gamer tag, password, submit.

#include "shell/dialogs/BaseDialog.h"
#include "shell/dialogs/Dialogs.h"

#include <QString>

namespace lumeno {

// The textsChanged signal comes from BaseDialog, while fieldsChanged is this class's own.
class Dialogs::DialogLogin : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY textsChanged)
    Q_PROPERTY(QString gamerTagPlaceholder READ gamerTagPlaceholder NOTIFY textsChanged)
    Q_PROPERTY(QString passwordPlaceholder READ passwordPlaceholder NOTIFY textsChanged)
    Q_PROPERTY(QString gamerTag READ gamerTag WRITE setGamerTag NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)

public:
    using BaseDialog::BaseDialog;

    // onSuccess replaces the action of the previous opening.
    void ShowLogin(Action onSuccess);
    void Dismiss() { Hide(); }

    // "Button Save": sign in with what the fields hold.
    Q_INVOKABLE void pressSave();

    QString title() const { return m_title; }
    QString saveLabel() const { return m_saveLabel; }
    QString gamerTagPlaceholder() const { return m_tagPlaceholder; }
    QString passwordPlaceholder() const { return m_passwordPlaceholder; }
    QString gamerTag() const { return m_gamerTag; }
    QString password() const { return m_password; }
    void setGamerTag(const QString &text);
    void setPassword(const QString &text);

signals:
    // Shared by both fields, so an edit of one also makes QML read the other again.
    void fieldsChanged();

private:
    QString m_title;
    QString m_saveLabel;
    QString m_tagPlaceholder;
    QString m_passwordPlaceholder;
    QString m_gamerTag;
    QString m_password;
    Action m_onSuccess;
};

} // namespace lumeno
