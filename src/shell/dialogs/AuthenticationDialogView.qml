import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// Sign-in at start-up: register as a new player, or open the login panel.
DialogFrame {
    id: view
    objectName: "DialogAuthentication"

    readonly property QtObject dialog: DialogKit.authentication
    readonly property QtObject login: DialogKit.login

    shown: dialog.showing
    closeVisible: dialog.closeVisible
    closeGlyph: "back"
    onClosePressed: dialog.pressClose()

    // The two choices.
    Column {
        objectName: "Choices"
        width: parent.width
        spacing: Theme.gapL
        visible: !view.login.showing

        LText {
            width: parent.width
            text: Lang.text("Lumeno")
            font.pixelSize: Theme.fontHeadline
            font.bold: true
            color: Theme.primary
        }

        Rectangle {
            width: parent.width
            height: registerBox.implicitHeight + 2 * Theme.gapL
            radius: Theme.radius
            color: Theme.surfaceRaised

            Column {
                id: registerBox
                anchors.fill: parent
                anchors.margins: Theme.gapL
                spacing: Theme.gapM
                DialogTitle {
                    objectName: "Dialog Title Register"
                    text: view.dialog.titleRegister
                    font.pixelSize: Theme.fontLabel
                }
                LButton {
                    objectName: "Button Start"
                    width: parent.width
                    text: view.dialog.startLabel
                    onClicked: view.dialog.pressStart()
                }
            }
        }

        Rectangle {
            width: parent.width
            height: loginBox.implicitHeight + 2 * Theme.gapL
            radius: Theme.radius
            color: Theme.surfaceRaised

            Column {
                id: loginBox
                anchors.fill: parent
                anchors.margins: Theme.gapL
                spacing: Theme.gapM
                DialogTitle {
                    objectName: "Dialog Title Login"
                    text: view.dialog.titleLogin
                    font.pixelSize: Theme.fontLabel
                }
                LButton {
                    objectName: "Button Login"
                    width: parent.width
                    kind: "ghost"
                    text: view.dialog.loginLabel
                    onClicked: view.dialog.pressLogin()
                }
            }
        }
    }

    // The login panel.
    Column {
        objectName: "DialogLogin"
        width: parent.width
        spacing: Theme.gapM
        visible: view.login.showing

        DialogTitle {
            objectName: "Dialog Title"
            clearCorner: true
            text: view.login.title
            font.pixelSize: Theme.fontLabel
        }

        DialogInput {
            objectName: "InputField Gamertag"
            width: parent.width
            placeholderText: view.login.gamerTagPlaceholder
            text: view.login.gamerTag
            onTextEdited: view.login.gamerTag = text
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        }

        DialogInput {
            objectName: "InputField Password"
            width: parent.width
            placeholderText: view.login.passwordPlaceholder
            text: view.login.password
            onTextEdited: view.login.password = text
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            onAccepted: view.login.pressSave()
        }

        LButton {
            objectName: "Button Save"
            width: parent.width
            text: view.login.saveLabel
            onClicked: view.login.pressSave()
        }
    }
}
