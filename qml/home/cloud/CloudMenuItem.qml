import QtQuick
import QtQuick.Controls

// A cloud entry of the draft menu: it takes no room and no key while it
// does not apply (the menu's arrow keys skip only disabled entries).
MenuItem {
    property bool shown: true

    visible: shown && UserHelper.isLogin
    enabled: visible
    height: visible ? implicitHeight : 0
}
