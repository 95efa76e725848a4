/*
 * Checks a new password locally, sends it to the server and stores the credential that comes back.
 * The QML fields write through the setters, pressSave runs the checks, and submit works on its own
 * copies of the texts from then on. Those copies matter because hiding the dialog empties the
 * fields, and the caller's action still receives both texts afterwards.
 */
#include "shell/dialogs/DialogPassword.h"

#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/Service.h"
#include "shell/dialogs/Toast.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/services/AccountAccess.h"
#include "shell/services/ShellRequests.h"

namespace lumeno {

using L = LocalizationManager;

namespace {

void toast(const QString &message)
{
    SharedResources::Toast::Show(message, Dialogs::DialogPassword::kToastSeconds);
}

// Goes by code points, so a letter stored as a surrogate pair is recognized. Decimal digits of any
// script count, but other number signs do not: "abc1" passes, "abc½" fails.
bool hasLetterAndDigit(const QString &text)
{
    bool letter = false;
    bool digit = false;
    for (const char32_t c : text.toUcs4()) {
        letter = letter || QChar::isLetter(c);
        digit = digit || QChar::category(c) == QChar::Number_DecimalDigit;
    }
    return letter && digit;
}

} // namespace

Dialogs::DialogPassword::DialogPassword(QObject *parent)
    : BaseDialog(parent)
{
    // Tied to the signal rather than to the buttons, so the close button, the back key and a
    // successful save all empty the fields.
    connect(this, &BaseDialog::showingChanged, this, [this] {
        if (!IsShowing())
            clearFields();
    });
}

void Dialogs::DialogPassword::clearFields()
{
    if (m_password.isEmpty() && m_repeat.isEmpty())
        return;
    m_password.clear();
    m_repeat.clear();
    emit fieldsChanged();
}

void Dialogs::DialogPassword::Show(const QString &title, Done action)
{
    // The setters also work while the dialog is hidden, so the fields are emptied once more before
    // it opens.
    clearFields();
    Open();
    m_title = title;
    m_saveLabel = text(L::Keys::Save);
    m_passwordPlaceholder = text(L::Keys::EnterYourPassword);
    m_repeatPlaceholder = text(L::Keys::EnterYourPasswordAgain);
    m_action = std::move(action);
    emit textsChanged();
}

// The order decides which message the player sees. "abc12" against "abc13" reports the mismatch,
// "abc12" twice reports the length (five of six), "abcdef" twice reports the missing digit, and
// "abc123" twice passes.
QLatin1String Dialogs::DialogPassword::FirstFailedCheck(const QString &password, const QString &confirmation)
{
    if (password != confirmation)
        return L::Keys::PasswordsDontMatch;
    if (password.toUcs4().size() < kMinimumLength)
        return L::Keys::EnteredPasswordIsTooShort;
    if (!hasLetterAndDigit(password))
        return L::Keys::PasswordMustContainDigitAndLetter;
    return QLatin1String();
}

void Dialogs::DialogPassword::pressSave()
{
    if (!IsShowing())
        return;
    tabCue();
    const QLatin1String failed = FirstFailedCheck(m_password, m_repeat);
    if (!failed.isEmpty()) {
        toast(text(failed));
        return;
    }
    submit(m_password, m_repeat, m_action);
}

QCoro::Task<> Dialogs::DialogPassword::submit(QString password, QString confirmation, Done action)
{
    try {
        ShellRequests *server = Service<ShellRequests>::get();
        if (!server)
            co_return;
        const ShellRequests::Reply reply = co_await server->SetPassword(password);
        // Captures the coroutine's own parameters by reference, which is sound because it is
        // called only within this coroutine.
        auto done = [&] {
            if (action)
                action(password, confirmation);
        };
        // The dialog stays open with its fields filled, so the player can press Save again; the
        // action runs all the same.
        if (!reply) {
            toast(text(L::Keys::NoConnectionPleaseTryAgain));
            done();
            co_return;
        }
        if (reply->response == Codes::RESPONSE_NOK) {
            if (!reply->message.isEmpty())
                toast(reply->message);
            done();
            co_return;
        }
        if (reply->response == Codes::RESPONSE_OK && reply->account) {
            AccountAccess *account = Service<AccountAccess>::get();
            if (!account)
                co_return;
            account->SetUserId(reply->account->id);
            // From now on the account has a password, so the instant login mode that a guest
            // registration sets is switched off.
            account->SetInstantLoginMode(false);
            Dialogs::SaveCredential(reply->account->id, reply->account->credential);
            Hide();
            toast(text(L::Keys::changePasswordSuccefully));
        }
        done();
    } catch (const std::exception &error) {
        // pressSave does not keep the task, so an exception that got past this point would reach
        // nobody.
        Events::Error(error);
    }
}

void Dialogs::DialogPassword::setPassword(const QString &value)
{
    // Stops a two-way binding with the input field from echoing the same text back and forth.
    if (value == m_password)
        return;
    m_password = value;
    emit fieldsChanged();
}

void Dialogs::DialogPassword::setPasswordRepeat(const QString &value)
{
    if (value == m_repeat)
        return;
    m_repeat = value;
    emit fieldsChanged();
}

void Dialogs::DialogPassword::pressClose()
{
    if (!IsShowing())
        return;
    tabCue();
    Hide();
}

} // namespace lumeno
