#pragma once

#include "component/Network.h"
#include "controller/BaseController.h"

#include <QList>
#include <QString>

// The material cloud desk's server calls and its two local folders: the
// download folder, where pictures are copied for the user, and the
// temporary folder.
class MaterialCloudController : public BaseController {
    Q_OBJECT

public:
    explicit MaterialCloudController(QObject* parent = nullptr);

    Q_INVOKABLE void getFolders(int cate = 0, int onlyFolder = 0, int pageNo = 1, int pageSize = 50,
                                int rootPageSize = 50, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void getFiles(int cate = 0, int folderId = 0, int pageNo = 1, int pageSize = 50,
                              NetworkCallable* callable = nullptr);
    Q_INVOKABLE void createFolder(int cate = 0, const QString& name = QString(), NetworkCallable* callable = nullptr);
    Q_INVOKABLE void rename(int type = 0, int cate = 0, int id = 0, const QString& name = QString(),
                            NetworkCallable* callable = nullptr);
    Q_INVOKABLE void delFolderOrFile(int type = 0, int cate = 0, const QList<int>& ids = QList<int>{0},
                                     NetworkCallable* callable = nullptr);
    Q_INVOKABLE void searchFiles(int cate = 0, int source = 0, int pageNo = 1, int pageSize = 50,
                                 const QString& keyword = QString(), NetworkCallable* callable = nullptr);
    Q_INVOKABLE void getCloudInfo(int returnType = 1, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void moveFile(int cate, int folderId, int id, int prevId, int nextId,
                              NetworkCallable* callable = nullptr);
    Q_INVOKABLE void moveFolder(int cate, int folderId, int prevFolderId, int nextFolderId,
                                NetworkCallable* callable = nullptr);

    // The cloud-desk upload manager's calls.
    void hasSame(const QString& md5, qint64 fileSize, NetworkCallable* callable = nullptr);
    void uploadFile(int cate, int folderId, const QString& fileName, const QString& fileUrl, const QString& coverUrl,
                    const QString& md5, qint64 fileSize, int coverWidth, int coverHeight, const QString& extParam,
                    NetworkCallable* callable = nullptr);

    Q_INVOKABLE void downloadFile(const QString& sorcePath, const QString& destPath = QString(),
                                  NetworkCallable* callable = nullptr);

    // Empty when the folder does not exist and cannot be made.
    Q_INVOKABLE QString getDownloadPath();
    Q_INVOKABLE void setDownloadPath(const QString& path);
    Q_INVOKABLE QString getTempPath(int cate);
    // The file URL of a copy in the download folder; empty when the source
    // is missing or the copy failed.
    Q_INVOKABLE QString copyImagePath(const QString& imagePath);
    // Removes a folder inside the temporary or the download folder; any
    // other folder is refused.
    Q_INVOKABLE void delDirPath(const QString& dirPath);

private:
    // The signed-in user's id, -1 when signed out.
    static qint64 signedInUserId();
};
