.pragma library

// The screens' small lists kept in the configuration folder through a
// DrawPath: each file is a JSON object {"version": 1, <key>: [...]}.

// The list of the file, each entry passed through entryOf (null refuses the
// entry); at most limit entries. A file that is no such list is copied aside
// as a backup and replaced by an empty list: damaged is then true.
function read(paths, fileName, key, entryOf, limit) {
    const text = paths.read(fileName)
    if (text.length === 0)
        return { items: [], damaged: false }
    let doc = null
    try {
        doc = JSON.parse(text)
    } catch (e) {
        doc = null
    }
    let items = null
    if (doc !== null && typeof doc === "object" && doc.version === 1 && Array.isArray(doc[key])) {
        items = []
        for (const entry of doc[key]) {
            const made = entryOf(entry)
            if (made === null) {
                items = null
                break
            }
            items.push(made)
        }
    }
    if (items !== null)
        return { items: items.slice(0, limit), damaged: false }
    const kept = paths.backup(fileName, "damaged")
    console.warn("[ConfigFile] unreadable list set aside:", fileName, kept)
    write(paths, fileName, key, [])
    return { items: [], damaged: true }
}

function write(paths, fileName, key, items) {
    const doc = { version: 1 }
    doc[key] = items
    return paths.write(fileName, JSON.stringify(doc))
}

function isColour(text) {
    return typeof text === "string" && /^#[0-9A-Fa-f]{6}$/.test(text)
}
