#pragma once

#include "component/CloudFileProduct.h"

#include <QObject>
#include <QString>

namespace orv::app {

// One file of the user's material cloud desk. A plain record: setters store
// their argument as it is and signal nothing; the product is a plain link to
// a record its creator owns.
class CloudFileInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int id READ getId WRITE setId)
    Q_PROPERTY(int folderId READ getFolderId WRITE setFolderId)
    Q_PROPERTY(QString fileName READ getFileName WRITE setFileName)
    Q_PROPERTY(int fileId READ getFileId WRITE setFileId)
    Q_PROPERTY(qint32 fileSize READ getFileSize WRITE setFileSize)
    Q_PROPERTY(int cate READ getCate WRITE setCate)
    Q_PROPERTY(int userId READ getUserId WRITE setUserId)
    Q_PROPERTY(int status READ getStatus WRITE setStatus)
    Q_PROPERTY(QString extParam READ getExtParam WRITE setExtParam)
    Q_PROPERTY(QString createTime READ getCreateTime WRITE setCreateTime)
    Q_PROPERTY(int orderSeq READ getOrderSeq WRITE setOrderSeq)
    Q_PROPERTY(int source READ getSource WRITE setSource)
    Q_PROPERTY(int refCount READ getRefCount WRITE setRefCount)
    Q_PROPERTY(QString fileUrl READ getFileUrl WRITE setFileUrl)
    Q_PROPERTY(QString md5 READ getMd5 WRITE setMd5)
    Q_PROPERTY(QString coverUrl READ getCoverUrl WRITE setCoverUrl)
    Q_PROPERTY(int coverWidth READ getCoverWidth WRITE setCoverWidth)
    Q_PROPERTY(int coverHeight READ getCoverHeight WRITE setCoverHeight)
    Q_PROPERTY(bool select READ isSelected WRITE setSelect)
    Q_PROPERTY(CloudFileProduct* product READ getProduct WRITE setProduct)

public:
    explicit CloudFileInfo(QObject* parent = nullptr) : QObject(parent) {}

public slots:
    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    int getFolderId() const { return m_folderId; }
    void setFolderId(int folderId) { m_folderId = folderId; }
    QString getFileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    int getFileId() const { return m_fileId; }
    void setFileId(int fileId) { m_fileId = fileId; }
    qint32 getFileSize() const { return m_fileSize; }
    void setFileSize(qint32 fileSize) { m_fileSize = fileSize; }
    int getCate() const { return m_cate; }
    void setCate(int cate) { m_cate = cate; }
    int getUserId() const { return m_userId; }
    void setUserId(int userId) { m_userId = userId; }
    int getStatus() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    QString getExtParam() const { return m_extParam; }
    void setExtParam(const QString& extParam) { m_extParam = extParam; }
    QString getCreateTime() const { return m_createTime; }
    void setCreateTime(const QString& createTime) { m_createTime = createTime; }
    int getOrderSeq() const { return m_orderSeq; }
    void setOrderSeq(int orderSeq) { m_orderSeq = orderSeq; }
    int getSource() const { return m_source; }
    void setSource(int source) { m_source = source; }
    int getRefCount() const { return m_refCount; }
    void setRefCount(int refCount) { m_refCount = refCount; }
    QString getFileUrl() const { return m_fileUrl; }
    void setFileUrl(const QString& fileUrl) { m_fileUrl = fileUrl; }
    QString getMd5() const { return m_md5; }
    void setMd5(const QString& md5) { m_md5 = md5; }
    QString getCoverUrl() const { return m_coverUrl; }
    void setCoverUrl(const QString& coverUrl) { m_coverUrl = coverUrl; }
    int getCoverWidth() const { return m_coverWidth; }
    void setCoverWidth(int coverWidth) { m_coverWidth = coverWidth; }
    int getCoverHeight() const { return m_coverHeight; }
    void setCoverHeight(int coverHeight) { m_coverHeight = coverHeight; }
    bool isSelected() const { return m_select; }
    void setSelect(bool select) { m_select = select; }
    CloudFileProduct* getProduct() const { return m_product; }
    void setProduct(CloudFileProduct* product) { m_product = product; }

private:
    int m_id = 0;
    int m_folderId = 0;
    QString m_fileName;
    int m_fileId = 0;
    qint32 m_fileSize = 0;
    int m_cate = 0;
    int m_userId = 0;
    int m_status = 0;
    QString m_extParam;
    QString m_createTime;
    int m_orderSeq = 0;
    int m_source = 0;
    int m_refCount = 0;
    QString m_fileUrl;
    QString m_md5;
    QString m_coverUrl;
    int m_coverWidth = 0;
    int m_coverHeight = 0;
    bool m_select = false;
    CloudFileProduct* m_product = nullptr;
};

} // namespace orv::app
