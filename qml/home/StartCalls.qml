import QtQuick
import orvina 1.0
import "../product"
import "qrc:/js/Shown.js" as Shown

// What the main window asks the maker's server as it starts: the
// configuration dictionary (the log level, the count of unread messages,
// whether the server wants the program's logs) and, now and then, the new
// message count (an item of type 96 asks for the logs as well). The logs go
// only while the person's consent to send them stands; the controller
// refuses otherwise. sendLogs() sends them for the person, who is told how
// it went.
QtObject {
    id: start

    // The maker's messages not read yet.
    property int unreadMessages: 0
    // How often the message count is asked for.
    property int pollMs: 10 * 60 * 1000
    // The uploads the person asked for and is waiting to hear about, and
    // what each said.
    property bool textLogAsked: false
    property bool upgradeLogAsked: false
    property var outcomes: []
    property bool anyFailed: false
    // The logs went this run: the server's later asks send nothing more.
    property bool logsSent: false
    // The maker's banners of the home, each {id, image, title, link}.
    property var banners: []

    signal told(string text, bool isError)
    // The maker's pop-up notices, each {id, title, content, image, link}.
    signal popupsArrived(var popups)

    function begin() {
        calls.send(c => common.getDictionary(Math.floor(Date.now() / 1000), "", c), data => start.readDictionary(data),
                   null)
        poll.start()
    }

    function parsed(text) {
        try {
            return JSON.parse(text)
        } catch (e) {
            return null
        }
    }

    // "screen.popup" holds one pop-up or a list of them, each shown unless
    // its "show" is false; "banners" holds the list of banners. Entries with
    // nothing to show are left out.
    function readStatics(entries) {
        for (const entry of entries) {
            if (!entry || typeof entry !== "object")
                continue
            const value = parsed(String(entry.values))
            if (entry.key === "screen.popup") {
                const list = Array.isArray(value) ? value : [value]
                const popups = list.filter(p => p && typeof p === "object" && p.show !== false
                                           && (p.title || p.content || typeof p.image === "string" && p.image !== ""))
                if (popups.length > 0)
                    popupsArrived(popups)
            } else if (entry.key === "banners") {
                banners = Array.isArray(value)
                    ? value.filter(b => b && typeof b === "object" && typeof b.image === "string" && b.image !== "")
                    : []
            }
        }
    }

    function readDictionary(data) {
        readStatics(data && Array.isArray(data.staticConfigs) ? data.staticConfigs : [])
        const entries = data && Array.isArray(data.dynamicsConfig) ? data.dynamicsConfig : []
        for (const entry of entries) {
            if (!entry || typeof entry !== "object")
                continue
            const value = String(entry.values)
            if (entry.key === "app.log.level" && typeof AppInfo !== "undefined" && AppInfo !== null)
                AppInfo.logLevel = value === "3" ? 3 : 2
            else if (entry.key === "unread.pro.system.message")
                unreadMessages = Math.max(0, parseInt(value, 10) || 0)
            else if (entry.key === "log.upload.switch" && value === "1")
                serverAsksLogs()
        }
    }

    function askMessageCount() {
        calls.send(c => logs.getNewMsgCount(c), data => {
            const items = Array.isArray(data) ? data : []
            if (items.some(i => i && Number(i.msgType) === 96 && Number(i.count) > 0))
                start.serverAsksLogs()
        }, null)
    }

    function serverAsksLogs() {
        if (logsSent)
            return
        logsSent = true
        logs.uploadTextLog()
    }

    function sendLogs() {
        textLogAsked = true
        upgradeLogAsked = true
        outcomes = []
        anyFailed = false
        logsSent = true
        logs.uploadTextLog()
        logs.uploadUpgradeLog()
    }

    // One of the asked uploads ended; the person hears once both have.
    function ended(text, failed) {
        outcomes = outcomes.concat([text])
        anyFailed = anyFailed || failed
        if (!textLogAsked && !upgradeLogAsked)
            told(outcomes.join("\n"), anyFailed)
    }

    property CommonController common: CommonController {}
    property ServerCall calls: ServerCall {}
    property CrashController logs: CrashController {
        onSuccessUploadTextLog: {
            if (!start.textLogAsked)
                return
            start.textLogAsked = false
            start.ended(qsTr("Orvina's logs were sent."), false)
        }
        onErrorUploadTextLog: (message) => {
            if (!start.textLogAsked)
                return
            start.textLogAsked = false
            start.ended(qsTr("Orvina's logs were not sent: %1").arg(Shown.text(message)), true)
        }
        onSuccessUploadUpgradeLog: {
            if (!start.upgradeLogAsked)
                return
            start.upgradeLogAsked = false
            start.ended(qsTr("The update logs were sent."), false)
        }
        onErrorUploadUpgradeLog: (message) => {
            if (!start.upgradeLogAsked)
                return
            start.upgradeLogAsked = false
            start.ended(qsTr("The update logs were not sent: %1").arg(Shown.text(message)), true)
        }
    }
    property Timer poll: Timer {
        interval: start.pollMs
        repeat: true
        triggeredOnStart: true
        onTriggered: start.askMessageCount()
    }
}
