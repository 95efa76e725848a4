import QtQuick
import Lumeno.Shell
import Lumeno.Match

Item {
    id: page
    WinnerEventManager { id: results }
}
