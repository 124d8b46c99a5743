.pragma library

// The rows the upload choosers offer: the brush library's brushes under
// their packages, and the drafts on the home under their folders.

// brushes: the brush singleton; type: the library's brush kind.
function brushRows(brushes, type) {
    const rows = []
    const packages = brushes.getPackageListByType(type)
    for (let i = 0; i < packages.length; ++i) {
        const list = packages[i].getBrushList(type)
        if (list.length === 0)
            continue
        rows.push({ header: packages[i].name })
        for (let j = 0; j < list.length; ++j)
            rows.push({ key: list[j].id, label: list[j].name, detail: "", cover: "", value: list[j] })
    }
    return rows
}

function sizeText(bytes) {
    const n = Number(bytes) || 0
    if (n >= 1048576)
        return (n / 1048576).toFixed(1) + " MB"
    if (n >= 1024)
        return Math.round(n / 1024) + " KB"
    return n + " B"
}

// root: the draft store's root folder; rootName: what its drafts are
// grouped under. Folders follow one another depth first. A draft's size
// walks its folder and its cover is a file to look for: the chooser asks
// draftDetail for the rows it shows, not for every draft here.
function draftRows(root, rootName) {
    const rows = []
    const visit = (folder, name) => {
        const drafts = folder.getSubDrafts()
        if (drafts.length > 0) {
            rows.push({ header: name })
            for (let i = 0; i < drafts.length; ++i)
                rows.push({ key: drafts[i].id, label: drafts[i].name, value: drafts[i] })
        }
        const folders = folder.getSubFolders()
        for (let j = 0; j < folders.length; ++j)
            visit(folders[j], name + " / " + folders[j].name)
    }
    if (root)
        visit(root, rootName)
    return rows
}

// The detail line and cover of a draft's row; exists(path): whether a
// cover file is there.
function draftDetail(d, exists) {
    return { detail: d.canvasWidth + " × " + d.canvasHeight + " · " + sizeText(d.size),
             cover: d.coverPath.length > 0 && exists(d.coverPath) ? d.coverPath : "" }
}
