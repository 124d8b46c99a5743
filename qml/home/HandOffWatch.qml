import QtQuick

// A second start of the program leaves its arguments in the hand-off record
// and ends; the running program picks a new record up here and hands its
// file to the main window through SettingsHelper.applicationDataChanged.
Timer {
    id: watch

    // The time stamp of the record last seen; a record of an earlier run
    // found at start is not a new hand-off.
    property var lastSeen: undefined

    interval: 250
    repeat: true

    function read() {
        const text = SettingsHelper.getApplicationData()
        if (!text)
            return null
        try {
            const record = JSON.parse(text)
            return record && typeof record === "object" ? record : null
        } catch (e) {
            return null
        }
    }

    function begin() {
        if (typeof SettingsHelper === "undefined" || SettingsHelper === null
                || typeof SettingsHelper.getApplicationData !== "function")
            return
        const record = read()
        lastSeen = record ? record.timestamp : null
        start()
    }

    onTriggered: {
        const record = read()
        if (!record || record.timestamp === lastSeen)
            return
        lastSeen = record.timestamp
        const args = Array.isArray(record.args) ? record.args : []
        if (args.length < 2 || typeof args[1] !== "string" || args[1].length === 0)
            return
        const argument = args[1]
        const url = /^[a-z][a-z0-9+.-]*:/i.test(argument) && !/^[a-z]:[\\/]/i.test(argument)
            ? argument : "file://" + (argument.startsWith("/") ? "" : "/") + argument.replace(/\\/g, "/")
        SettingsHelper.applicationDataChanged(url)
    }
}
