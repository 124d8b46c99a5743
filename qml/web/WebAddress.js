.pragma library

// The pages the program's web windows open: web addresses only, and paths
// of the program's own web content.
function resolve(address, webBase) {
    const text = String(address === undefined || address === null ? "" : address).trim()
    if (text.startsWith("/") && !text.startsWith("//") && webBase !== "")
        return webBase + text
    return /^https?:\/\/[^\s\/?#]+/i.test(text) ? text : ""
}
