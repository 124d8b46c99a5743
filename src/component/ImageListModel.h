#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace orv::app {

// Picture ids for a list screen, under the role "imageId".
class ImageListModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int ImageIdRole = Qt::UserRole + 1;

    explicit ImageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList ids() const { return imageIds; }
    // Replaces every id at once.
    Q_INVOKABLE void setImageIds(const QStringList& ids);

private:
    QStringList imageIds;
};

} // namespace orv::app
