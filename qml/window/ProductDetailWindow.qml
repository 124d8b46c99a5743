import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit
import orvina 1.0
import "../product"

// The market: products and works to browse, one product's detail, the
// person's own uploads, and the help pages. The route that opened the
// window chooses the first page; the bar at the top moves between them.
KitWindow {
    id: window

    // "home", "detail", "mine", "help", "guide" or "web".
    property string page: pageOfRoute(route)
    // The product the detail page shows.
    property var product: null
    // The address the web page shows.
    property string webUrl: ""
    // The page to go back to from a detail or a web page.
    property string backPage: "home"
    // The browse page is made when first shown.
    property bool browseWanted: page === "home"
    onPageChanged: if (page === "home") browseWanted = true

    readonly property string h5Url: typeof AppInfo !== "undefined" && AppInfo !== null ? AppInfo.h5Url : ""

    // Records the graphics device's report on this window's OpenGL context.
    OrvOpenGLView {
        objectName: "deviceInfoProbe"
        width: 1
        height: 1
    }

    width: 1120
    height: 760
    minimumWidth: 860
    minimumHeight: 560
    title: qsTr("Market")
    framelessHelper.useQtFrameless: typeof SettingsHelper !== "undefined" && SettingsHelper !== null
                                    && typeof SettingsHelper.useQtFrameless === "function"
                                    ? SettingsHelper.useQtFrameless() : true

    function pageOfRoute(r) {
        switch (r) {
        case "/product/detail": return "detail"
        case "/product/mine": return "mine"
        case "/product/help": return "help"
        case "/product/usageguide": return "guide"
        case "/web5": return "web"
        default: return "home"
        }
    }

    // Each navigation to the window shows the page its route names.
    onInitArgument: (arg) => {
        const a = arg ? arg : {}
        const next = pageOfRoute(route)
        if (next === "detail")
            showProduct(a.product ? a.product : (a.id !== undefined ? { id: a.id } : null))
        else if (next === "web")
            showWeb(a.url !== undefined ? String(a.url) : "")
        else
            page = next
    }

    function showProduct(p) {
        if (page !== "detail" && page !== "web")
            backPage = page
        product = p
        page = "detail"
    }
    function showWeb(url) {
        if (page !== "detail" && page !== "web")
            backPage = page
        webUrl = url
        page = "web"
    }
    function pageUrl(name) {
        if (name === "help")
            return h5Url + "/product/help"
        if (name === "guide")
            return h5Url + "/product/usageguide"
        return webUrl
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ProductNavBar {
            Layout.fillWidth: true
            page: window.page
            canGoBack: window.page === "detail" || window.page === "web"
            onPageChosen: (name) => window.page = name
            onBackAsked: window.page = window.backPage
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Kept once made, so a search is still there after a detail.
            Loader {
                objectName: "productBrowseLoader"
                anchors.fill: parent
                active: window.browseWanted
                visible: window.page === "home"
                sourceComponent: ProductBrowsePage {
                    onProductChosen: (p) => window.showProduct(p)
                }
            }
            Loader {
                objectName: "productPageLoader"
                anchors.fill: parent
                active: window.page !== "home"
                sourceComponent: window.page === "detail" ? detailPage
                               : window.page === "mine" ? minePage : webPage
            }
        }
    }

    Component {
        id: detailPage
        ProductDetailPage {
            product: window.product
            onPageAsked: (url) => window.showWeb(url)
            productPageBase: window.h5Url.length > 0 ? window.h5Url + "/product/detail?id=" : ""
        }
    }
    Component {
        id: minePage
        ProductUploadPage {}
    }
    Component {
        id: webPage
        ProductWebPage {
            url: window.pageUrl(window.page)
        }
    }
}
