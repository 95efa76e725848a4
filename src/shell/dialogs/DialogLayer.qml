import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// The shared dialogs and the toast, above every page. Later views draw over earlier ones: the
// page's own dialogs first, then the shell's, the toast last so that it shows over any dialog.
Item {
    id: layer
    objectName: "DialogLayer"

    // The player card (ProfileDialog): its view comes from the social pages, above this layer.
    property Component playerCard: null

    MainMenuDialogView {}
    GoToStoreView {}
    QuitGameDialogView {}
    PrizesDialogView {}
    SubmitInfoDialogView {}
    PasswordDialogView {}
    AuthenticationDialogView {}

    Loader {
        anchors.fill: parent
        active: layer.playerCard !== null
        sourceComponent: layer.playerCard
    }
    WaitingDialogView {}
    UpdateDialogView {}
    YesOrNoDialogView {}
    MessageDialogView {}
    ToastView {}
}
