#pragma once

// The cloud draft store of the loopback API server (routes_draft.py) from a
// test: read a user's folders and drafts, reset them, set the storage
// limits, make changes as another device would, and let calls be carried
// out but answered badly. The module comment of routes_draft.py has the
// details of every operation.

#include "ApiServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace orv::test {

class DraftServer {
public:
    explicit DraftServer(ApiServer& server) : m_server(server) {}

    // Forgets every user's store, the options and the tamperings.
    bool reset() { return op(QStringLiteral("reset")).value(QStringLiteral("ok")).toBool(); }

    // {"folderVersion", "draftListVersion", "maxSize", "freeSize", "folders",
    //  "drafts" (with "files"), "deletedFolderIds", "deletedDraftIds"}
    QJsonObject state(int userId)
    {
        return op(QStringLiteral("state"), {{QStringLiteral("userId"), userId}}).value(QStringLiteral("state")).toObject();
    }
    QJsonArray folders(int userId) { return state(userId).value(QStringLiteral("folders")).toArray(); }
    QJsonArray drafts(int userId) { return state(userId).value(QStringLiteral("drafts")).toArray(); }
    int folderVersion(int userId) { return state(userId).value(QStringLiteral("folderVersion")).toInt(); }
    int draftListVersion(int userId) { return state(userId).value(QStringLiteral("draftListVersion")).toInt(); }

    // The live draft or folder whose local id is given; empty when none.
    QJsonObject draftByLocalId(int userId, const QString& localDraftId)
    {
        return findBy(drafts(userId), QStringLiteral("localDraftId"), localDraftId);
    }
    QJsonObject folderByLocalId(int userId, const QString& localFolderId)
    {
        return findBy(folders(userId), QStringLiteral("localFolderId"), localFolderId);
    }

    // maxSize < 0 leaves it; freeSize < 0 lets it be computed from the drafts.
    bool setStorage(int userId, qint64 maxSize, qint64 freeSize = -1)
    {
        QJsonObject body{{QStringLiteral("userId"), userId}};
        if (maxSize >= 0)
            body.insert(QStringLiteral("maxSize"), double(maxSize));
        body.insert(QStringLiteral("freeSize"), freeSize >= 0 ? QJsonValue(double(freeSize)) : QJsonValue(QJsonValue::Null));
        return op(QStringLiteral("storage"), body).value(QStringLiteral("ok")).toBool();
    }

    // Folder ids and the syncDraftV2 id answered as decimal text.
    bool setTextIds(bool on)
    {
        return op(QStringLiteral("options"), {{QStringLiteral("textIds"), on}}).value(QStringLiteral("ok")).toBool();
    }

    // The next times calls of path are carried out, then answered with
    // answer ("500", "close" or "ok") after delayMs.
    bool tamper(const QString& path, const QString& answer, int times = 1, int delayMs = 0)
    {
        return op(QStringLiteral("tamper"), {{QStringLiteral("path"), path},
                                             {QStringLiteral("answer"), answer},
                                             {QStringLiteral("times"), times},
                                             {QStringLiteral("delay_ms"), delayMs}})
            .value(QStringLiteral("ok"))
            .toBool();
    }

    // The next call of path is carried out and its answer held back until
    // release() (or 60 s).
    bool holdNext(const QString& path)
    {
        return op(QStringLiteral("tamper"), {{QStringLiteral("path"), path},
                                             {QStringLiteral("answer"), QStringLiteral("ok")},
                                             {QStringLiteral("hold"), true}})
            .value(QStringLiteral("ok"))
            .toBool();
    }
    bool release() { return op(QStringLiteral("release")).value(QStringLiteral("ok")).toBool(); }

    // Another device's change: {"ok", "status", "msg", "data"}, data as the
    // call's reply. name is one of addFolder, renameFolder, move,
    // deleteFolders, deleteDrafts, syncDraft, changeDraft.
    QJsonObject otherDevice(const QString& name, int userId, QJsonObject body)
    {
        body.insert(QStringLiteral("userId"), userId);
        return op(name, body);
    }

    // Conveniences over otherDevice; each gives the reply's data.
    qint64 addFolder(int userId, const QString& name, const QString& localFolderId, qint64 parentId = 0)
    {
        const QJsonObject folder{{QStringLiteral("name"), name},
                                 {QStringLiteral("localFolderId"), localFolderId},
                                 {QStringLiteral("localParentId"), QString()},
                                 {QStringLiteral("parentId"), double(parentId)}};
        const QJsonObject reply =
            otherDevice(QStringLiteral("addFolder"), userId, {{QStringLiteral("folders"), QJsonArray{folder}}});
        return qint64(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("ids")).toArray().at(0).toDouble());
    }
    // changes: any of draftName, width, height, localSaveTime, coverUrl,
    // parentId, files [{localPath, cloudPath, fileSize}]. Bumps the version.
    QJsonObject changeDraft(int userId, qint64 draftId, QJsonObject changes = {})
    {
        changes.insert(QStringLiteral("id"), double(draftId));
        return otherDevice(QStringLiteral("changeDraft"), userId, changes).value(QStringLiteral("data")).toObject();
    }

private:
    QJsonObject op(const QString& name, QJsonObject body = {})
    {
        body.insert(QStringLiteral("op"), name);
        return m_server.control(QStringLiteral("POST"), QStringLiteral("/__control/draft"), body).toObject();
    }
    static QJsonObject findBy(const QJsonArray& list, const QString& key, const QString& value)
    {
        for (const QJsonValue& item : list)
            if (item.toObject().value(key).toString() == value)
                return item.toObject();
        return {};
    }

    ApiServer& m_server;
};

} // namespace orv::test
