import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// Choosing a password: the password twice, then save.
DialogFrame {
    id: view
    objectName: "DialogPassword"

    readonly property QtObject dialog: DialogKit.password

    shown: dialog.showing
    closeVisible: true
    onClosePressed: dialog.pressClose()

    DialogTitle {
        objectName: "Text"
        clearCorner: true
        text: view.dialog.title
        visible: text.length > 0
    }

    DialogInput {
        objectName: "InputField Password"
        width: parent.width
        placeholderText: view.dialog.passwordPlaceholder
        text: view.dialog.password
        onTextEdited: view.dialog.password = text
        echoMode: TextInput.Password
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
    }

    DialogInput {
        objectName: "InputField Password Repeat"
        width: parent.width
        placeholderText: view.dialog.repeatPlaceholder
        text: view.dialog.passwordRepeat
        onTextEdited: view.dialog.passwordRepeat = text
        echoMode: TextInput.Password
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
        onAccepted: view.dialog.pressSave()
    }

    LButton {
        objectName: "Button Save"
        width: parent.width
        text: view.dialog.saveLabel
        onClicked: view.dialog.pressSave()
    }
}
