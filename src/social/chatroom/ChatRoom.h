#pragma once
// The chat room: its message store (kept for the whole run and emptied when the room's pipeline
// is lost) and the panel over the main menu. Opening the panel joins the room and makes the
// room the pipeline's listener for its messages; closing it leaves the room and hands the main
// menu back as it was.

#include "ChatRoomController.h"
#include "match/chat/GameChat.h"
#include "net/DataTransportDriver.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace lumeno {

class ChatRoom : public QObject, public ChatRoomStore, public DataTransportDriver::IMessageReceivedListener
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ChatRoomController *controller READ controller CONSTANT)
    Q_PROPERTY(bool panelOpen READ panelOpen NOTIFY panelChanged)

public:
    // The one chat room of the run (made on first use).
    static ChatRoom *instance();
    static ChatRoom *create(QQmlEngine *, QJSEngine *);

    ChatRoomController *controller() { return &m_controller; }
    bool panelOpen() const { return m_panelOpen; }

    // The main menu's chat-room button: joins the room (only when signed in) and shows the panel.
    Q_INVOKABLE void open();
    // The panel's close button, the back key, or another page: leaves the room.
    Q_INVOKABLE void close();
    // The panel's own close button (the tab cue, then close).
    Q_INVOKABLE void closeButton();

    void addMessage(const MessageClass &message) override { m_controller.addMessage(message); }
    void addMessages(const QList<MessageClass> &messages) override { m_controller.addMessages(messages); }
    void resetMessages() override { m_controller.resetMessages(); }
    // A room lost under the open panel (the server went, the session expired) closes it.
    void roomLost() override { close(); }

    // The room's messages, after the shell has seen them.
    void OnMessageReceived(const QByteArray &message) override;

signals:
    void panelChanged();

private:
    ChatRoom();

    ChatRoomController m_controller;
    bool m_panelOpen = false;
};

} // namespace lumeno
