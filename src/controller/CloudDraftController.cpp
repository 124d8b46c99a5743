#include "controller/CloudDraftController.h"

#include "component/Network.h"

CloudDraftController::CloudDraftController(QObject* parent) : BaseController(parent) {}

CloudDraftController* CloudDraftController::instance()
{
    static CloudDraftController* controller = new CloudDraftController();
    return controller;
}

void CloudDraftController::info(int, int, NetworkCallable*) {}
void CloudDraftController::addFolder(int, qint64, const QList<orv::app::RequestBodyCreateFolder*>&, NetworkCallable*) {}
void CloudDraftController::delDraftV2(int, int, const QList<qint64>&, NetworkCallable*) {}
void CloudDraftController::delFolder(int, int, const QList<qint64>&, NetworkCallable*) {}
void CloudDraftController::getDraftFiles(int, const QList<qint64>&, NetworkCallable*) {}
void CloudDraftController::getCloudDraftStorage(int, NetworkCallable*) {}
void CloudDraftController::moveFolderAndDraft(int, const QList<qint64>&, const QList<qint64>&, qint64, int, int,
                                              NetworkCallable*)
{
}
void CloudDraftController::renameFolder(int, const QString&, const QString&, const QString&, NetworkCallable*) {}
void CloudDraftController::syncDraftV2(int, orv::app::RemoteCloudDraftWithFile*, NetworkCallable*) {}

CloudDraftReply cloudDraftRequestAndWait(const std::function<void(NetworkCallable*)>&, int)
{
    CloudDraftReply reply;
    reply.errorText = QStringLiteral("not available");
    return reply;
}
