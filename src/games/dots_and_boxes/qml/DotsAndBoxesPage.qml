import QtQuick
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Games.DotsAndBoxes

Item {
    id: page
    DBPlayground { id: game }
}
