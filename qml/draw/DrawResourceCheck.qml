import QtQuick

// The machine's room for the drawing: a draft is opened only with free
// space on the data folder's disk, and while one is open the screen
// advises closing other programs when memory runs short (the check itself
// answers so at most once in 15 s).
Item {
    id: check

    // A draft is open and takes work: memory is watched.
    property bool watching: false
    readonly property bool present: typeof AppInfo !== "undefined" && AppInfo !== null

    signal lowMemory(string advice)

    readonly property string lowMemoryAdvice: qsTr("您当前的可用内存不足，请尝试关闭其他程序再试！")

    // Whether the data folder's disk has less room than a draft needs.
    function diskFull() {
        return present && typeof AppInfo.hasEnoughDiskSpace === "function" && !AppInfo.hasEnoughDiskSpace()
    }

    // The text that tells there is no room for a draft; empty when there is.
    function diskRefusal() {
        if (!diskFull())
            return ""
        const root = typeof SettingsHelper !== "undefined" && SettingsHelper !== null ? SettingsHelper.rootDir : ""
        return qsTr("您当前磁盘(%1)空间不足，请确保磁盘可用空间充足再试！").arg(root)
    }

    function checkMemory() {
        if (present && typeof AppInfo.hasEnoughMemory === "function" && !AppInfo.hasEnoughMemory())
            lowMemory(lowMemoryAdvice)
    }

    onWatchingChanged: if (watching) checkMemory()

    Timer {
        interval: 30000
        repeat: true
        running: check.watching
        onTriggered: check.checkMemory()
    }
}
