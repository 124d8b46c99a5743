#pragma once

#include "component/Network.h"
#include "component/DraftModel.h"
#include "controller/BaseController.h"

#include <QFuture>
#include <QString>


// A published work for the administrators' replay tool: its details, and
// the unpacking of its downloaded draft archive into the data root.
class WorkController : public BaseController {
    Q_OBJECT

public:
    explicit WorkController(QObject* parent = nullptr);
    // Waits for the running unzip job.
    ~WorkController() override;

    Q_INVOKABLE void detail2Admin(const QString& workId, NetworkCallable* callable = nullptr);
    Q_INVOKABLE QString getWorkCachePath();
    Q_INVOKABLE bool existWork(const QString& workId);
    Q_INVOKABLE void startWork(const QString& zipPath, const QString& workId);
    Q_INVOKABLE orv::app::DraftModel* toDraftModel(const QString& workId, int picPaintVer, const QString& picDevice);

    // A work id names one folder of the cache: no separators, not "." or "..".
    static bool isSafeWorkId(const QString& workId);

    void waitForJob() { workFuture.waitForFinished(); }

signals:
    void zipStart();
    void importStart();
    void workEnd();
    // The archive was not unpacked; workEnd follows.
    void workError(QString message);

private:
    QFuture<void> workFuture;
};
