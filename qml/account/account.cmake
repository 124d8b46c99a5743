# The account windows: sign-in, the security check, phone binding and the
# profile, with the pieces they share.
qt_add_resources(orvina_app "orvina_qml_account"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES
    ${PROJECT_SOURCE_DIR}/qml/account/qmldir
    ${PROJECT_SOURCE_DIR}/qml/account/Account.js
    ${PROJECT_SOURCE_DIR}/qml/account/AccountButton.qml
    ${PROJECT_SOURCE_DIR}/qml/account/AccountField.qml
    ${PROJECT_SOURCE_DIR}/qml/account/AccountWindows.qml
    ${PROJECT_SOURCE_DIR}/qml/account/AvatarImage.qml
    ${PROJECT_SOURCE_DIR}/qml/account/CodeButton.qml
    ${PROJECT_SOURCE_DIR}/qml/account/FormMessage.qml
    ${PROJECT_SOURCE_DIR}/qml/account/ProfileWindow.qml
    ${PROJECT_SOURCE_DIR}/qml/account/ZoneBox.qml
    ${PROJECT_SOURCE_DIR}/qml/window/CaptchaWindow.qml
    ${PROJECT_SOURCE_DIR}/qml/window/LoginWindow.qml
    ${PROJECT_SOURCE_DIR}/qml/window/WeChatLoginWindow.qml
)
