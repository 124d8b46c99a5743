import QtQuick
import OrvKit
import orvina 1.0
import "qrc:/js/Shown.js" as Shown

// The brushes a market page hands over through the page channel: bought
// brushes arrive as one brush file at a web address. The file is downloaded
// into the brushes' temporary folder and taken into the brush library as
// the market's, in a package of its own named as the page names the
// brushes; the brush panels then show it.
// taken(requestId, ok, message) says how it went. Only pages of the
// market's own site are answered.
QtObject {
    id: brushes

    readonly property string siteUrl: typeof AppInfo !== "undefined" && AppInfo !== null ? AppInfo.h5Url : ""
    property int nextId: 1

    signal taken(int requestId, bool ok, string message)

    property MaterialCloudController api: MaterialCloudController {}
    property ServerCall calls: ServerCall {}

    function originOf(address) {
        const found = /^(https?:\/\/[^\/?#]+)/i.exec(String(address))
        return found ? found[1].toLowerCase() : ""
    }
    function fromTheSite(pageUrl) {
        const origin = originOf(siteUrl)
        return origin !== "" && originOf(pageUrl) === origin
    }

    // The file's name on this computer: leaf brushes keep their own suffix.
    function safeName(name, leaf) {
        const suffix = leaf ? ".lbru" : ".bru"
        let plain = String(name || "").replace(/[\/\\:*?"<>|\u0000-\u001f]/g, "_").trim().substring(0, 80)
        if (plain.toLowerCase().endsWith(suffix))
            plain = plain.substring(0, plain.length - suffix.length)
        if (plain.length === 0 || plain === "." || plain === "..")
            plain = "brushes"
        return plain + suffix
    }
    function freePath(folder, name) {
        if (folder.length === 0)
            return ""
        const dot = name.lastIndexOf(".")
        const stem = name.substring(0, dot)
        const suffix = name.substring(dot)
        for (let n = 1; n < 1000; ++n) {
            const path = folder + "/" + (n === 1 ? name : stem + " (" + n + ")" + suffix)
            if (!KitFiles.exists(Qt.url("file://" + path)))
                return path
        }
        return ""
    }

    // Takes the downloaded file in, into a package named as the page names
    // the brushes; the first new brush is shown in the brush panels.
    function store(id, path, name, leaf) {
        const errorsBefore = BrushManager.errors.length
        const idsBefore = BrushManager.brushIds.length
        const pkg = name.length > 0 ? BrushManager.createNewPkg(name, leaf) : null
        const ok = pkg ? BrushManager.importMarketBrushes(path, pkg) : BrushManager.importMarketBrushes(path)
        if (!ok && pkg)
            BrushManager.deletePkgIfEmpty(pkg)
        const ids = BrushManager.brushIds.slice(idsBefore)
        const errors = BrushManager.errors
        const lines = []
        for (let i = errorsBefore; i < errors.length; ++i)
            lines.push(Shown.text(errors[i].name) + ": " + Shown.text(errors[i].message))
        if (ids.length > 0)
            BrushManager.positionBrushOrGroup(ids[0])
        if (ok && ids.length > 0)
            taken(id, true, lines.join("\n"))
        else
            taken(id, false, lines.length > 0 ? lines.join("\n") : qsTr("The file held no brush."))
    }

    // From the page: { url, name, leaf }; the request's id.
    function take(config, pageUrl) {
        const id = nextId++
        const refuse = (why) => Qt.callLater(() => brushes.taken(id, false, why))
        if (!fromTheSite(pageUrl)) {
            console.warn("PageBrushes: brushes handed over by a page of another site were refused")
            refuse("refused: not a page of the market")
            return id
        }
        const ok = config !== null && typeof config === "object" && typeof config.url === "string"
            && /^https?:\/\/[^\s]+$/i.test(config.url)
            && (config.name === undefined || typeof config.name === "string")
            && (config.leaf === undefined || typeof config.leaf === "boolean")
        if (!ok) {
            refuse("refused: the request is not understood")
            return id
        }
        const leaf = config.leaf === true
        const path = freePath(api.getTempPath(leaf ? 5 : 1), safeName(config.name, leaf))
        if (path.length === 0) {
            refuse(qsTr("The brushes could not be saved on this computer."))
            return id
        }
        const name = String(config.name || "").trim().substring(0, 60)
        calls.send(c => api.downloadFile(config.url, path, c), saved => brushes.store(id, String(saved), name, leaf),
                   text => brushes.taken(id, false, text), true)
        return id
    }
}
