import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvKit

// At start, after crashes of the last run: three in an hour send the person
// to customer service, a graphics driver's crash to a newer driver. The
// prompt counts as seen once shown, so its records are cleared then; only
// its buttons close it.
HomePopup {
    id: prompt

    // The answers of SettingsHelper.crashPromptType().
    readonly property int noPrompt: 0
    readonly property int graphicsDriverPrompt: 1
    readonly property int customerServicePrompt: 2

    property int kind: noPrompt
    // The publisher's service contacts. None is known to this build: a dash
    // stands for each rather than a made-up number a person would call.
    property string weChatId: "—"
    property string qqNumber: "—"

    objectName: "crashHelpPrompt"
    width: Math.min(parent ? parent.width - KitTheme.unit * 16 : 480, KitTheme.unit * 120)
    closePolicy: Popup.NoAutoClose
    title: kind === customerServicePrompt ? qsTr("需要帮助？") : qsTr("提示")

    readonly property string contact: qsTr("官方客服微信：%1\n官方客服 QQ：%2").arg(weChatId).arg(qqNumber)

    // Asks which prompt the last run's crashes call for and shows it.
    function askAndShow() {
        if (typeof SettingsHelper === "undefined" || SettingsHelper === null
                || typeof SettingsHelper.crashPromptType !== "function")
            return
        const asked = Number(SettingsHelper.crashPromptType())
        if (asked !== graphicsDriverPrompt && asked !== customerServicePrompt)
            return
        kind = asked
        open()
        SettingsHelper.acknowledgeCrashPrompt(asked)
    }

    KitText {
        objectName: "crashHelpText"
        Layout.fillWidth: true
        Layout.preferredWidth: prompt.availableWidth
        text: prompt.kind === prompt.customerServicePrompt
            ? qsTr("检测到软件在短时间内多次异常退出。请联系官方客服，我们将协助您进一步排查。\n\n官方客服微信：%1\n官方客服 QQ：%2")
                .arg(prompt.weChatId).arg(prompt.qqNumber)
            : qsTr("检测到软件上次可能因显卡驱动异常退出，建议升级显卡驱动后重试。")
    }

    // Copies through a text field's own clipboard support.
    TextEdit {
        id: clipboardText
        visible: false
    }

    buttons: [
        KitButton {
            objectName: "crashHelpLater"
            text: prompt.kind === prompt.customerServicePrompt ? qsTr("稍后联系") : qsTr("稍后处理")
            onClicked: prompt.close()
        },
        KitButton {
            objectName: "crashHelpAction"
            highlighted: true
            text: prompt.kind === prompt.customerServicePrompt ? qsTr("复制客服联系方式") : qsTr("查看如何升级驱动")
            onClicked: {
                if (prompt.kind === prompt.customerServicePrompt) {
                    clipboardText.text = prompt.contact
                    clipboardText.selectAll()
                    clipboardText.copy()
                } else {
                    FluRouter.navigate("/product/help")
                }
                prompt.close()
            }
        }
    ]
}
