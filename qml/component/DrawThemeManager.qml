pragma Singleton
import QtQuick
import OrvKit

// The program's choice of theme, applied to the kit.
QtObject {
    // Painters judge colours against a dark surround, so the program starts dark.
    function initialize() {
        KitTheme.dark = true
    }
}
