.pragma library

// The brushes used last, newest first, per brush kind; shared by every brush
// panel of the program for as long as it runs.
var limit = 20
var byType = ({})

function ids(brushType) {
    return (byType[brushType] || []).slice()
}

function remember(brushType, brushId) {
    if (!brushId)
        return ids(brushType)
    var list = (byType[brushType] || []).filter(function (id) { return id !== brushId })
    list.unshift(brushId)
    byType[brushType] = list.slice(0, limit)
    return ids(brushType)
}
