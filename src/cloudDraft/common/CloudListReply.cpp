#include "cloudDraft/common/CloudListReply.h"

#include <QJsonArray>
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

// The shape of a successful list answer, checked before anything of it is
// used: data an object, its info with whole versions, both lists of
// entries that each name a server id and a local id.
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
                              "draftList");
}


} // namespace orv::app
