// Linux side of the backend: the runtime renders offscreen here, so there is
// no native host window; the save dialog is Qt's.
#include "VedaDiziBackend_p.h"

#include <QApplication>
#include <QFileDialog>
#include <QWindow>

namespace orv::webview {

void* createHostWindow()
{
    return nullptr;
}

void resizeHostWindow(void*, const QSize&) {}

QString askSavePagePath(QWindow* owner)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning().noquote() << "ROvuZiv: saving a page needs a widgets application";
        return QString();
    }
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("HTML (*.html)"));
    dialog.setDefaultSuffix(QStringLiteral("html"));
    dialog.selectFile(QStringLiteral("page.html"));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (owner) {
        dialog.winId();
        if (QWindow* handle = dialog.windowHandle())
            handle->setTransientParent(owner);
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace orv::webview
