/*
 * Fills the login panel's texts and passes the entered gamer tag and password on to
 * DialogAuthentication for the sign-in. The success action given to ShowLogin() is kept and goes
 * along with each save.
 */
#include "shell/dialogs/DialogLogin.h"

#include "shell/dialogs/DialogAuthentication.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/localization/RtlText.h"

namespace lumeno {

using L = LocalizationManager;

void Dialogs::DialogLogin::ShowLogin(Action onSuccess)
{
    Open();
    // Text typed at an earlier opening is dropped; the signals below make QML read the blank
    // fields.
    m_gamerTag.clear();
    m_password.clear();
    m_title = text(L::Keys::WriteYourGamertagAndYourPasswordToLoginToYourAccount);
    m_saveLabel = text(L::Keys::Submit);
    m_tagPlaceholder = text(L::Keys::EnterYourGamerTag);
    m_passwordPlaceholder = text(L::Keys::EnterYourPassword);
    m_onSuccess = std::move(onSuccess);
    emit textsChanged();
    emit fieldsChanged();
}

void Dialogs::DialogLogin::pressSave()
{
    if (!IsShowing())
        return;
    tabCue();
    // Only the password goes through ShapeLines(); the gamer tag is sent as typed.
    DialogAuthentication::ProcessLogin(this, m_gamerTag, RtlText::ShapeLines(m_password), m_onSuccess);
}

void Dialogs::DialogLogin::setGamerTag(const QString &value)
{
    // Stopping on equal text keeps a two-way QML binding from echoing the change back.
    if (value == m_gamerTag)
        return;
    m_gamerTag = value;
    emit fieldsChanged();
}

void Dialogs::DialogLogin::setPassword(const QString &value)
{
    if (value == m_password)
        return;
    m_password = value;
    emit fieldsChanged();
}

} // namespace lumeno
