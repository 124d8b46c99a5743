#pragma once

#include <QList>
#include <QObject>

namespace orv::app {

// What the server answers to folder creation: the new folder version and
// the server ids of the created folders, in request order.
class CloudDraftFolderContent : public QObject {
    Q_OBJECT

public:
    explicit CloudDraftFolderContent(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    int version = 0;
    QList<int> ids;
};

} // namespace orv::app
