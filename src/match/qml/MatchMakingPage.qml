import QtQuick
import Lumeno.Shell
import Lumeno.Match

Item {
    id: page
    MatchMaking { id: lobby }
}
