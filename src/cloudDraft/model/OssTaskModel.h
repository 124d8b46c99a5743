#pragma once

#include <QObject>
#include <QString>

#include <atomic>

namespace orv::app {

// One object store transfer: what it moves and where, and whether the file
// task manager has abandoned it. The transfer's thread reads `canceled`
// while the manager sets it from another.
class OssTaskModel : public QObject {
    Q_OBJECT
public:
    explicit OssTaskModel(QObject* parent = nullptr) : QObject(parent) {}
    OssTaskModel(const QString& objectKey, const QString& localPath, QObject* parent = nullptr)
        : QObject(parent), m_objectKey(objectKey), m_localPath(localPath)
    {
    }

    QString getObjectKey() const { return m_objectKey; }
    void setObjectKey(const QString& objectKey) { m_objectKey = objectKey; }
    QString getLocalPath() const { return m_localPath; }
    void setLocalPath(const QString& localPath) { m_localPath = localPath; }
    bool isCanceled() const { return m_canceled.load(); }
    void setCanceled(bool canceled) { m_canceled.store(canceled); }

private:
    QString m_objectKey;
    QString m_localPath;
    std::atomic_bool m_canceled{false};
};

} // namespace orv::app
