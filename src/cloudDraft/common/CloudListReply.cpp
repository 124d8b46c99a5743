#include "cloudDraft/common/CloudListReply.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

namespace orv::app {

namespace {

qint64 cloudInt64(const QJsonValue& value)
{
    if (value.isDouble())
        return qint64(value.toDouble());
    bool ok = false;
    const qint64 parsed = value.toString().toLongLong(&ok);
    return value.isString() && ok ? parsed : 0;
}

// A whole number that is really there: a number or a decimal text.
bool cloudWhole(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble() == double(qint64(value.toDouble()));
    bool ok = false;
    value.toString().toLongLong(&ok);
    return value.isString() && ok;
}

// A local id names one folder: not empty, no separator, not "." or "..".
bool cloudLocalId(const QJsonValue& value)
{
    if (!value.isString())
        return false;
    const QString id = value.toString();
    return !id.isEmpty() && id != QStringLiteral(".") && id != QStringLiteral("..")
           && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) && !id.contains(QChar(0));
}

// Whether a list entry is one the records can take: an object with a server
// id above 0 and a local id of its own, both once in the list.
bool cloudEntriesFit(const QJsonValue& list, const QString& localKey, QString* why, const char* name)
{
    if (!list.isArray()) {
        *why = QStringLiteral("\"%1\" is not a list").arg(QLatin1String(name));
        return false;
    }
    QSet<qint64> ids;
    QSet<QString> localIds;
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject o = value.toObject();
        if (!value.isObject() || !cloudWhole(o.value(QStringLiteral("id"))) || cloudInt64(o.value(QStringLiteral("id"))) <= 0
            || !cloudLocalId(o.value(localKey))) {
            *why = QStringLiteral("an entry of \"%1\" has no server id or no local id").arg(QLatin1String(name));
            return false;
        }
        const qint64 id = cloudInt64(o.value(QStringLiteral("id")));
        const QString localId = o.value(localKey).toString();
        if (ids.contains(id) || localIds.contains(localId)) {
            *why = QStringLiteral("\"%1\" names one entry twice").arg(QLatin1String(name));
            return false;
        }
        ids.insert(id);
        localIds.insert(localId);
    }
    return true;
}

// Whether following the parents from some key comes back to it: a folder
// that is its own parent, or a cycle of them. A parent the list does not
// name ends the walk.
template <class K>
bool cloudParentsLoop(const QHash<K, K>& parentOf)
{
    // 1: on the walk now, 2: known to end.
    QHash<K, int> state;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        QList<K> walk;
        K at = it.key();
        while (parentOf.contains(at) && !state.contains(at)) {
            state.insert(at, 1);
            walk.append(at);
            at = parentOf.value(at);
        }
        if (state.value(at) == 1)
            return true;
        for (const K& key : std::as_const(walk))
            state.insert(key, 2);
    }
    return false;
}

// No folder of the list sits in a cycle of parents, by server ids or by
// local ids.
bool cloudFoldersPlaced(const QJsonArray& folders, QString* why)
{
    QHash<qint64, qint64> byServer;
    QHash<QString, QString> byLocal;
    for (const QJsonValue& value : folders) {
        const QJsonObject o = value.toObject();
        const qint64 parent = cloudInt64(o.value(QStringLiteral("parentId")));
        if (parent > 0)
            byServer.insert(cloudInt64(o.value(QStringLiteral("id"))), parent);
        const QString localParent = o.value(QStringLiteral("localParentFolderId")).toString();
        if (!localParent.isEmpty())
            byLocal.insert(o.value(QStringLiteral("localFolderId")).toString(), localParent);
    }
    if (cloudParentsLoop(byServer) || cloudParentsLoop(byLocal)) {
        *why = QStringLiteral("a folder of \"folders\" is its own parent or sits in a cycle of parents");
        return false;
    }
    return true;
}

// The shape of a successful list answer, checked before anything of it is
// used: data an object, its info with whole versions, both lists of
// entries that each name a server id and a local id, and folders that
// lead up to the top.
} // namespace

bool cloudListReplyFits(const QJsonObject& reply, QString* why)
{
    const QJsonValue dataValue = reply.value(QStringLiteral("data"));
    if (!dataValue.isObject()) {
        *why = QStringLiteral("\"data\" is not an object");
        return false;
    }
    const QJsonObject data = dataValue.toObject();
    const QJsonValue infoValue = data.value(QStringLiteral("info"));
    if (!infoValue.isObject()) {
        *why = QStringLiteral("\"info\" is not an object");
        return false;
    }
    const QJsonObject info = infoValue.toObject();
    for (const char* key : {"folderVersion", "draftListVersion"}) {
        const QJsonValue v = info.value(QLatin1String(key));
        if (!cloudWhole(v) || cloudInt64(v) < 0) {
            *why = QStringLiteral("\"%1\" is not a version").arg(QLatin1String(key));
            return false;
        }
    }
    for (const char* key : {"maxSize", "freeSize"}) {
        const QJsonValue v = data.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull() && (!cloudWhole(v) || cloudInt64(v) < 0)) {
            *why = QStringLiteral("\"%1\" is not a size").arg(QLatin1String(key));
            return false;
        }
    }
    return cloudEntriesFit(data.value(QStringLiteral("folders")), QStringLiteral("localFolderId"), why, "folders")
           && cloudEntriesFit(data.value(QStringLiteral("draftList")), QStringLiteral("localDraftId"), why,
                              "draftList")
           && cloudFoldersPlaced(data.value(QStringLiteral("folders")).toArray(), why);
}


} // namespace orv::app
