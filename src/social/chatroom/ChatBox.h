#pragma once
// The chat-room panel's controller: the text being typed, sending it as typed, the bubble rules
// (which side, the time as hours and minutes), and how far the on-screen keyboard pushes the
// panel up. Created by the panel's QML; its state lives with the panel.

#include "KeyboardEventHandler.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

// Where the chat room's sends go: the pipeline, installed by the app's wiring; tests record them.
class ChatRoomSender
{
public:
    static constexpr const char *kServiceName = "ChatRoomSender";
    virtual ~ChatRoomSender() = default;
    virtual void sendChatRoomMessage(const QString &text) = 0;
};

class ChatBox : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // How far the panel wrapper is moved up from where it started, in pixels.
    Q_PROPERTY(int lift READ lift NOTIFY liftChanged)

public:
    explicit ChatBox(QObject *parent = nullptr);

    // The right-hand bubble is the player's own: a sender (ownerID not 0) at the player's own
    // place; everything else, a message without a sender included, goes on the left.
    static bool IsRightHand(int ownerID, int position, int ownPosition);
    // The send time (ms since 1970 UTC) as "HH:mm" in the device's time zone, in the digits
    // of the loaded language.
    static QString TimeText(qint64 time);

    // The send button: the input's text goes out as typed, then the input empties.
    Q_INVOKABLE void send();
    // The input lost its focus: the panel goes back to where it started.
    Q_INVOKABLE void endEditing();
    // The input has the focus: the panel follows the keyboard.
    Q_INVOKABLE void beginEditing();

    QString text() const { return m_text; }
    void setText(const QString &text);
    int lift() const { return m_lift; }

signals:
    void textChanged();
    void liftChanged();

private:
    void setLift(int lift);

    QString m_text;
    int m_lift = 0;
    bool m_editing = false;
    KeyboardEventHandler m_keyboard;
};

} // namespace lumeno
