import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Social

// The chat-room panel over the main menu: the room's messages as speech bubbles (the player's
// own on the right, everyone else's on the left with name, title and time in the sender's
// colours), and the input row that the on-screen keyboard pushes up.
Rectangle {
    id: panel
    objectName: "ChatRoomPanel"
    visible: ChatRoom.panelOpen
    color: Theme.night

    MouseArea { anchors.fill: parent } // nothing below takes taps while the room is open

    // The panel's content exists only while the room is open: its chat box (and the keyboard
    // listener with it) lives with the panel.
    Loader {
        anchors.fill: parent
        active: ChatRoom.panelOpen
        sourceComponent: content
    }

    Component {
        id: content
        Item {
            ChatBox { id: box }

            Image {
                anchors.fill: parent
                source: "qrc:/ui/social/chat_backdrop.svg"
                sourceSize: Qt.size(width, height)
                fillMode: Image.Stretch
                opacity: 0.9
            }

            // The panel wrapper: everything moves up with the keyboard.
            Item {
                id: wrapper
                objectName: "ChatRoomWrapper"
                anchors.fill: parent
                anchors.bottomMargin: box.lift

                Rectangle {
                    id: header
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: 60
                    color: Theme.surface
                    border.color: Theme.stroke

                    RoundButton {
                        id: closeButton
                        objectName: "ChatRoomClose"
                        anchors.left: parent.left
                        anchors.leftMargin: Theme.gapM
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40; height: 40
                        onClicked: ChatRoom.closeButton()
                        background: Rectangle { radius: 20; color: closeButton.down ? Theme.stroke : Theme.surfaceRaised }
                        contentItem: LText { text: Lang.rtl ? "→" : "←"; font.pixelSize: Theme.fontTitle; font.bold: true }
                    }
                    Image {
                        id: headerIcon
                        anchors.left: closeButton.right
                        anchors.leftMargin: Theme.gapM
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/ui/social/chat_icon.svg"
                        sourceSize: Qt.size(34, 34)
                        width: 34; height: 34
                    }
                    LText {
                        objectName: "ChatRoomTitle"
                        anchors.left: headerIcon.right
                        anchors.leftMargin: Theme.gapS
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.gapM
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignLeft
                        text: Lang.revision >= 0 ? Lang.text("ChatRoom") : ""
                        font.pixelSize: Theme.fontTitle
                        font.bold: true
                    }
                }

                ListView {
                    id: messages
                    objectName: "ChatRoomMessages"
                    anchors.top: header.bottom
                    anchors.bottom: inputRow.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.margins: Theme.gapM
                    clip: true
                    spacing: Theme.gapS
                    model: ChatRoom.controller
                    boundsBehavior: Flickable.StopAtBounds
                    // Bubbles sit by who wrote them, whatever the language's direction.
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true
                    onCountChanged: Qt.callLater(positionViewAtEnd)
                    delegate: Item {
                        id: bubbleRow
                        objectName: rowName
                        width: messages.width
                        height: bubble.height
                        readonly property bool mine: own

                        Rectangle {
                            id: bubble
                            objectName: "Background"
                            x: bubbleRow.mine ? bubbleRow.width - width : 0
                            width: Math.min(bubbleRow.width * 0.8, Math.max(texts.implicitWidth, 120) + 2 * Theme.gapM)
                            height: texts.implicitHeight + 2 * Theme.gapS
                            radius: Theme.radius
                            color: backgroundColor.a > 0 && !bubbleRow.mine ? backgroundColor
                                   : (bubbleRow.mine ? Theme.primaryDark : Theme.surfaceRaised)
                            border.color: bubbleRow.mine ? Theme.primary : Theme.stroke

                            // Another player's line opens their card.
                            MouseArea {
                                anchors.fill: parent
                                enabled: !bubbleRow.mine
                                onClicked: ChatRoom.controller.tapLine(index)
                            }

                            Column {
                                id: texts
                                x: Theme.gapM
                                y: Theme.gapS
                                width: bubble.width - 2 * Theme.gapM
                                spacing: 2
                                Row {
                                    spacing: Theme.gapS
                                    visible: !bubbleRow.mine
                                    LText {
                                        objectName: "GamerTag"
                                        textFormat: Text.PlainText
                                        text: gamerTag
                                        font.bold: true
                                        font.pixelSize: Theme.fontCaption
                                        color: nameColor
                                    }
                                    LText {
                                        objectName: "title"
                                        visible: title.length > 0
                                        textFormat: Text.PlainText
                                        text: title
                                        font.pixelSize: Theme.fontCaption
                                        color: titleColor
                                    }
                                }
                                LText {
                                    objectName: "message"
                                    width: Math.min(implicitWidth, bubbleRow.width * 0.8 - 2 * Theme.gapM)
                                    // Each message runs in its own direction (Persian from the right).
                                    horizontalAlignment: undefined
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideNone
                                    textFormat: Text.PlainText
                                    text: message
                                    color: bubbleRow.mine ? Theme.text : messageColor
                                }
                                LText {
                                    objectName: "time"
                                    anchors.right: parent.right
                                    text: time
                                    font.pixelSize: 10
                                    color: bubbleRow.mine ? Theme.textDark : Theme.textMuted
                                }
                            }
                        }
                    }
                }

                LText {
                    objectName: "ChatRoomEmpty"
                    anchors.centerIn: messages
                    width: messages.width - 2 * Theme.gapXL
                    visible: messages.count === 0
                    wrapMode: Text.WordWrap
                    elide: Text.ElideNone
                    text: Lang.revision >= 0 ? Lang.text("ChatRoomEmpty") : ""
                    color: Theme.textMuted
                }

                Rectangle {
                    id: inputRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 64
                    color: Theme.surface
                    border.color: Theme.stroke

                    TextField {
                        id: input
                        objectName: "ChatRoomInput"
                        anchors.left: parent.left
                        anchors.right: sendButton.left
                        anchors.margins: Theme.gapM
                        anchors.verticalCenter: parent.verticalCenter
                        height: 44
                        color: Theme.textDark
                        placeholderText: Lang.revision >= 0 ? Lang.text("WriteYourMessage") : ""
                        placeholderTextColor: "#7F78B8"
                        font.pixelSize: Theme.fontBody
                        font.family: Theme.fontFamily
                        horizontalAlignment: Lang.rtl ? TextInput.AlignRight : TextInput.AlignLeft
                        text: box.text
                        onTextEdited: box.text = text
                        onActiveFocusChanged: activeFocus ? box.beginEditing() : box.endEditing()
                        onAccepted: box.send()
                        background: Rectangle { radius: 22; color: Theme.surfaceLight; border.color: input.activeFocus ? Theme.primary : Theme.stroke }
                    }
                    RoundButton {
                        id: sendButton
                        objectName: "ChatRoomSend"
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.gapM
                        anchors.verticalCenter: parent.verticalCenter
                        width: 44; height: 44
                        onClicked: box.send()
                        background: Rectangle { radius: 22; color: sendButton.down ? Theme.primaryDark : Theme.primary }
                        contentItem: Image {
                            source: "qrc:/ui/social/chat_send.svg"
                            sourceSize: Qt.size(24, 24)
                            fillMode: Image.Pad
                            mirror: Lang.rtl
                        }
                    }
                }
            }
        }
    }
}
