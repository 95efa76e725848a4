#pragma once
// "Please wait" over a long request. Not cancelable, it stays until someone dismisses it and
// the back key is used up without effect; cancelable, its close button runs the action.

#include "shell/dialogs/BaseDialog.h"
#include "shell/router/SharedResources.h"

#include <QString>

namespace lumeno {

class SharedResources::WaitingDialog : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(QString text READ waitText NOTIFY textsChanged)
    Q_PROPERTY(bool closeVisible READ closeVisible NOTIFY textsChanged)

public:
    using BaseDialog::BaseDialog;

    void Show(Action action, bool cancelable);
    void Dismiss() { Hide(); }

    Q_INVOKABLE void pressClose();

    QString waitText() const { return m_text; }
    bool closeVisible() const { return m_closeVisible; }

private:
    QString m_text;
    bool m_closeVisible = false;
    Action m_action;
};

} // namespace lumeno
