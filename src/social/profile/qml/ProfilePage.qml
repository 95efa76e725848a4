import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Shell.Menu
import Lumeno.Social

// The own profile: the header with the picture and the avatar chooser, two tabs, and either the
// completion form of a guest or the bio, e-mail and phone number of a full account.
Item {
    id: page
    objectName: "ProfilePage"

    ProfileEventManager { id: profile }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    Flickable {
        id: scroller
        objectName: "Pane"
        anchors.fill: parent
        anchors.topMargin: Theme.headerHeight + Theme.gapS
        anchors.bottomMargin: Theme.barHeight + Theme.gapS + (saveButton.visible ? saveButton.height + Theme.gapM : 0)
        contentHeight: content.implicitHeight + Theme.gapS
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            objectName: "Content"
            x: Theme.gapL
            width: scroller.width - 2 * Theme.gapL
            spacing: Theme.gapS

            // Header: picture (tap to choose another) and gamer tag.
            Item {
                width: parent.width
                height: 96
                Image {
                    anchors.fill: parent
                    source: "qrc:/ui/social/card_banner.svg"
                    sourceSize: Qt.size(width, height)
                }
                Item {
                    id: avatarBox
                    objectName: "Avatar Holder"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.gapL
                    width: 80
                    height: 80
                    Image {
                        anchors.fill: parent
                        source: "qrc:/lumeno/art/avatar_default.svg"
                        sourceSize: Qt.size(width, height)
                        visible: !profile.header.avatarVisible
                    }
                    AvatarImage {
                        objectName: "Avatar"
                        anchors.fill: parent
                        anchors.margins: 3
                        image: profile.header.avatar
                        visible: profile.header.avatarVisible
                    }
                    Image {
                        anchors.fill: parent
                        anchors.margins: -6
                        source: "qrc:/lumeno/art/avatar_frame.svg"
                        sourceSize: Qt.size(width, height)
                    }
                    MouseArea {
                        objectName: "openAvatarsDialog"
                        anchors.fill: parent
                        onClicked: profile.header.openAvatarsDialog()
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: avatarBox.right
                    anchors.leftMargin: Theme.gapL
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.gapM
                    spacing: Theme.gapS
                    LText {
                        objectName: "GamerTag"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: profile.header.gamerTag
                        font.pixelSize: Theme.fontTitle
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    LButton {
                        objectName: "changePicture"
                        kind: "ghost"
                        height: 36
                        text: Lang.text("changePicture")
                        onClicked: profile.header.openAvatarsDialog()
                    }
                }
            }

            // The two tabs.
            Row {
                id: tabs
                width: parent.width
                spacing: Theme.gapS
                Repeater {
                    model: [
                        { name: "Tab My Profile", key: "MyProfile" },
                        { name: "Tab Premium", key: "Premium" }
                    ]
                    LButton {
                        required property var modelData
                        objectName: modelData.name + " Button"
                        width: (tabs.width - tabs.spacing) / 2
                        height: 42
                        kind: profile.selectedTab === modelData.name ? "primary" : "secondary"
                        text: Lang.text(modelData.key)
                        onClicked: profile.selectTab(modelData.name)
                    }
                }
            }

            // Tab My Profile: the completion form of a guest.
            Column {
                objectName: "Completion Form"
                width: parent.width
                spacing: Theme.gapS
                visible: profile.selectedTab === "Tab My Profile" && profile.completionForm

                ProfileField {
                    objectName: "GamerTagField"
                    width: parent.width
                    caption: Lang.text("EnterYourGamerTag")
                    value: profile.gamerTagText
                    plain: true
                    onClicked: profile.setGamerTag()
                }
                ProfileField {
                    objectName: "PasswordField"
                    width: parent.width
                    caption: Lang.text("EnterYourPassword")
                    value: profile.passwordText
                    onClicked: profile.enterPassword()
                }
                ProfileField {
                    objectName: "ConfirmPasswordField"
                    width: parent.width
                    caption: Lang.text("ConfirmPassword")
                    value: profile.confirmationText
                    onClicked: profile.confirmEnteredPassword()
                }
                // Age and gender on one row: the two toggles take what their words need, the
                // age field the rest, so its caption reads whole at the narrowest window.
                Row {
                    id: genders
                    width: parent.width
                    spacing: Theme.gapS
                    readonly property real toggleWidth: 66
                    ProfileField {
                        id: ageField
                        objectName: "AgeField"
                        width: genders.width - 2 * (genders.toggleWidth + genders.spacing)
                        caption: Lang.text("EnterYourAge")
                        value: profile.ageText
                        onClicked: profile.setAge()
                    }
                    GenderToggle {
                        objectName: "Male"
                        width: genders.toggleWidth
                        height: ageField.height
                        text: Lang.text("Male")
                        icon: "qrc:/ui/social/gender_male.svg"
                        checked: profile.gender === 1
                        onToggled: profile.toggleGender(1)
                    }
                    GenderToggle {
                        objectName: "Female"
                        width: genders.toggleWidth
                        height: ageField.height
                        text: Lang.text("Female")
                        icon: "qrc:/ui/social/gender_female.svg"
                        checked: profile.gender === 2
                        onToggled: profile.toggleGender(2)
                    }
                }
            }

            // Tab My Profile: the completed view of a full account.
            Column {
                objectName: "Completed View"
                width: parent.width
                spacing: Theme.gapM
                visible: profile.selectedTab === "Tab My Profile" && !profile.completionForm

                ProfileField {
                    objectName: "Bio"
                    width: parent.width
                    caption: Lang.text("Bio")
                    value: profile.bioText
                    plain: true
                    multiLine: true
                    onClicked: profile.setBio()
                }
                ProfileField {
                    objectName: "Email"
                    width: parent.width
                    caption: Lang.text("Email")
                    value: profile.emailText
                    plain: true
                    onClicked: profile.setEmail()
                }
                ProfileField {
                    objectName: "Phone Number"
                    width: parent.width
                    caption: Lang.text("PhoneNumber")
                    value: profile.phoneText
                    plain: true
                    onClicked: profile.setPhoneNumber()
                }
                LButton {
                    objectName: "SetPassword"
                    width: parent.width
                    kind: "secondary"
                    text: Lang.text("SetPassword")
                    onClicked: profile.setPassword()
                }
            }

            // Tab Premium: the two shortcuts.
            Column {
                objectName: "Premium Content"
                width: parent.width
                spacing: Theme.gapM
                visible: profile.selectedTab === "Tab Premium"

                ShortcutCard {
                    objectName: "designYourCard"
                    width: parent.width
                    text: Lang.text("DesignYourOwnCard")
                    icon: "qrc:/ui/social/shortcut_store.svg"
                    onClicked: profile.designYourCard()
                }
                ShortcutCard {
                    objectName: "TryYourLuck"
                    width: parent.width
                    text: Lang.text("TryYourLuck")
                    icon: "qrc:/ui/social/shortcut_luck.svg"
                    onClicked: profile.TryYourLuck()
                }
            }

        }
    }

    ScrollHint { flickable: scroller }

    // The completion form's save button stays in reach below the scrolling form.
    LButton {
        id: saveButton
        objectName: "Button Save"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.barHeight + Theme.gapM
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.gapL
        text: Lang.text("Save")
        visible: profile.saveVisible
        onClicked: profile.submitAccountInfo()
    }

    AvatarsDialogView { dialog: profile.header.avatarsDialog }
}
