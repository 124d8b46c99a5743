import QtQuick
import QtQuick.Controls

// A menu as wide as its widest row, so that no row's text is cut short.
Menu {
    id: menu
    width: {
        let widest = implicitWidth
        for (let i = 0; i < count; ++i) {
            const row = itemAt(i)
            if (row)
                widest = Math.max(widest, row.implicitWidth + leftPadding + rightPadding)
        }
        return Math.ceil(widest)
    }
}
