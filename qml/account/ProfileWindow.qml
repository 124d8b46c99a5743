import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "Account.js" as Account

// The signed-in user's profile: picture, nickname, about, gender and place,
// the phone bound to the account, and signing out. A new picture is put into
// the object store first; the profile then names its key.
KitWindow {
    id: window
    objectName: "profileWindow"

    readonly property var user: UserHelper.user
    readonly property bool signedIn: UserHelper.isLogin
    // The prepared picture's file URL while a new one waits to be saved.
    property string newAvatar
    property bool busy: false
    // The values being saved, applied to the session when the server agrees.
    property var saving: null

    width: 480
    height: 640
    minimumWidth: 420
    minimumHeight: 560
    title: qsTr("Profile")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true
    palette.window: KitTheme.surfaceColor
    palette.windowText: KitTheme.textColor
    palette.base: KitTheme.inputColor
    palette.text: KitTheme.textColor
    palette.button: KitTheme.surfaceColor
    palette.buttonText: KitTheme.textColor
    palette.highlight: KitTheme.primaryColor
    palette.highlightedText: "#FFFFFF"

    function field(key) {
        return user && user[key] !== undefined && user[key] !== null ? String(user[key]) : ""
    }

    function fill() {
        nickField.text = field("nick")
        instructionField.text = field("instruction")
        addrField.text = field("addr")
        const sex = Number(user && user.sex !== undefined ? user.sex : 0)
        sexBox.currentIndex = sex >= 0 && sex <= 2 ? sex : 0
        newAvatar = ""
    }

    onInitArgument: {
        fill()
        nickField.forceActiveFocus()
        message.clear()
        if (signedIn)
            controller.getSecurityInfo(securityCall)
    }

    function pickPicture(url) {
        const prepared = controller.prepareAvatar(url)
        if (prepared === "") {
            message.show(qsTr("This picture cannot be used. Choose a PNG or JPEG picture."))
            return
        }
        newAvatar = prepared
        message.clear()
    }

    function save() {
        if (busy)
            return
        const nick = nickField.text.trim()
        if (nick.length === 0) {
            message.show(qsTr("Your nickname cannot be empty."))
            nickField.forceActiveFocus()
            return
        }
        message.show(qsTr("Saving…"), "info")
        busy = true
        saving = { sex: sexBox.currentIndex, addr: addrField.text.trim(), nick: nick,
                   instruction: instructionField.text.trim(), avatar: field("avatar") }
        if (newAvatar !== "")
            controller.uploadAvatar(newAvatar, uploadCall)
        else
            sendProfile()
    }

    function sendProfile() {
        controller.updateProfile(saving.sex, saving.addr, saving.nick, saving.avatar, saving.instruction, profileCall)
    }

    function onProfileAnswer(result) {
        const reply = Account.envelope(result)
        if (reply.status === 73 || reply.ok) {
            // Taken at once: the session shows the new values now; under
            // review they come with the next refresh from the server.
            if (reply.status === 73) {
                const changed = Object.assign({}, UserHelper.user, saving)
                UserHelper.updateUser(JSON.stringify(changed))
            }
            newAvatar = ""
            message.show(reply.status === 73 ? qsTr("Your profile was saved.")
                                             : qsTr("Your changes were sent for review."), "success")
            UserHelper.loadUser()
            return
        }
        message.show(Account.failure(reply, qsTr("Your profile could not be saved.")))
    }

    UserController { id: controller }

    NetworkCallable {
        id: securityCall
        onSuccess: (result) => {
            const reply = Account.envelope(result)
            const data = reply.ok && reply.data !== null && typeof reply.data === "object" ? reply.data : null
            phoneLine.boundPhone = data && data.phone ? String(data.phone) : ""
        }
    }

    NetworkCallable {
        id: uploadCall
        onSuccess: (result) => {
            window.saving.avatar = result
            window.sendProfile()
        }
        onError: (status, errorString, result) => {
            window.busy = false
            message.show(errorString !== "" ? errorString : qsTr("The picture could not be uploaded."))
        }
    }

    NetworkCallable {
        id: profileCall
        onSuccess: (result) => window.onProfileAnswer(result)
        onError: (status, errorString, result) => message.show(Account.transportError(status))
        onFinish: window.busy = false
    }

    KitFileDialog {
        id: pictureDialog
        objectName: "avatarDialog"
        title: qsTr("Choose a picture")
        fileMode: KitFileDialog.OpenFile
        nameFilters: [qsTr("Pictures (*.png *.jpg *.jpeg *.bmp *.webp)")]
        onAccepted: window.pickPicture(selectedFile)
    }

    Rectangle {
        anchors.fill: parent
        color: KitTheme.surfaceColor
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: KitTheme.unit * 8
        spacing: KitTheme.unit * 3

        KitText {
            objectName: "profileSignedOut"
            Layout.fillWidth: true
            visible: !window.signedIn
            color: KitTheme.secondaryTextColor
            text: qsTr("You are signed out.")
        }
        KitButton {
            objectName: "profileSignInButton"
            visible: !window.signedIn
            highlighted: true
            text: qsTr("Sign in")
            onClicked: AccountWindows.openLogin()
        }

        RowLayout {
            Layout.fillWidth: true
            visible: window.signedIn
            spacing: KitTheme.unit * 4
            AvatarImage {
                objectName: "profileAvatar"
                implicitWidth: KitTheme.unit * 20
                source: window.newAvatar !== "" ? window.newAvatar : window.field("avatar")
                name: nickField.text
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: KitTheme.unit * 2
                KitText {
                    Layout.fillWidth: true
                    font.pixelSize: KitTheme.titlePixelSize
                    font.bold: true
                    text: window.field("nick")
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                }
                KitButton {
                    objectName: "changeAvatarButton"
                    text: qsTr("Change picture…")
                    enabled: !window.busy
                    onClicked: pictureDialog.open()
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            visible: window.signedIn
            columns: 2
            columnSpacing: KitTheme.unit * 3
            rowSpacing: KitTheme.unit * 3

            KitText { text: qsTr("Nickname"); wrapMode: Text.NoWrap }
            AccountField {
                id: nickField
                objectName: "profileNickField"
                Layout.fillWidth: true
                // Enter saves, as the Save button does.
                onAccepted: window.save()
                maximumLength: 32
            }
            KitText { text: qsTr("About me"); wrapMode: Text.NoWrap }
            AccountField {
                id: instructionField
                objectName: "profileInstructionField"
                Layout.fillWidth: true
                onAccepted: window.save()
                maximumLength: 120
            }
            KitText { text: qsTr("Gender"); wrapMode: Text.NoWrap }
            KitComboBox {
                id: sexBox
                objectName: "profileSexBox"
                Layout.fillWidth: true
                implicitHeight: KitTheme.unit * 10
                font.pixelSize: KitTheme.fontPixelSize
                model: [qsTr("Not given"), qsTr("Male"), qsTr("Female")]
            }
            KitText { text: qsTr("Location"); wrapMode: Text.NoWrap }
            AccountField {
                id: addrField
                objectName: "profileAddrField"
                Layout.fillWidth: true
                onAccepted: window.save()
                maximumLength: 64
            }
        }

        RowLayout {
            id: phoneLine
            property string boundPhone
            Layout.fillWidth: true
            visible: window.signedIn
            KitText {
                objectName: "profilePhone"
                Layout.fillWidth: true
                color: KitTheme.secondaryTextColor
                readonly property string phone: phoneLine.boundPhone !== "" ? phoneLine.boundPhone
                                                : Account.maskedPhone(window.field("phone"))
                text: phone !== "" ? qsTr("Phone: %1").arg(phone) : qsTr("No phone number bound")
            }
            KitButton {
                objectName: "profileBindPhoneButton"
                text: qsTr("Bind phone…")
                onClicked: AccountWindows.openPhoneBind()
            }
        }

        FormMessage {
            id: message
            objectName: "profileMessage"
            Layout.fillWidth: true
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            KitButton {
                objectName: "signOutButton"
                visible: window.signedIn
                text: qsTr("Sign out")
                onClicked: {
                    UserHelper.logout()
                    window.close()
                }
            }
            Item { Layout.fillWidth: true }
            KitButton {
                objectName: "profileCloseButton"
                text: qsTr("Close")
                onClicked: window.close()
            }
            KitButton {
                objectName: "saveProfileButton"
                visible: window.signedIn
                highlighted: true
                enabled: !window.busy
                text: qsTr("Save")
                onClicked: window.save()
            }
        }
    }
}
