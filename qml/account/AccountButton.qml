import QtQuick
import QtQuick.Controls
import OrvKit
import orvina 1.0

// The account in the home's top bar: a sign-in button while signed out; the
// user's picture and name once signed in, with their profile, phone binding
// and signing out in its menu.
Item {
    id: account

    readonly property bool signedIn: UserHelper.isLogin
    readonly property string nick: signedIn && UserHelper.user.nick ? String(UserHelper.user.nick) : ""

    // A session kept from the last run is refreshed from the server once.
    Component.onCompleted: {
        if (UserHelper.isLogin)
            UserHelper.loadUser()
    }

    // The server refused the session: asked once, with the reason shown in
    // the sign-in window; what waited for it goes on after the sign-in.
    Connections {
        target: UserHelper
        function onSignInAgainRequested() { AccountWindows.openLogin({ reason: "expired" }) }
    }

    implicitWidth: signedIn ? userButton.implicitWidth : signInButton.implicitWidth
    implicitHeight: KitTheme.unit * 8

    KitButton {
        id: signInButton
        objectName: "signInButton"
        anchors.fill: parent
        visible: !account.signedIn
        text: qsTr("Sign in")
        onClicked: AccountWindows.openLogin()
    }

    Button {
        id: userButton
        objectName: "accountButton"
        anchors.fill: parent
        visible: account.signedIn
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        leftPadding: KitTheme.unit
        rightPadding: KitTheme.unit * 3
        topPadding: 0
        bottomPadding: 0
        onClicked: accountMenu.open()

        contentItem: Row {
            spacing: KitTheme.unit * 2
            AvatarImage {
                anchors.verticalCenter: parent.verticalCenter
                width: KitTheme.unit * 6
                height: width
                source: account.signedIn && UserHelper.user.avatar ? String(UserHelper.user.avatar) : ""
                name: account.nick
            }
            Text {
                objectName: "accountName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, KitTheme.unit * 30)
                text: account.nick.length > 0 ? account.nick : qsTr("My account")
                elide: Text.ElideRight
                color: KitTheme.textColor
                font.pixelSize: KitTheme.fontPixelSize
            }
        }
        background: Rectangle {
            radius: KitTheme.radius
            color: userButton.down ? KitTheme.pressedColor : userButton.hovered ? KitTheme.hoverColor : "transparent"
        }

        Menu {
            id: accountMenu
            objectName: "accountMenu"
            y: userButton.height
            font.pixelSize: KitTheme.fontPixelSize
            MenuItem {
                objectName: "profileMenuItem"
                text: qsTr("Profile")
                onTriggered: AccountWindows.openProfile()
            }
            MenuItem {
                objectName: "bindPhoneMenuItem"
                text: qsTr("Bind phone number")
                onTriggered: AccountWindows.openPhoneBind()
            }
            MenuSeparator {}
            MenuItem {
                objectName: "signOutMenuItem"
                text: qsTr("Sign out")
                onTriggered: UserHelper.logout()
            }
        }
    }

    // Any reply that says the account is at risk asks for the security check.
    Connections {
        target: CommonSettingManager
        function onShowAccountRiskTipsAlert() { AccountWindows.openCaptcha() }
    }
}
