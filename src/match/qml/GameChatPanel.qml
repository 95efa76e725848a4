import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match

// The chat panel of a match page: the bubbles and the input that sends on Enter.
Rectangle {
    id: panel
    property var chat
    objectName: "chatPanel"
    visible: chat.panelVisible
    color: Theme.scrim

    MouseArea { anchors.fill: parent; onClicked: panel.chat.hideChatListPanel() }

    Rectangle {
        objectName: "chatWrapper"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height * 0.6
        radius: Theme.radiusL
        color: Theme.surface
        border.color: Theme.stroke
        MouseArea { anchors.fill: parent }

        ListView {
            id: list
            objectName: "chatList"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: inputRow.top
            anchors.margins: Theme.gapL
            clip: true
            spacing: Theme.gap
            model: panel.chat.bubbles
            delegate: ChatItem {
                own: model.own
                Component.onCompleted: setMessage(model.message)
            }
            onCountChanged: positionViewAtEnd()
        }

        Row {
            id: inputRow
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: Theme.gapL
            spacing: Theme.gapS
            TextField {
                id: input
                objectName: "InputField"
                width: parent.width - send.width - Theme.gapS
                height: Theme.buttonHeight
                placeholderText: Lang.text("EnterText")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.textDark
                background: Rectangle { radius: height / 2; color: Theme.surfaceLight }
                leftPadding: Theme.gapL; rightPadding: Theme.gapL
                onTextEdited: panel.chat.onTextEntered(text)
                onAccepted: panel.chat.onTextEntered(text + "\n")
                Connections {
                    target: panel.chat
                    function onEditingFinished() { input.text = ""; input.focus = false }
                }
            }
            AbstractButton {
                id: send
                objectName: "SendChat"
                width: Theme.buttonHeight; height: Theme.buttonHeight
                onClicked: panel.chat.onTextEntered(input.text + "\n")
                contentItem: Image { source: "qrc:/ui/dots_and_boxes/chat.svg"; sourceSize: Qt.size(96, 96); mirror: Lang.rtl }
            }
        }
    }
}
