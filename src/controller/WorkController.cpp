#include "controller/WorkController.h"

#include "component/DraftModel.h"
#include "helper/SettingsHelper.h"

#include <OrvEngine.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

WorkController::WorkController(QObject* parent) : BaseController(parent) {}

WorkController::~WorkController()
{
    workFuture.waitForFinished();
}

void WorkController::detail2Admin(const QString& workId, NetworkCallable* callable)
{
    NetworkParams* params = Network::instance()
                                ->postJson(BaseController::apiUrl(QStringLiteral("/api/work/detail2Admin")))
                                ->add(QStringLiteral("workId"), workId);
    BaseController::commonParams(params);
    params->go(callable);
}

QString WorkController::getWorkCachePath()
{
    const QString folder = SettingsHelper::instance()->rootDir() + QStringLiteral("/drafts");
    QDir().mkdir(folder);
    return folder;
}

bool WorkController::isSafeWorkId(const QString& workId)
{
    return !workId.isEmpty() && workId != QStringLiteral(".") && workId != QStringLiteral("..") &&
           !workId.contains(QLatin1Char('/')) && !workId.contains(QLatin1Char('\\')) &&
           !workId.contains(QLatin1Char(':')) && !workId.contains(QChar(0));
}

bool WorkController::existWork(const QString& workId)
{
    if (!isSafeWorkId(workId))
        return false;
    return QFileInfo(getWorkCachePath() + QLatin1Char('/') + workId).isDir();
}

void WorkController::startWork(const QString& zipPath, const QString& workId)
{
    workFuture.waitForFinished();
    const QString cache = getWorkCachePath();
    QPointer<WorkController> weak(this);
    workFuture = QtConcurrent::run([weak, zipPath, workId, cache] {
        WorkController* self = weak.data();
        if (!self)
            return;
        emit self->zipStart();
        if (!isSafeWorkId(workId)) {
            qWarning() << "[Work] refused work id" << workId;
            emit self->workError(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "作品编号无效")));
        } else {
            const QString target = cache + QLatin1Char('/') + workId;
            // The engine refuses archives with entries that leave the folder
            // ("../", absolute names, links) before it writes anything.
            if (OrvEngine::unzipFile(zipPath, target)) {
                QFile::remove(zipPath);
            } else {
                qWarning() << "[Work] could not unpack" << zipPath;
                // A refused archive leaves no half-made work behind for
                // existWork to find.
                QDir dir(target);
                if (dir.exists() && dir.isEmpty())
                    dir.removeRecursively();
                emit self->workError(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "作品数据解压失败")));
            }
        }
        emit self->workEnd();
    });
}

orv::app::DraftModel* WorkController::toDraftModel(const QString& workId, int picPaintVer, const QString& picDevice)
{
    Q_UNUSED(workId)
    Q_UNUSED(picPaintVer)
    Q_UNUSED(picDevice)
    return nullptr;
}
