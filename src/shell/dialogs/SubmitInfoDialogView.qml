import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// One line of text for the own profile; the field follows the requested input kind.
DialogFrame {
    id: view
    objectName: "DialogSubmitInfo"

    readonly property QtObject dialog: DialogKit.submitInfo

    shown: dialog.showing
    closeVisible: true
    onClosePressed: dialog.pressClose()

    DialogTitle {
        objectName: "Dialog Title"
        clearCorner: true
        text: view.dialog.title
    }

    DialogInput {
        objectName: "InputField Info"
        width: parent.width
        text: view.dialog.text
        onTextEdited: view.dialog.text = text
        echoMode: view.dialog.masked ? TextInput.Password : TextInput.Normal
        inputMethodHints: view.dialog.numeric ? Qt.ImhFormattedNumbersOnly
                        : view.dialog.inputType === 3 ? (Qt.ImhLatinOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase)
                        : view.dialog.masked ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText) : Qt.ImhNone
        validator: RegularExpressionValidator { regularExpression: view.dialog.accepted }
        onAccepted: view.dialog.pressSave()
    }

    LButton {
        id: save
        objectName: "Button Save"
        width: parent.width
        text: view.dialog.saveLabel
        contentItem: LText {
            objectName: "Text"
            text: save.text
            font: save.font
            color: save.ink
        }
        onClicked: view.dialog.pressSave()
    }
}
