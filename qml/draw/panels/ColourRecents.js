.pragma library

// The colours used last, newest first, and the two brush colours the panel
// chose; shared by every colour panel of the program for as long as it runs.
var limit = 16
var colours = []
var chosen = null // { fore: "#rrggbb", back: "#rrggbb", useFore: bool }

function list() {
    return colours.slice()
}

function remember(name) {
    colours = colours.filter(function (c) { return c !== name })
    colours.unshift(name)
    colours = colours.slice(0, limit)
    return list()
}
