import QtQuick
import Lumeno.Shell

// The bottom navigation bar and the information header, shown on the pages that have them.
Item {
    id: bar
    objectName: "BottomBar"
}
