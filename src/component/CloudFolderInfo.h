#pragma once

#include "component/CloudFileInfo.h"

#include <QList>
#include <QObject>
#include <QString>

namespace orv::app {

// A folder of the user's material cloud desk with the page of files loaded so
// far. A plain record; the files are plain links to records their creator
// owns, and replacing the list deletes none of them.
class CloudFolderInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int id READ getId WRITE setId)
    Q_PROPERTY(QString name READ getName WRITE setName)
    Q_PROPERTY(int userId READ getUserId WRITE setUserId)
    Q_PROPERTY(QString createTime READ getCreateTime WRITE setCreateTime)
    Q_PROPERTY(qint32 fileSize READ getFileSize WRITE setFileSize)
    Q_PROPERTY(int fileCount READ getFileCount WRITE setFileCount)
    Q_PROPERTY(int cate READ getCate WRITE setCate)
    Q_PROPERTY(int status READ getStatus WRITE setStatus)
    Q_PROPERTY(int orderSeq READ getOrderSeq WRITE setOrderSeq)
    Q_PROPERTY(QList<CloudFileInfo*> files READ getFiles WRITE setFiles)
    Q_PROPERTY(bool hasMore READ isHasMore WRITE setHasMore)
    Q_PROPERTY(bool expand READ isExpand WRITE setExpand)
    Q_PROPERTY(int pageNo READ getPageNo WRITE setPageNo)
    Q_PROPERTY(int isLoading READ isLoading WRITE setIsLoading)
    Q_PROPERTY(bool select READ isSelect WRITE setSelect)
    Q_PROPERTY(int dataChanged READ getDataChanged WRITE setDataChanged)

public:
    explicit CloudFolderInfo(QObject* parent = nullptr) : QObject(parent) {}

public slots:
    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    QString getName() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    int getUserId() const { return m_userId; }
    void setUserId(int userId) { m_userId = userId; }
    QString getCreateTime() const { return m_createTime; }
    void setCreateTime(const QString& createTime) { m_createTime = createTime; }
    qint32 getFileSize() const { return m_fileSize; }
    void setFileSize(qint32 fileSize) { m_fileSize = fileSize; }
    int getFileCount() const { return m_fileCount; }
    void setFileCount(int fileCount) { m_fileCount = fileCount; }
    int getCate() const { return m_cate; }
    void setCate(int cate) { m_cate = cate; }
    int getStatus() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    int getOrderSeq() const { return m_orderSeq; }
    void setOrderSeq(int orderSeq) { m_orderSeq = orderSeq; }
    QList<CloudFileInfo*> getFiles() const { return m_files; }
    void setFiles(const QList<CloudFileInfo*>& files) { m_files = files; }
    bool isHasMore() const { return m_hasMore; }
    void setHasMore(bool hasMore) { m_hasMore = hasMore; }
    bool isExpand() const { return m_expand; }
    void setExpand(bool expand) { m_expand = expand; }
    int getPageNo() const { return m_pageNo; }
    void setPageNo(int pageNo) { m_pageNo = pageNo; }
    int isLoading() const { return m_isLoading; }
    void setIsLoading(int isLoading) { m_isLoading = isLoading; }
    bool isSelect() const { return m_select; }
    void setSelect(bool select) { m_select = select; }
    int getDataChanged() const { return m_dataChanged; }
    void setDataChanged(int dataChanged) { m_dataChanged = dataChanged; }

private:
    int m_id = 0;
    QString m_name;
    int m_userId = 0;
    QString m_createTime;
    qint32 m_fileSize = 0;
    int m_fileCount = 0;
    int m_cate = 0;
    int m_status = 0;
    int m_orderSeq = 0;
    QList<CloudFileInfo*> m_files;
    bool m_hasMore = false;
    bool m_expand = false;
    int m_pageNo = 0;
    int m_isLoading = 0;
    bool m_select = false;
    int m_dataChanged = 0;
};

} // namespace orv::app
