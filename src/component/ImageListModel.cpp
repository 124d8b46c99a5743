#include "component/ImageListModel.h"

namespace orv::app {

ImageListModel::ImageListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ImageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(imageIds.size());
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const
{
    if (role != ImageIdRole || !index.isValid() || index.row() >= imageIds.size())
        return {};
    return imageIds.at(index.row());
}

QHash<int, QByteArray> ImageListModel::roleNames() const
{
    return {{ImageIdRole, QByteArrayLiteral("imageId")}};
}

void ImageListModel::setImageIds(const QStringList& ids)
{
    beginResetModel();
    imageIds = ids;
    endResetModel();
}

} // namespace orv::app
