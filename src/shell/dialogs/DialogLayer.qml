import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// The shared dialogs and the toast, above every page. Later views draw over earlier ones: the
// page's own dialogs first, then the shell's, the toast last so that it shows over any dialog.
Item {
    id: layer
    objectName: "DialogLayer"

    MainMenuDialogView {}
    GoToStoreView {}
    QuitGameDialogView {}
    PrizesDialogView {}
    SubmitInfoDialogView {}
    PasswordDialogView {}
    AuthenticationDialogView {}

    WaitingDialogView {}
    UpdateDialogView {}
    // The player card (ProfileDialog) belongs here, between the update and the yes/no dialogs.
    YesOrNoDialogView {}
    MessageDialogView {}
    ToastView {}
}
