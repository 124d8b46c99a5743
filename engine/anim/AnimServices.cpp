#include "AnimServices.h"

#include "AnimController.h"
#include "AnimData.pb.h"
#include "DrawInfo.h"
#include "PaintContext.h"

#include <QFile>

#include <climits>

void installAnimServices()
{
    DrawInfoServices& services = drawInfoServices();
    services.createAnimController = [](PaintContext* context, int width, int height, int frameRate,
                                       float totalTimeSec) {
        auto controller = std::make_shared<AnimController>(context);
        controller->setFrameRateAndLength(totalTimeSec, frameRate);
        controller->width = width;
        controller->height = height;
        return controller;
    };
    services.animControllerFromData = [](PaintContext* context, const AnimData& record, bool restoring) {
        std::shared_ptr<AnimController> controller = AnimController::fromAnimData(context, record);
        if (!restoring) {
            controller->layerAndRootIdMap.clear();
            controller->enablePlayInterval = false;
            controller->playIntervalStartTime = -1;
            controller->playIntervalEndTime = -1;
        }
        return controller;
    };
    services.fillAnimData = [](AnimController& controller, AnimData* record) {
        if (record)
            controller.toAnimData(*record);
    };
    services.viewHasAnimController = [](PaintContext* context) { return context && context->timeline; };
}

bool readTimelineRecord(const QString& path, AnimData* record, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!record)
        return refuse(QStringLiteral("no record to read into"));
    QFile file(path);
    if (!file.exists())
        return refuse(QStringLiteral("the file is missing"));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    if (file.size() <= 0)
        return refuse(QStringLiteral("the file is empty"));
    if (file.size() > INT_MAX)
        return refuse(QStringLiteral("the file is too large (%1 bytes)").arg(file.size()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() != file.size())
        return refuse(QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    AnimData parsed;
    if (!parsed.ParseFromArray(bytes.constData(), int(bytes.size())))
        return refuse(QStringLiteral("the record is truncated or damaged (%1 bytes)").arg(bytes.size()));
    record->Swap(&parsed);
    return true;
}
