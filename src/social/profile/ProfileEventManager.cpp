/*
 * Carries what the player types on the own profile page to the account. A tap opens the shared
 * input window with a callback, which hands the text to the matching entered method. The
 * completion form's values stay in memory until submitAccountInfo checks them together and
 * completeAccount sends them. Bio, e-mail and phone instead go to the server one at a time through
 * saveValue, which writes the local account only after an OK reply. The form mode decides which
 * texts are filled in and whether the gender toggles respond.
 */
#include "ProfileEventManager.h"

#include "social/card/PlayerRequests.h"

#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/DialogPassword.h"
#include "shell/dialogs/DialogSubmitInfo.h"
#include "shell/dialogs/Dialogs.h"
#include "shell/dialogs/Toast.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/menu/BottomNavEventManager.h"
#include "shell/router/SharedResources.h"
#include "startup/AccountManager.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QPointer>
#include <QRegularExpression>

#include <limits>
#include <optional>

namespace lumeno {

using L = LocalizationManager;
using S = SharedResources;

namespace {

QString localized(const char *key)
{
    return L::GetLocalizedValue(QString::fromLatin1(key));
}

void toast(const QString &text)
{
    S::Toast::Show(text, ProfileEventManager::kToastSeconds);
}

void toastKey(const char *key)
{
    toast(localized(key));
}

void sound()
{
    S::Audio::PlayTabButtonSound();
}

// The reply's own message, or "SomethingWrongHappened" for a failure without one.
void toastReplyMessage(const DataClass &reply)
{
    // The server's text is shown as it came; only the fallback key goes through localization.
    if (!reply.message.isEmpty())
        toast(reply.message);
    else if (reply.response == Codes::RESPONSE_NOK)
        toastKey("SomethingWrongHappened");
}

// A whole number of decimal digits of any script (Persian digits typed on the phone pad count)
// that fits in 64 bits, or no value.
std::optional<qint64> parseDigits(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        // digitValue() is -1 for a character that is no decimal digit, so a sign, a space or a
        // separator rejects the whole text.
        const int d = c.digitValue();
        // The limit is tested before multiplying, because signed overflow is undefined. With value
        // 922337203685477580, a next digit 7 still fits and gives the largest qint64, while 8 is
        // refused.
        if (d < 0 || value > (std::numeric_limits<qint64>::max() - d) / 10)
            return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

void ask(
    const char *titleKey, Dialogs::DialogSubmitInfo::Done action, const QString &value, int kind, bool raw)
{
    // The tap sounds even when there is no input window to open.
    sound();
    if (Dialogs::dialogSubmitInfo)
        Dialogs::dialogSubmitInfo->Show(localized(titleKey), std::move(action), value, kind, raw);
}

} // namespace

ProfileEventManager::ProfileEventManager(QObject *parent)
    : QObject(parent)
{
    // The mode is read once here; after that only completeAccount changes it, when the guest
    // account has become a full one.
    m_completionForm = AccountManager::GetInstantLoginMode();
    if (!m_completionForm)
        fillCompletedView();
    m_header.start();
    // The account may have changed elsewhere; the view shows what the server holds.
    QPointer<ProfileEventManager> self(this);
    PlayerRequests *server = Service<PlayerRequests>::get();
    if (!server)
        return;
    // The reply may come after the page is gone or after the form was completed, so both are
    // checked on arrival. A page still showing the form has no use for the completed view's texts.
    QCoro::connect(server->RefreshAccountInfo(), this, [self] {
        if (self && !self->m_completionForm)
            self->fillCompletedView();
    });
}

QString ProfileEventManager::FirstFailedCheck(
    const QString &gamerTag, const QString &password, const QString &confirmation)
{
    static const QRegularExpression tagShape(QStringLiteral("^[a-zA-Z0-9.\\-_]+$"));
    // Length comes before shape, so an empty tag is reported as too short and not as wrongly
    // written. The password rules are those of the password dialog and are reached only with a
    // valid tag.
    if (gamerTag.size() < kMinimumGamerTag)
        return QStringLiteral("EnteredGamertagIsTooShort");
    if (!tagShape.match(gamerTag).hasMatch())
        return QStringLiteral("WriteYourGamertagInEnglishLetters");
    return QString(Dialogs::DialogPassword::FirstFailedCheck(password, confirmation));
}

int ProfileEventManager::ParseAge(const QString &text)
{
    // The range is checked on the 64-bit value before narrowing to int, so a huge number cannot
    // wrap into the range. "100" gives 100; "0", "101", "abc" and an empty text give 0.
    const std::optional<qint64> age = parseDigits(text);
    return age && *age >= 1 && *age <= 100 ? int(*age) : 0;
}

void ProfileEventManager::fillCompletedView()
{
    const QString bio = AccountManager::GetBio();
    m_bioText = bio.isEmpty() ? localized("WriteSomethingAboutYourself") : bio;
    const QString email = AccountManager::GetEmail();
    m_emailText = email.isEmpty() ? localized("EnterYourEmail") : email;
    const QString phone = AccountManager::GetPhoneNumber();
    // A phone number of 0 is stored as the text "0" and means that none is set, so it shows the
    // prompt just like an empty one.
    m_phoneText = phone.isEmpty() || phone == QLatin1String("0") ? localized("EnterYourPhoneNumber") : phone;
    emit fieldsChanged();
}

void ProfileEventManager::selectTab(const QString &tab)
{
    sound();
    if (tab != TAB_MY_PROFILE && tab != TAB_PREMIUM)
        return;
    // saveVisible depends on the tab as well as on the form mode, so formChanged refreshes the
    // save button together with the selected tab.
    m_tab = tab;
    emit formChanged();
}

void ProfileEventManager::setGamerTag()
{
    ask(
        "EnterYourGamerTag", [this](const QString &t) { enteredGamerTag(t); }, m_gamerTag,
        Codes::INPUT_TYPE_ENGLISH, false);
}

void ProfileEventManager::enterPassword()
{
    // The window opens empty: a password typed earlier is not put back into it, and the page
    // itself gets only one bullet per character.
    ask(
        "EnterYourPassword", [this](const QString &t) { enteredPassword(t); }, QString(),
        Codes::INPUT_TYPE_PASSWORD, false);
}

void ProfileEventManager::confirmEnteredPassword()
{
    ask(
        "ConfirmPassword", [this](const QString &t) { enteredConfirmation(t); }, QString(),
        Codes::INPUT_TYPE_PASSWORD, false);
}

void ProfileEventManager::setAge()
{
    ask(
        "EnterYourAge", [this](const QString &t) { enteredAge(t); }, m_ageText,
        Codes::INPUT_TYPE_DECIMAL_NUMBER, false);
}

void ProfileEventManager::setBio()
{
    ask(
        "WriteSomethingAboutYourself", [this](const QString &t) { enteredBio(t); }, m_bioText,
        Codes::INPUT_TYPE_STANDARD, true);
}

void ProfileEventManager::setEmail()
{
    ask(
        "EnterYourEmail", [this](const QString &t) { enteredEmail(t); }, m_emailText,
        Codes::INPUT_TYPE_STANDARD, false);
}

void ProfileEventManager::setPhoneNumber()
{
    // The input window asks for digits, so the platform shows its phone pad.
    ask(
        "EnterYourPhoneNumber", [this](const QString &t) { enteredPhoneNumber(t); }, m_phoneText,
        Codes::INPUT_TYPE_DECIMAL_NUMBER, false);
}

void ProfileEventManager::enteredGamerTag(const QString &text)
{
    m_gamerTag = text;
    emit fieldsChanged();
}

void ProfileEventManager::enteredPassword(const QString &text)
{
    m_password = text;
    emit fieldsChanged();
}

void ProfileEventManager::enteredConfirmation(const QString &text)
{
    m_confirmation = text;
    emit fieldsChanged();
}

void ProfileEventManager::enteredAge(const QString &text)
{
    const int age = ParseAge(text);
    // 0 is ParseAge's mark for an unusable text. The age entered before stays in place then.
    if (age == 0) {
        toastKey("AgeMustBeBetween1And100");
        return;
    }
    // The field keeps the localized text, not the number. completeAccount parses it again, which
    // works because parseDigits takes the decimal digits of any script.
    m_ageText = L::GetLocalizedNumber(age);
    emit fieldsChanged();
}

QCoro::Task<> ProfileEventManager::enteredBio(QString text)
{
    return saveValue(Field::Bio, text, 0);
}

QCoro::Task<> ProfileEventManager::enteredEmail(QString text)
{
    // The new address shows before it is sent and stays when saving fails.
    m_emailText = text;
    emit fieldsChanged();
    return saveValue(Field::Email, text, 0);
}

QCoro::Task<> ProfileEventManager::enteredPhoneNumber(QString text)
{
    const std::optional<qint64> phone = parseDigits(text);
    if (!phone) {
        toastKey("TheNumberYouhaveEnteredIsInvalid");
        // This method is not a coroutine itself, so it must still return a task; an empty
        // coroutine that finishes at once serves for the refused number.
        return []() -> QCoro::Task<> { co_return; }();
    }
    return saveValue(Field::Phone, text, *phone);
}

// Sends one field and, on success, stores and shows it. The text is taken by value because the
// coroutine's frame must own it across the wait for the reply. phone is used for Field::Phone
// only; the other fields pass 0.
QCoro::Task<> ProfileEventManager::saveValue(Field field, QString text, qint64 phone)
{
    try {
        // The page can be destroyed while the request runs. Members are touched only behind this
        // pointer, while the local account is updated either way, since the server has already
        // accepted the value.
        QPointer<ProfileEventManager> self(this);
        PlayerRequests *r = Service<PlayerRequests>::get();
        if (!r)
            co_return;
        S::waitingDialog->Show({}, true);
        PlayerRequests::Reply reply;
        switch (field) {
        case Field::Bio:
            reply = co_await r->setBio(text);
            break;
        case Field::Email:
            reply = co_await r->SetEmail(text);
            break;
        case Field::Phone:
            reply = co_await r->SetPhoneNumber(phone);
            break;
        }
        S::waitingDialog->Dismiss();
        // An empty reply means that no answer came, which is different from a refusal. Nothing is
        // stored in either case.
        if (!reply) {
            toastKey("NoConnectionPleaseTryAgain");
            co_return;
        }
        if (reply->response == Codes::RESPONSE_OK) {
            toastKey("ChangesWereSavedSuccessfully");
            switch (field) {
            case Field::Bio:
                AccountManager::SetBio(text);
                if (self)
                    m_bioText = text.isEmpty() ? localized("WriteSomethingAboutYourself") : text;
                break;
            case Field::Email:
                // The page's own e-mail text was already set by enteredEmail, so only the stored
                // one is updated here.
                AccountManager::SetEmail(text);
                break;
            case Field::Phone:
                // Both forms are stored: the number that was sent and the text as typed, which can
                // keep a leading zero, as in "0912" beside 912.
                AccountManager::SetPhoneNumber(phone, text);
                if (self)
                    m_phoneText = text;
                break;
            }
            if (self)
                emit fieldsChanged();
        }
        // Runs after success too, so an OK reply that carries a message shows it after the success
        // toast.
        toastReplyMessage(*reply);
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void ProfileEventManager::submitAccountInfo()
{
    sound();
    // Age and gender are not checked, because both are optional: an age left out is sent as 0 and
    // a gender as SEX_NONE.
    const QString failed = FirstFailedCheck(m_gamerTag, m_password, m_confirmation);
    if (!failed.isEmpty()) {
        toast(L::GetLocalizedValue(failed));
        return;
    }
    completeAccount();
}

QCoro::Task<> ProfileEventManager::completeAccount()
{
    try {
        QPointer<ProfileEventManager> self(this);
        // Tag, age and sex are copied before the first wait, so what is stored later is what was
        // sent, even if the player edits the form or the page closes meanwhile.
        const QString tag = m_gamerTag;
        const int age = ParseAge(m_ageText);
        const int sex = m_sex;
        PlayerRequests *r = Service<PlayerRequests>::get();
        if (!r)
            co_return;
        S::waitingDialog->Show({}, false);
        const PlayerRequests::Reply reply = co_await r->completeProfileInfo(tag, m_password, age, sex);
        // This refresh is awaited under the waiting window and before the local writes below, so
        // those writes have the last word.
        if (reply && reply->response == Codes::RESPONSE_OK)
            co_await r->RefreshAccountInfo();
        S::waitingDialog->Dismiss();
        if (!reply) {
            toastKey("NoConnectionPleaseTryAgain");
            co_return;
        }
        if (reply->response != Codes::RESPONSE_OK) {
            toastReplyMessage(*reply);
            co_return;
        }
        AccountManager::SetInstantLoginMode(false);
        AccountManager::SetGamerTag(tag);
        // 0 stands for an age that was not given and must not replace a stored one; SEX_NONE is
        // treated the same way below.
        if (age > 0)
            AccountManager::SetAge(age);
        if (sex != SEX_NONE)
            AccountManager::SetSex(sex);
        SharedData::UserData::GamerTag = tag;
        if (BottomNavEventManager *bar = BottomNavEventManager::bottomNavEventManager;
            bar && bar->isActive()) {
            bar->SetActive(false); // shown again, the header reads the new gamer tag
            bar->SetActive(true);
        }
        // The account is complete even if the page has closed. An open page drops the passwords it
        // no longer needs and fills the texts before formChanged switches the view to them.
        if (self) {
            m_header.SetUserName(tag);
            m_completionForm = false;
            m_password.clear();
            m_confirmation.clear();
            fillCompletedView();
            emit formChanged();
        }
        toastKey("ChangesWereSavedSuccessfully");
        // Not awaited, so the success toast does not wait for this second refresh.
        r->RefreshAccountInfo();
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void ProfileEventManager::setPassword()
{
    sound();
    if (Dialogs::dialogPassword)
        Dialogs::dialogPassword->Show(localized("DialogChangeThePassword"), {});
}

void ProfileEventManager::designYourCard()
{
    sound();
    S::OnPageSelected(Config::PAGE_STORE);
}

void ProfileEventManager::TryYourLuck()
{
    sound();
    S::OnPageSelected(Config::PAGE_LOTTERIES);
}

void ProfileEventManager::toggleGender(int sex)
{
    // A chosen gender can be changed but not cleared: with 1 chosen, another tap on 1 does nothing
    // and a tap on 2 makes it 2.
    if (!m_completionForm || (sex != SEX_MALE && sex != SEX_FEMALE) || sex == m_sex)
        return; // only the other toggle responds
    m_sex = sex;
    sound();
    emit fieldsChanged();
}

} // namespace lumeno
