import QtQuick
import OrvKit
import orvina 1.0

// The templates a market page hands over through the page channel: a
// bought template arrives as a draft package at a web address, with the
// seller's user id and nickname, which the imported drafts keep as their
// author. The package is downloaded into the templates' temporary folder
// and put on the home's top folder; taken(requestId, ok, message) says how
// it went. present(ids) tells the page which of its templates' drafts are
// on the home already. Only pages of the market's own site are answered.
QtObject {
    id: templates

    readonly property string siteUrl: typeof AppInfo !== "undefined" && AppInfo !== null ? AppInfo.h5Url : ""
    property int nextId: 1
    // Request ids of the downloaded packages waiting for the draft store.
    property var importing: []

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

    function present(ids, pageUrl) {
        if (!fromTheSite(pageUrl) || !Array.isArray(ids))
            return []
        const asked = ids.filter(id => typeof id === "string" && id.length > 0 && id.length <= 64).slice(0, 500)
        return asked.length > 0 ? DraftManager.queryTemplateIds(asked) : []
    }

    function safeName(name) {
        let plain = String(name || "").replace(/[\/\\:*?"<>|\u0000-\u001f]/g, "_").trim().substring(0, 80)
        if (plain.length === 0 || plain === "." || plain === "..")
            plain = "template"
        return plain.toLowerCase().endsWith(".orv") ? plain : plain + ".orv"
    }
    function freePath(folder, name) {
        if (folder.length === 0)
            return ""
        const stem = name.substring(0, name.length - 4)
        for (let n = 1; n < 1000; ++n) {
            const path = folder + "/" + (n === 1 ? name : stem + " (" + n + ").orv")
            if (!KitFiles.exists(Qt.url("file://" + path)))
                return path
        }
        return ""
    }

    // From the page: { url, sellerId, sellerNick, name }; the request's id.
    function take(config, pageUrl) {
        const id = nextId++
        const refuse = (why) => Qt.callLater(() => templates.taken(id, false, why))
        if (!fromTheSite(pageUrl)) {
            console.warn("PageTemplates: a template handed over by a page of another site was refused")
            refuse("refused: not a page of the market")
            return id
        }
        const ok = config !== null && typeof config === "object" && typeof config.url === "string"
            && /^https?:\/\/[^\s]+$/i.test(config.url) && Number.isInteger(Number(config.sellerId))
            && Number(config.sellerId) > 0 && Number(config.sellerId) <= 2147483647
            && typeof config.sellerNick === "string" && config.sellerNick.length <= 64
        if (!ok) {
            refuse("refused: the request is not understood")
            return id
        }
        const path = freePath(api.getTempPath(3), safeName(config.name))
        if (path.length === 0) {
            refuse(qsTr("The template could not be saved on this computer."))
            return id
        }
        const sellerId = Number(config.sellerId)
        const sellerNick = config.sellerNick
        calls.send(c => api.downloadFile(config.url, path, c), saved => {
            templates.importing = templates.importing.concat([id])
            DraftManager.importMarketOrvFileAsync(String(saved), DraftManager.getRootFolder(), sellerId, sellerNick)
        }, text => templates.taken(id, false, text), true)
        return id
    }

    property Connections stored: Connections {
        target: DraftManager
        function onImportOrvFileReady(result) {
            if (templates.importing.length === 0)
                return
            const id = templates.importing[0]
            templates.importing = templates.importing.slice(1)
            const drafts = result[0]
            const message = String(result[1])
            if (drafts && drafts.length > 0 && message.length === 0)
                templates.taken(id, true, "")
            else
                templates.taken(id, false, message.length > 0 ? message : qsTr("The package held no draft."))
        }
    }
}
