#pragma once
// The shared question with two answers: the quit question, the rules at start-up, purchase and
// friendship confirmations. With stay-on-top its buttons leave it open and the back key cannot
// hide it; whoever asked closes it.

#include "shell/dialogs/BaseDialog.h"
#include "shell/router/SharedResources.h"

#include <QString>

namespace lumeno {

class SharedResources::YesOrNoDialog : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString yesLabel READ yesLabel NOTIFY textsChanged)
    Q_PROPERTY(QString noLabel READ noLabel NOTIFY textsChanged)
    Q_PROPERTY(bool stayOnTop READ stayOnTop NOTIFY textsChanged)

public:
    using BaseDialog::BaseDialog;

    // The localized "Yes" and "No" labels, not staying on top.
    void Show(Action confirm, Action cancel, const QString &title);
    void Show(Action confirm, Action cancel, const QString &title, const QString &yes, const QString &no,
        bool stayOnTop);
    void Dismiss() { Hide(); }

    Q_INVOKABLE void pressConfirm();
    Q_INVOKABLE void pressCancel();
    Q_INVOKABLE void pressClose();

    QString title() const { return m_title; }
    QString yesLabel() const { return m_yes; }
    QString noLabel() const { return m_no; }
    bool stayOnTop() const { return m_stayOnTop; }

private:
    void answer(const Action &action);

    QString m_title;
    QString m_yes;
    QString m_no;
    bool m_stayOnTop = false;
    Action m_confirm;
    Action m_cancel;
};

} // namespace lumeno
