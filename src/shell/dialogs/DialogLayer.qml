import QtQuick
import Lumeno.Shell

// The shared dialogs and the toast, above every page.
Item {
    id: layer
    objectName: "DialogLayer"
}
