.pragma library

// The panels find the canvas item of their window by its objectName when
// the draw screen does not hand it over.
function findByName(item, name) {
    if (!item)
        return null
    if (item.objectName === name)
        return item
    var kids = item.children
    for (var i = 0; i < kids.length; ++i) {
        var found = findByName(kids[i], name)
        if (found)
            return found
    }
    return null
}

function findCanvas(from) {
    var top = from
    while (top && top.parent)
        top = top.parent
    return findByName(top, "paintView")
}
