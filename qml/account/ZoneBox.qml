import QtQuick
import QtQuick.Controls
import OrvKit
import "Account.js" as Account

// The dialling zone of a phone number.
KitComboBox {
    id: box

    readonly property string zone: Account.zones[currentIndex >= 0 ? currentIndex : 0].code

    // Chooses the zone by its code; an unknown one leaves the default.
    function choose(code) {
        const at = Account.zones.findIndex(z => z.code === String(code).replace("+", ""))
        currentIndex = at >= 0 ? at : 0
    }

    implicitWidth: KitTheme.unit * 22
    implicitHeight: KitTheme.unit * 10
    font.pixelSize: KitTheme.fontPixelSize
    model: Account.zones.map(z => z.label)
}
