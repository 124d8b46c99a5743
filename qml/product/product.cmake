# The market window's pages, the cloud desk window, and what they share.
qt_add_resources(orvina_app "orvina_qml_product"
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/qml
  FILES
    ${PROJECT_SOURCE_DIR}/qml/product/ServerCall.qml
    ${PROJECT_SOURCE_DIR}/qml/product/ProductBrowsePage.qml
    ${PROJECT_SOURCE_DIR}/qml/product/ProductCard.qml
    ${PROJECT_SOURCE_DIR}/qml/product/ProductDetailPage.qml
    ${PROJECT_SOURCE_DIR}/qml/product/ProductNavBar.qml
    ${PROJECT_SOURCE_DIR}/qml/product/ProductRecords.js
    ${PROJECT_SOURCE_DIR}/qml/product/ProductUploadPage.qml
    ${PROJECT_SOURCE_DIR}/qml/product/ProductWebPage.qml
    ${PROJECT_SOURCE_DIR}/qml/product/ProductWebView.qml
    ${PROJECT_SOURCE_DIR}/qml/product/PublishPanel.qml
    ${PROJECT_SOURCE_DIR}/qml/product/PublishLookup.qml
    ${PROJECT_SOURCE_DIR}/qml/product/ChooserPopup.qml
    ${PROJECT_SOURCE_DIR}/qml/product/UploadSources.js
    ${PROJECT_SOURCE_DIR}/qml/product/PageTemplates.qml
    ${PROJECT_SOURCE_DIR}/qml/product/PageBrushes.qml
    ${PROJECT_SOURCE_DIR}/qml/product/PageUploads.qml
    ${PROJECT_SOURCE_DIR}/qml/desk/CloudDeskWindow.qml
    ${PROJECT_SOURCE_DIR}/qml/desk/DeskFileGrid.qml
    ${PROJECT_SOURCE_DIR}/qml/desk/DeskFolderList.qml
    ${PROJECT_SOURCE_DIR}/qml/desk/DeskOpener.qml
    ${PROJECT_SOURCE_DIR}/qml/desk/DeskTopBar.qml
    ${PROJECT_SOURCE_DIR}/qml/desk/DeskUploads.qml
    ${PROJECT_SOURCE_DIR}/qml/icons/cloud.svg
    ${PROJECT_SOURCE_DIR}/qml/icons/market.svg
    ${PROJECT_SOURCE_DIR}/qml/icons/upload.svg
)
