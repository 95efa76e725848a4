/*
 * Holds the chat input's text and the panel's lift, and passes sent text to the installed
 * ChatRoomSender; the setters signal only real changes, so repeated values cause no QML updates.
 */
#include "ChatBox.h"

#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"

#include <QDateTime>

namespace lumeno {

ChatBox::ChatBox(QObject *parent)
    : QObject(parent)
{
    // Height changes count only while the input is being edited; beginEditing reads the height
    // itself, since the keyboard may already be up.
    connect(&m_keyboard, &KeyboardEventHandler::heightChanged, this, [this] {
        if (m_editing)
            setLift(m_keyboard.height());
    });
}

bool ChatBox::IsRightHand(int ownerID, int position, int ownPosition)
{
    return ownerID != 0 && position == ownPosition;
}

QString ChatBox::TimeText(qint64 time)
{
    // Two digits each, every digit in the interface language's own form.
    const QTime local = QDateTime::fromMSecsSinceEpoch(time).toLocalTime().time();
    // Splits the number so the leading zero is localized too: 5 becomes 0 and 5, and 23 becomes 2
    // and 3.
    const auto twoDigits = [](int n) {
        return LocalizationManager::GetLocalizedNumber(n / 10)
            + LocalizationManager::GetLocalizedNumber(n % 10);
    };
    return twoDigits(local.hour()) + QLatin1Char(':') + twoDigits(local.minute());
}

void ChatBox::send()
{
    SharedResources::Audio::PlayTabButtonSound();
    if (ChatRoomSender *sender = Service<ChatRoomSender>::get())
        sender->sendChatRoomMessage(m_text);
    setText(QString());
}

void ChatBox::beginEditing()
{
    m_editing = true;
    setLift(m_keyboard.height());
}

void ChatBox::endEditing()
{
    // Cleared before the lift, so later keyboard changes cannot raise the panel again.
    m_editing = false;
    setLift(0);
}

void ChatBox::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void ChatBox::setLift(int lift)
{
    if (lift == m_lift)
        return;
    m_lift = lift;
    emit liftChanged();
}

} // namespace lumeno
