import QtQuick
import QtQuick.Layouts
import OrvKit

// The maker's pop-up notices of the start: each shown once, then kept among
// the shown ones in the settings so a later start does not show it again.
// Several wait their turn: the next opens when the person closes one.
HomePopup {
    id: notice

    property var waiting: []
    property var shown: null

    objectName: "startNotice"
    width: Math.min(parent ? parent.width - KitTheme.unit * 16 : 480, KitTheme.unit * 120)

    function keyOf(popup) {
        if (popup.id !== undefined && popup.id !== null && String(popup.id) !== "")
            return String(popup.id)
        return String(popup.title || "") + "\n" + String(popup.content || "")
    }

    function shownKeys() {
        if (typeof SettingsHelper === "undefined" || SettingsHelper === null)
            return []
        try {
            const list = JSON.parse(SettingsHelper.getShownPopupIds() || "[]")
            return Array.isArray(list) ? list.map(k => String(k)) : []
        } catch (e) {
            return []
        }
    }

    function remember(key) {
        const keys = shownKeys()
        if (keys.indexOf(key) >= 0 || typeof SettingsHelper === "undefined" || SettingsHelper === null)
            return
        keys.push(key)
        SettingsHelper.saveShownPopupIds(JSON.stringify(keys))
    }

    // The dictionary's pop-ups; those shown at an earlier start stay away.
    function offer(popups) {
        const keys = shownKeys()
        waiting = waiting.concat(popups.filter(p => keys.indexOf(keyOf(p)) < 0))
        if (!opened)
            showNext()
    }

    function showNext() {
        if (waiting.length === 0) {
            shown = null
            return
        }
        shown = waiting[0]
        waiting = waiting.slice(1)
        title = shown.title ? String(shown.title) : ""
        remember(keyOf(shown))
        open()
    }

    onClosed: showNext()

    Image {
        objectName: "startNoticeImage"
        Layout.fillWidth: true
        Layout.preferredWidth: notice.availableWidth
        Layout.preferredHeight: status === Image.Ready && sourceSize.width > 0
                                ? Math.min(KitTheme.unit * 80, notice.availableWidth * sourceSize.height / sourceSize.width)
                                : 0
        visible: source.toString() !== ""
        source: notice.shown && typeof notice.shown.image === "string" ? notice.shown.image : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }

    KitText {
        objectName: "startNoticeText"
        Layout.fillWidth: true
        Layout.preferredWidth: notice.availableWidth
        visible: text !== ""
        text: notice.shown && notice.shown.content ? String(notice.shown.content) : ""
        wrapMode: Text.Wrap
    }

    buttons: [
        KitButton {
            objectName: "startNoticeMore"
            visible: notice.shown !== null && typeof notice.shown.link === "string" && notice.shown.link !== ""
            text: qsTr("Learn more")
            onClicked: {
                const popup = notice.shown
                FluRouter.navigate("/web", { url: popup.link, title: popup.title ? String(popup.title) : "" })
                notice.close()
            }
        },
        KitButton {
            objectName: "startNoticeOk"
            highlighted: true
            text: qsTr("OK")
            onClicked: notice.close()
        }
    ]
}
