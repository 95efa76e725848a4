import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// The shared dialogs and the toast, above every page. Later views draw over earlier ones: the
// page's own dialogs first, then the shell's, the toast last so that it shows over any dialog.
Item {
    id: layer
    objectName: "DialogLayer"

    // The player card (ProfileDialog): its view comes from the social pages, above this layer,
    // and shows while `playerCardShowing`.
    property Component playerCard: null
    property bool playerCardShowing: false

    // Whether each dialog's view is made only when its dialog first shows (the app, so that its
    // start makes no view it does not show) or every view with the layer (a gallery of dialogs).
    property bool viewsOnFirstShow: false
    readonly property bool everyView: !viewsOnFirstShow

    DialogSlot {
        wanted: layer.everyView || DialogKit.mainMenu.showing
        sourceComponent: Component { MainMenuDialogView {} }
    }
    DialogSlot {
        wanted: layer.everyView || DialogKit.goToStore.showing
        sourceComponent: Component { GoToStoreView {} }
    }
    DialogSlot {
        wanted: layer.everyView || DialogKit.quitGame.showing
        sourceComponent: Component { QuitGameDialogView {} }
    }
    DialogSlot {
        wanted: layer.everyView || DialogKit.prizes.showing
        sourceComponent: Component { PrizesDialogView {} }
    }
    DialogSlot {
        wanted: layer.everyView || DialogKit.submitInfo.showing
        sourceComponent: Component { SubmitInfoDialogView {} }
    }
    DialogSlot {
        wanted: layer.everyView || DialogKit.password.showing
        sourceComponent: Component { PasswordDialogView {} }
    }
    DialogSlot {
        wanted: layer.everyView || DialogKit.authentication.showing || DialogKit.login.showing
        sourceComponent: Component { AuthenticationDialogView {} }
    }
    DialogSlot {
        wanted: layer.playerCard !== null && (layer.everyView || layer.playerCardShowing)
        sourceComponent: layer.playerCard
    }
    DialogSlot {
        wanted: layer.everyView || DialogKit.waiting.showing
        sourceComponent: Component { WaitingDialogView {} }
    }
    DialogSlot {
        wanted: layer.everyView || DialogKit.update.showing
        sourceComponent: Component { UpdateDialogView {} }
    }
    DialogSlot {
        wanted: layer.everyView || DialogKit.yesOrNo.showing
        sourceComponent: Component { YesOrNoDialogView {} }
    }
    DialogSlot {
        wanted: layer.everyView || DialogKit.message.showing
        sourceComponent: Component { MessageDialogView {} }
    }
    DialogSlot {
        wanted: layer.everyView || DialogKit.toast.showing
        sourceComponent: Component { ToastView {} }
    }
}
