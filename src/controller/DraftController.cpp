#include "controller/DraftController.h"

#include "component/DraftModel.h"
#include "manager/DraftStoreManager.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

DraftController::DraftController(QObject* parent) : BaseController(parent) {}

DraftController::~DraftController()
{
    exportFuture.waitForFinished();
}

void DraftController::exportDraft(const QList<orv::app::DraftModel*>& draftList, const QString& path)
{
    exportFuture.waitForFinished();
    QList<OrvDraft*> drafts;
    for (orv::app::DraftModel* model : draftList) {
        OrvDraft* draft = model ? model->getInternalDraft() : nullptr;
        if (!draft) {
            emit exportDraftCompleted(false);
            return;
        }
        drafts << draft;
    }
    QPointer<DraftController> weak(this);
    Exporter exporter = m_exporter;
    if (!exporter) {
        // The draft manager is made on the GUI thread, here, not in the job.
        orv::app::DraftManager* manager = orv::app::DraftManager::instance();
        exporter = [manager](const QList<OrvDraft*>& list, const QString& target) {
            return manager->exportEngineDrafts(list, target);
        };
    }
    exportFuture = QtConcurrent::run([weak, drafts, path, exporter] {
        if (!weak)
            return;
        const bool ok = exporter(drafts, path);
        if (DraftController* self = weak.data())
            emit self->exportDraftCompleted(ok);
    });
}
