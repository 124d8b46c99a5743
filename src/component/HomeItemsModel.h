#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariantList>

#include <memory>

namespace orv::app {

// The covers of the home's chosen folder (or of the recycle bin): its local
// drafts, then the drafts only in the signed-in user's cloud. A load reads
// plain values on the GUI thread, sorts them on a worker and hands the rows
// over; the object a cover shows is only made when the view asks for that
// row, so a cloud of tens of thousands of drafts costs the GUI thread
// nothing per draft it does not show. A load that keeps the order of the
// rows shown (a refresh, a few drafts added or gone) hands them over as
// those changes, so the covers on screen stay where they are and are not
// made again; only a new order resets the rows.
class HomeItemsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ItemRole = Qt::UserRole + 1 };
    // The orders of the home's sort choice.
    enum Sort { NewestFirst = 0, ByName = 1 };

    explicit HomeItemsModel(QObject* parent = nullptr);
    ~HomeItemsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    // Reads the folder's items again (the recycle bin's with recycleBin);
    // loaded follows once the rows are in. A later load wins.
    Q_INVOKABLE void load(const QString& folderId, bool recycleBin, int sortMode);
    // The object of a row: a local draft or folder, or the list entry of a
    // draft only in the cloud. Null outside the rows.
    Q_INVOKABLE QObject* get(int row) const;
    Q_INVOKABLE QStringList ids() const;
    Q_INVOKABLE bool contains(const QString& id) const;
    // The objects of the ids that are rows, in row order.
    Q_INVOKABLE QVariantList itemsOf(const QStringList& ids) const;
    // Waits for the worker (tests and the end of the program).
    void waitForLoad();

    struct Row {
        QString id;
        QString name;
        qint64 when = 0;
        bool folder = false;
        bool cloudOnly = false;
        // Local rows only; a cloud row's entry is made when it is shown.
        QPointer<QObject> object;
    };
    // The order the home shows: folders first, then by the sort choice,
    // drafts of one moment by name.
    static void sortRows(QList<Row>& rows, int sortMode);

    // How the rows shown become the new ones: ranges of rows to remove
    // (indices of the rows shown, last range first) and then to insert
    // (indices of the new rows, first range first), or a reset when the
    // order changed or the changes are too scattered to be worth it.
    struct Changes {
        bool reset = true;
        QList<QPair<int, int>> removed;
        QList<QPair<int, int>> inserted;
    };
    static Changes changesBetween(const QList<Row>& before, const QList<Row>& after,
                                  const QHash<QString, int>& afterIndex);

signals:
    void countChanged();
    void loaded();

private:
    void startLoad();
    void take(quint64 ticket, QList<Row> rows, QHash<QString, int> index, Changes changes);

    QList<Row> m_rows;
    QHash<QString, int> m_index;
    quint64 m_ticket = 0;
    struct Asked {
        QString folderId;
        bool recycleBin = false;
        int sortMode = NewestFirst;
    };
    Asked m_asked;
    bool m_loadQueued = false;
    QThreadPool m_pool;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace orv::app
