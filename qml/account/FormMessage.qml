import QtQuick
import OrvKit

// One line under a form: what went wrong, or what happened.
KitText {
    id: message

    // "error", "info" or "success".
    property string kind: "error"

    // Shows the text; the kind says how.
    function show(text, newKind) {
        kind = newKind === undefined ? "error" : newKind
        message.text = text
    }
    function clear() { message.text = "" }

    visible: text.length > 0
    color: kind === "error" ? KitTheme.dangerColor
         : kind === "success" ? KitTheme.successColor : KitTheme.secondaryTextColor
    font.pixelSize: KitTheme.smallPixelSize + 1
}
