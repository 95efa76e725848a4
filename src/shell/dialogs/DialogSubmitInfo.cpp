#include "shell/dialogs/DialogSubmitInfo.h"

#include "protocol/Codes.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/localization/RtlText.h"

namespace lumeno {

using L = LocalizationManager;

namespace {

// Anything; a decimal number with an optional sign and one decimal point (Latin, Arabic and
// Persian digits, as phone keyboards type them); a password; Latin letters and digits only.
// The field's validator gets the pattern through a script regular expression, which keeps no
// Unicode option, so the digits are spelled out instead of "\\d".
const QRegularExpression &patternFor(int inputType)
{
    static const QRegularExpression anything(QStringLiteral("^.*$"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression decimal(
        QStringLiteral("^[-+]?[0-9\u0660-\u0669\u06F0-\u06F9]*(\\.[0-9\u0660-\u0669\u06F0-\u06F9]*)?$"));
    static const QRegularExpression english(QStringLiteral("^[A-Za-z0-9]*$"));
    switch (inputType) {
    case Codes::INPUT_TYPE_DECIMAL_NUMBER:
        return decimal;
    case Codes::INPUT_TYPE_ENGLISH:
        return english;
    default:
        return anything;
    }
}

bool isKnownType(int inputType)
{
    return inputType == Codes::INPUT_TYPE_STANDARD || inputType == Codes::INPUT_TYPE_DECIMAL_NUMBER
        || inputType == Codes::INPUT_TYPE_PASSWORD || inputType == Codes::INPUT_TYPE_ENGLISH;
}

} // namespace

Dialogs::DialogSubmitInfo::DialogSubmitInfo(QObject *parent)
    : BaseDialog(parent)
{
    // However the window goes (save, close button, back key), what was typed goes with it and
    // the field is plain text again: a password abandoned here must not show in the next field.
    connect(this, &BaseDialog::showingChanged, this, [this] {
        if (IsShowing())
            return;
        setFieldText(QString());
        if (m_inputType != Codes::INPUT_TYPE_STANDARD) {
            m_inputType = Codes::INPUT_TYPE_STANDARD;
            emit inputTypeChanged();
        }
    });
}

void Dialogs::DialogSubmitInfo::Show(
    const QString &title, Done action, const QString &, int inputType, bool raw)
{
    Open();
    m_title = title;
    // An unknown kind leaves the previous one in force, while the title and the action are still
    // replaced.
    if (isKnownType(inputType) && inputType != m_inputType) {
        m_inputType = inputType;
        emit inputTypeChanged();
    }
    m_saveLabel = text(L::Keys::Save);
    m_action = std::move(action);
    m_raw = raw;
    emit textsChanged();
}

void Dialogs::DialogSubmitInfo::pressSave()
{
    if (!IsShowing())
        return;
    // Copied before the field is cleared below; raw text skips the line conversion.
    const QString entered = m_raw ? m_text : RtlText::ShapeLines(m_text);
    // A copy, so the running action survives if it calls Show() and m_action is replaced.
    const Done run = m_action;
    if (run)
        run(entered);
    setFieldText(QString());
    Hide();
}

bool Dialogs::DialogSubmitInfo::Accepts(int inputType, const QString &text)
{
    // The patterns carry their own ^ and $, so a partial match is not enough: "ab c" fails for the
    // English kind.
    return patternFor(inputType).match(text).hasMatch();
}

void Dialogs::DialogSubmitInfo::setFieldText(const QString &value)
{
    if (value == m_text)
        return;
    m_text = value;
    emit fieldChanged();
}

bool Dialogs::DialogSubmitInfo::masked() const
{
    return m_inputType == Codes::INPUT_TYPE_PASSWORD;
}

bool Dialogs::DialogSubmitInfo::numeric() const
{
    return m_inputType == Codes::INPUT_TYPE_DECIMAL_NUMBER;
}

QRegularExpression Dialogs::DialogSubmitInfo::accepted() const
{
    return patternFor(m_inputType);
}

void Dialogs::DialogSubmitInfo::pressClose()
{
    if (!IsShowing())
        return;
    tabCue();
    Hide();
}

} // namespace lumeno
