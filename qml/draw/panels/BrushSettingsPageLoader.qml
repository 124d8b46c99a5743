import QtQuick

// Holds one page of the brush settings: made the first time it is shown,
// then kept (hidden while another page shows) until the panel goes.
Loader {
    id: loader

    required property string page
    // The name of the page the panel shows.
    property string shownPage: ""
    readonly property bool shown: shownPage === page
    // Set once the page was made.
    property bool visited: false

    objectName: "brushSettingsPage_" + page
    active: shown || visited
    visible: shown
    onLoaded: visited = true
}
