#pragma once
// A ValueLerp whose value is also shown as a localized number, with its sign when `isSigned` is
// set; text views bind `text`.

#include "shell/utilities/ValueLerp.h"

#include <QString>

namespace lumeno {

class TextValueLerp : public ValueLerp
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool isSigned READ isSigned WRITE setSigned NOTIFY isSignedChanged)
public:
    explicit TextValueLerp(QObject *parent = nullptr);

    QString text() const { return m_text; }
    bool isSigned() const { return m_signed; }
    void setSigned(bool isSigned);

signals:
    void textChanged();
    void isSignedChanged();

protected:
    void show(int value) override;

private:
    QString m_text;
    bool m_signed = false;
};

} // namespace lumeno
