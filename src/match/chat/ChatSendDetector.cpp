/*
 * Turns the text of a chat input into sent messages and keeps received lines as a list model for
 * QML. Every change of the input passes through onTextEntered, which sends on a line break. The
 * panel's visibility is separate state, which the back key can clear too.
 */
#include "ChatSendDetector.h"

#include "match/common/MatchServices.h"
#include "shell/router/SharedResources.h"
#include "startup/SharedData.h"
#include "protocol/Service.h"

namespace lumeno {

QVariant ChatBubbles::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Bubble &b = m_items[index.row()];
    return role == MessageRole ? QVariant(b.message) : role == OwnRole ? QVariant(b.own) : QVariant();
}

QHash<int, QByteArray> ChatBubbles::roleNames() const
{
    return { { MessageRole, "message" }, { OwnRole, "own" } };
}

void ChatBubbles::append(const Bubble &b)
{
    // Qt needs the new row announced before the list grows; its index is the old size, so a fourth
    // bubble is row 3.
    beginInsertRows({}, int(m_items.size()), int(m_items.size()));
    m_items.append(b);
    endInsertRows();
}

ChatSendDetector::ChatSendDetector(QObject *parent)
    : QObject(parent)
{
    // A closed panel makes this return false, which says the back key was not used here.
    SharedResources::AddBackOverlay(this, [this] { return closePanel(); });
}

void ChatSendDetector::onTextEntered(const QString &text)
{
    m_input = text;
    if (m_input.contains(QLatin1Char('\n')) || m_input.contains(QLatin1Char('\r'))) {
        if (MatchServices *match = Service<MatchServices>::get())
            match->sendChat(m_input.trimmed());
        // The input is cleared whether or not there was a match service to send through.
        m_input.clear();
        emit editingFinished();
    }
    emit inputTextChanged();
}

void ChatSendDetector::receiveChatListMessage(const QString &message, int position)
{
    m_bubbles.append({ message, position == SharedData::position });
    emit bubbleAdded();
}

void ChatSendDetector::showChatListPanel()
{
    if (!m_panel) {
        m_panel = true;
        emit panelVisibleChanged();
    }
}

// Sets the input's text without sending it and without opening the panel.
void ChatSendDetector::showChatListPanel(const QString &texttt)
{
    m_input = texttt;
    emit inputTextChanged();
}

void ChatSendDetector::hideChatListPanel()
{
    closePanel();
}

bool ChatSendDetector::closePanel()
{
    if (!m_panel)
        return false;
    m_panel = false;
    emit panelVisibleChanged();
    return true;
}

} // namespace lumeno
