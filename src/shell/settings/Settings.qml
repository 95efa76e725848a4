import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Settings

// The settings page: language, sounds, notifications; saving starts the app over in the new
// language with the new sound settings.
Rectangle {
    id: page

    property string sceneName

    gradient: Gradient {
        GradientStop { position: 0; color: Theme.backgroundTop }
        GradientStop { position: 1; color: Theme.backgroundBottom }
    }

    SettingEventManager { id: settings }

    // The notification rows show once the texts table has their labels.
    function label(key) { const t = Lang.text(key); return t === "..." ? "" : t }

    PageHeader {
        id: header
        title: Lang.text("Setting")
        titleName: "titleSettingText"
        onBack: settings.backButton()
    }

    Flickable {
        id: list
        anchors.top: header.bottom
        anchors.bottom: actions.top
        anchors.left: parent.left
        anchors.right: parent.right
        contentHeight: cards.height + 2 * Theme.gapL
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: cards
            x: Theme.gapL
            y: Theme.gapL
            width: parent.width - 2 * Theme.gapL
            spacing: Theme.gapL

            SettingsCard {
                title: Lang.text("GeneralSetting")
                headingName: "generalSettingText"

                Item {
                    width: parent.width
                    height: 64

                    LText {
                        objectName: "languageText"
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: Lang.text("Language")
                        font.pixelSize: Theme.fontLabel
                    }

                    // The language list as two segments: option 0 Persian, option 1 English.
                    Rectangle {
                        objectName: "dropdown"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 176
                        height: 40
                        radius: 20
                        color: Theme.backgroundBottom
                        border.width: 1
                        border.color: Theme.stroke

                        Rectangle {
                            width: parent.width / 2 - 4
                            height: parent.height - 8
                            y: 4
                            radius: height / 2
                            color: Theme.primary
                            x: (settings.languageIndex === 0) !== Lang.rtl ? 4 : parent.width / 2
                            Behavior on x { NumberAnimation { duration: Theme.normal; easing.type: Easing.OutCubic } }
                        }

                        Row {
                            anchors.fill: parent
                            Repeater {
                                model: 2
                                Item {
                                    id: segment
                                    required property int index
                                    objectName: segment.index === 0 ? "buttonFa" : "buttonEn"
                                    width: parent.width / 2
                                    height: parent.height
                                    LText {
                                        anchors.centerIn: parent
                                        text: settings.languageOptions[segment.index] ?? ""
                                        font.bold: true
                                        color: settings.languageIndex === segment.index ? Theme.textDark : Theme.textMuted
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: settings.languageIndex = segment.index
                                    }
                                }
                            }
                        }
                    }
                }
            }

            SettingsCard {
                title: Lang.text("Sounds")
                headingName: "soundsText"

                SettingsSwitch {
                    objectName: "toggleSound"
                    label: Lang.text("GameSound")
                    labelName: "gameSoundText"
                    checked: settings.toggleSound
                    onToggled: checked => settings.toggleSound = checked
                }
                Rectangle { width: parent.width; height: 1; color: Theme.stroke; opacity: 0.6 }
                SettingsSwitch {
                    objectName: "toggleMusic"
                    label: Lang.text("Music")
                    labelName: "gameMusicText"
                    checked: settings.toggleMusic
                    onToggled: checked => settings.toggleMusic = checked
                }
            }

            SettingsCard {
                id: notifications
                title: page.label("Notifications")
                visible: online.label.length > 0 && accepted.label.length > 0 && request.label.length > 0

                SettingsSwitch {
                    id: online
                    objectName: "toggleOnlineFriend"
                    label: page.label("NotifyFriendOnline")
                    checked: settings.toggleOnlineFriend
                    onToggled: checked => settings.toggleOnlineFriend = checked
                }
                SettingsSwitch {
                    id: accepted
                    objectName: "toggleAcceptFreind"
                    label: page.label("NotifyFriendAccepted")
                    checked: settings.toggleAcceptFreind
                    onToggled: checked => settings.toggleAcceptFreind = checked
                }
                SettingsSwitch {
                    id: request
                    objectName: "toggleNewFriendRequest"
                    label: page.label("NotifyNewFriendRequest")
                    checked: settings.toggleNewFriendRequest
                    onToggled: checked => settings.toggleNewFriendRequest = checked
                }
            }
        }
    }

    ScrollHint { flickable: list }

    Column {
        id: actions
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.gapL
        anchors.bottomMargin: Theme.gapXL
        spacing: Theme.gapS

        LButton {
            objectName: "save"
            width: parent.width
            text: Lang.text("Save")
            onClicked: settings.save()
        }
        LButton {
            objectName: "resetApplication"
            width: parent.width
            visible: settings.resetVisible
            kind: "ghost"
            ink: Theme.danger
            // A development tool, so it has no entry in the texts table.
            text: Lang.text("ResetApplication")
            onClicked: settings.resetApplication()
        }
    }
}
