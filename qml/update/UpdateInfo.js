.pragma library

// Reading the server's answer to the update check, and the texts the update
// window shows. No state: the window and the checker keep theirs.

// The offer in the answer, or null when the text holds none.
function parse(text) {
    let reply
    try {
        reply = JSON.parse(text)
    } catch (e) {
        return null
    }
    if (reply === null || typeof reply !== "object" || Array.isArray(reply))
        return null
    const code = Number(reply.update_ver_code)
    if (!Number.isInteger(code) || code <= 0)
        return null
    return {
        code: code,
        name: String(reply.update_ver_name === undefined || reply.update_ver_name === null ? code : reply.update_ver_name),
        notes: String(reply.update_content === undefined || reply.update_content === null ? "" : reply.update_content),
        url: String(reply.update_url === undefined || reply.update_url === null ? "" : reply.update_url),
        force: reply.update_force === true,
        showIgnore: reply.update_show_ignore !== false
    }
}

// Whether the user is told of the offer: only a newer version, and one the
// user chose to skip only when asked for by hand or when it cannot be skipped.
function offered(offer, currentCode, ignoredCode, manual) {
    if (offer === null || offer.code <= currentCode)
        return false
    return manual || offer.force || String(offer.code) !== String(ignoredCode)
}

// What the download of each file may come to, whatever the server announces:
// the update's record gives no size, and a server that sends on without end
// must not fill the disk. An installer is a few hundred megabytes; a
// detached signature a few kilobytes.
const installerMaxBytes = 1024 * 1024 * 1024
const signatureMaxBytes = 1024 * 1024

// Only web addresses are fetched; anything else in the answer is refused.
function downloadable(url) {
    return /^https?:\/\/[^\s\/?#]+/i.test(url)
}

// The detached signature the update helper checks lies beside the installer.
function signatureUrl(url) {
    const cut = url.search(/[?#]/)
    return cut < 0 ? url + ".p7s" : url.substring(0, cut) + ".p7s" + url.substring(cut)
}

function megabytes(bytes) {
    return (bytes / (1024 * 1024)).toFixed(1)
}
