.pragma library

// The names of the drawing window's shortcut actions and the words for a
// key the shortcut store refused, shared by the settings page, the brush
// panel and the drawing window's tips.

function label(action) {
    switch (action) {
    case "undo": return qsTr("Undo")
    case "redo": return qsTr("Redo")
    case "save": return qsTr("Save")
    case "paste": return qsTr("Paste a picture")
    case "togglePanels": return qsTr("Hide or show the panels")
    case "resetView": return qsTr("Fit the canvas to the window")
    case "brush": return qsTr("Brush")
    case "eraser": return qsTr("Eraser")
    case "smudge": return qsTr("Smudge")
    case "liquefy": return qsTr("Liquefy")
    case "selection": return qsTr("Selection")
    case "transform": return qsTr("Transform")
    case "fill": return qsTr("Fill")
    case "gradient": return qsTr("Gradient")
    case "shapes": return qsTr("Shapes")
    case "guides": return qsTr("Perspective guides")
    case "picker": return qsTr("Colour picker")
    case "hand": return qsTr("Hand")
    case "rotate": return qsTr("Rotate view")
    case "zoom": return qsTr("Zoom")
    case "lasso": return qsTr("Lasso fill")
    case "text": return qsTr("Text")
    }
    return action
}

// The name of an action with the keys that run it now (the store's
// shownKeys entry), or the name alone when it has none.
function withKeys(name, shown) {
    return shown ? qsTr("%1 (%2)").arg(name).arg(shown) : name
}

// What to tell the painter of a refused change; shown is the key as the
// system names it.
function refusal(result, shown) {
    switch (result.reason) {
    case "clash":
        if (result.action !== undefined)
            return qsTr("“%1” is already the key of “%2”. Clear it there first.").arg(shown).arg(label(result.action))
        return qsTr("“%1” already selects the brush “%2”. Remove that brush key first.").arg(shown).arg(result.brushName)
    case "notKey":
        return qsTr("This key cannot be a shortcut: space, Escape and Return keep their own work.")
    case "name":
        return qsTr("Give the set a name of up to 40 characters.")
    case "full":
        return qsTr("There are too many already: remove one first.")
    }
    return qsTr("The shortcuts could not be saved.")
}

// The files the store could not read, each set aside for its defaults.
function damaged(files) {
    return files.map(f => qsTr("“%1” could not be read. It was set aside and its defaults are in use.").arg(f)).join("\n")
}
