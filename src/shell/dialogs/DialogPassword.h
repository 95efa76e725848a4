#pragma once
// Choosing a password on the own profile: the two fields must match, be six characters or more
// and mix letters and digits before the request goes out. The fields start empty at every
// opening and are emptied whenever the window goes, so nothing typed earlier joins a new password.

#include "shell/dialogs/BaseDialog.h"
#include "shell/dialogs/Dialogs.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace lumeno {

class Dialogs::DialogPassword : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY textsChanged)
    Q_PROPERTY(QString passwordPlaceholder READ passwordPlaceholder NOTIFY textsChanged)
    Q_PROPERTY(QString repeatPlaceholder READ repeatPlaceholder NOTIFY textsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString passwordRepeat READ passwordRepeat WRITE setPasswordRepeat NOTIFY fieldsChanged)

public:
    using Done = std::function<void(const QString &password, const QString &confirmation)>;
    static constexpr int kMinimumLength = 6;
    static constexpr double kToastSeconds = 3.0;

    explicit DialogPassword(QObject *parent = nullptr);

    void Show(const QString &title, Done action);
    void Dismiss() { Hide(); }

    // The key of the first check the two texts fail, or an empty key when they pass.
    static QLatin1String FirstFailedCheck(const QString &password, const QString &confirmation);

    // "Button Save".
    Q_INVOKABLE void pressSave();
    // The close button: hides the dialog, the action is not run.
    Q_INVOKABLE void pressClose();

    QString title() const { return m_title; }
    QString saveLabel() const { return m_saveLabel; }
    QString passwordPlaceholder() const { return m_passwordPlaceholder; }
    QString repeatPlaceholder() const { return m_repeatPlaceholder; }
    QString password() const { return m_password; }
    QString passwordRepeat() const { return m_repeat; }
    void setPassword(const QString &text);
    void setPasswordRepeat(const QString &text);

signals:
    void fieldsChanged();

private:
    QCoro::Task<> submit(QString password, QString confirmation, Done action);
    void clearFields();

    QString m_title;
    QString m_saveLabel;
    QString m_passwordPlaceholder;
    QString m_repeatPlaceholder;
    QString m_password;
    QString m_repeat;
    Done m_action;
};

} // namespace lumeno
