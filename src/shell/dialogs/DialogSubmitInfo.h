#pragma once
// One line of text for the own profile (e-mail, phone number, bio, gamer tag): the field's
// input kind, and the text handed to the caller on save. The caller checks what it receives.
// The field is emptied whenever the window goes.

#include "shell/dialogs/BaseDialog.h"
#include "shell/dialogs/Dialogs.h"

#include <QRegularExpression>
#include <QString>

namespace lumeno {

class Dialogs::DialogSubmitInfo : public BaseDialog
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY textsChanged)
    Q_PROPERTY(QString text READ fieldText WRITE setFieldText NOTIFY fieldChanged)
    // One of the input kinds below.
    Q_PROPERTY(int inputType READ inputType NOTIFY inputTypeChanged)
    Q_PROPERTY(bool masked READ masked NOTIFY inputTypeChanged)
    Q_PROPERTY(bool numeric READ numeric NOTIFY inputTypeChanged)
    // What the field accepts while typing (the whole text must match).
    Q_PROPERTY(QRegularExpression accepted READ accepted NOTIFY inputTypeChanged)

public:
    using Done = std::function<void(const QString &text)>;

    explicit DialogSubmitInfo(QObject *parent = nullptr);

    // `value` is not put into the field: the field keeps what it holds. Without `raw` the text
    // goes through the right-to-left line conversion before the action gets it.
    void Show(const QString &title, Done action, const QString &value, int inputType, bool raw);
    void Dismiss() { Hide(); }

    // "Button Save".
    Q_INVOKABLE void pressSave();
    // The close button: hides the dialog, the action is not run.
    Q_INVOKABLE void pressClose();

    // Whether the field of that input kind takes the whole text.
    static bool Accepts(int inputType, const QString &text);

    QString title() const { return m_title; }
    QString saveLabel() const { return m_saveLabel; }
    QString fieldText() const { return m_text; }
    void setFieldText(const QString &text);
    int inputType() const { return m_inputType; }
    bool masked() const;
    bool numeric() const;
    QRegularExpression accepted() const;

signals:
    void fieldChanged();
    void inputTypeChanged();

private:
    QString m_title;
    QString m_saveLabel;
    QString m_text;
    int m_inputType = 0;
    bool m_raw = false;
    Done m_action;
};

} // namespace lumeno
