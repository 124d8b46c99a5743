import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../product"
import "../product/ProductRecords.js" as Records
import "qrc:/js/Shown.js" as Shown

// Help: the maker's system messages, page by page, and sending Orvina's own
// logs and the update helper's logs when something went wrong. Nothing is
// sent without the person's consent, which the box here gives or takes back;
// the maker's server may ask for the program's logs only while it is given.
Item {
    id: help

    readonly property var settings: typeof SettingsHelper !== "undefined" ? SettingsHelper : null
    property var messages: []
    // The page to ask for next; -1 when the server has said there is no more.
    property int nextPage: 0
    property bool hasMore: false
    property string messagesProblem: ""
    property bool consent: settings !== null && settings.logUploadConsent()
    // What each upload says: { busy, text, isError }.
    property var textLog: ({ busy: false, text: "", isError: false })
    property var upgradeLog: ({ busy: false, text: "", isError: false })

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    // Called when the page shows: the messages are read afresh.
    function refresh() {
        consent = settings !== null && settings.logUploadConsent()
        messages = []
        nextPage = 0
        hasMore = false
        loadMessages()
    }
    function loadMessages() {
        messagesProblem = ""
        const page = nextPage
        calls.send(c => common.getSystemMessageForPro(page, c), (data, reply) => {
            const list = Records.listOf(data)
            help.messages = help.messages.concat(list)
            help.nextPage = reply && reply.pageIndex !== undefined ? Number(reply.pageIndex) : -1
            help.hasMore = reply && reply.hasMore === true && help.nextPage >= 0
        }, text => help.messagesProblem = text)
    }
    function setConsent(agreed) {
        if (settings !== null)
            settings.saveLogUploadConsent(agreed)
        consent = agreed
    }
    function messageText(m) {
        return String(Records.first(m, ["content", "text", "message", "desc"]))
    }

    CommonController { id: common }
    ServerCall { id: calls }
    CrashController {
        id: logs
        onStartUploadTextLog: help.textLog = { busy: true, text: qsTr("Sending the program's logs…"), isError: false }
        onSuccessUploadTextLog: help.textLog = { busy: false, text: qsTr("The program's logs were sent. Thank you."), isError: false }
        onErrorUploadTextLog: (message) => help.textLog = { busy: false, text: qsTr("The logs were not sent: %1").arg(Shown.text(message)), isError: true }
        onStartUploadUpgradeLog: help.upgradeLog = { busy: true, text: qsTr("Sending the update logs…"), isError: false }
        onSuccessUploadUpgradeLog: help.upgradeLog = { busy: false, text: qsTr("The update logs were sent. Thank you."), isError: false }
        onErrorUploadUpgradeLog: (message) => help.upgradeLog = { busy: false, text: qsTr("The update logs were not sent: %1").arg(Shown.text(message)), isError: true }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: KitTheme.unit * 3

        KitText {
            Layout.fillWidth: true
            font.pixelSize: KitTheme.titlePixelSize
            text: qsTr("Messages")
        }
        ListView {
            id: messageList
            objectName: "helpMessages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: KitTheme.unit * 30
            clip: true
            model: help.messages
            spacing: KitTheme.unit * 2
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: entry
                required property var modelData
                required property int index
                objectName: "helpMessage_" + index
                width: messageList.width - KitTheme.unit * 3
                height: entryColumn.implicitHeight + KitTheme.unit * 4
                radius: KitTheme.radius
                color: KitTheme.surfaceColor
                border.width: 1
                border.color: KitTheme.dividerColor
                ColumnLayout {
                    id: entryColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: KitTheme.unit * 2
                    spacing: KitTheme.unit
                    KitText {
                        Layout.fillWidth: true
                        font.bold: true
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        text: Records.title(entry.modelData)
                    }
                    KitText {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        color: KitTheme.secondaryTextColor
                        text: help.messageText(entry.modelData)
                    }
                }
            }
            footer: Item {
                width: messageList.width
                height: help.hasMore ? KitTheme.unit * 12 : 0
                KitButton {
                    objectName: "helpMoreMessages"
                    anchors.centerIn: parent
                    visible: help.hasMore
                    enabled: !calls.busy
                    text: qsTr("Show more")
                    onClicked: help.loadMessages()
                }
            }
            KitText {
                objectName: "helpNoMessages"
                anchors.centerIn: parent
                width: parent.width - KitTheme.unit * 8
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                visible: help.messages.length === 0 && !calls.busy
                color: help.messagesProblem.length > 0 ? KitTheme.dangerColor : KitTheme.secondaryTextColor
                text: help.messagesProblem.length > 0 ? help.messagesProblem : qsTr("No messages.")
            }
        }

        KitText {
            Layout.fillWidth: true
            font.pixelSize: KitTheme.titlePixelSize
            text: qsTr("Send logs")
        }
        KitText {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: KitTheme.secondaryTextColor
            font.pixelSize: KitTheme.smallPixelSize
            text: qsTr("When something went wrong, Orvina's recent log files and the update helper's logs of the last seven days help the maker find out why. They hold technical details of Orvina and this computer; your drawings are not part of them.")
        }
        KitCheckBox {
            id: consentBox
            objectName: "helpLogConsent"
            Layout.fillWidth: true
            checked: help.consent
            text: qsTr("I agree that Orvina's logs are sent to the maker when I send them here or the maker asks for them")
            onToggled: help.setConsent(checked)
            contentItem: KitText {
                leftPadding: consentBox.indicator.width + consentBox.spacing
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                text: consentBox.text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 3
            KitButton {
                objectName: "helpSendTextLog"
                enabled: help.consent && !help.textLog.busy
                text: qsTr("Send the program's logs")
                onClicked: logs.uploadTextLog()
            }
            KitText {
                objectName: "helpTextLogStatus"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: help.textLog.isError ? KitTheme.dangerColor
                     : help.textLog.busy ? KitTheme.secondaryTextColor : KitTheme.successColor
                text: help.textLog.text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: KitTheme.unit * 3
            KitButton {
                objectName: "helpSendUpgradeLog"
                enabled: help.consent && !help.upgradeLog.busy
                text: qsTr("Send the update logs")
                onClicked: logs.uploadUpgradeLog()
            }
            KitText {
                objectName: "helpUpgradeLogStatus"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: help.upgradeLog.isError ? KitTheme.dangerColor
                     : help.upgradeLog.busy ? KitTheme.secondaryTextColor : KitTheme.successColor
                text: help.upgradeLog.text
            }
        }
    }
}
