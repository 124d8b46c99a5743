#pragma once

#include "cloudDraft/model/OssTaskModel.h"

#include <QObject>
#include <QString>

namespace orv::app {

// The outcome of one object store download, as signals.
class OssCallback : public QObject {
    Q_OBJECT
public:
    explicit OssCallback(QObject* parent = nullptr) : QObject(parent) {}

signals:
    void onStart(orv::app::OssTaskModel* taskModel);
    void onSuccess(const QString& downloadToFilePath, qint64 fileLength);
    void onFailure(const QString& downloadToFilePath, const QString& errorMsg);
};

} // namespace orv::app
