#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace orv::test {

// The list answer of a cloud of that many drafts, all at the top level,
// each titled "v<version> draft <n>" so that a new version renames them
// all; ids start at firstId, local ids are idPrefix and the number.
inline QJsonObject largeDraftListAnswer(int userId, int drafts, int version, int firstId, const QString& idPrefix)
{
    QJsonArray list;
    for (int i = 0; i < drafts; ++i)
        list.append(QJsonObject{{QStringLiteral("id"), firstId + i},
                                {QStringLiteral("draftId"), firstId + i},
                                {QStringLiteral("localDraftId"), idPrefix + QString::number(i)},
                                {QStringLiteral("draftName"), QStringLiteral("v%1 draft %2").arg(version).arg(i)},
                                {QStringLiteral("version"), version},
                                {QStringLiteral("parentId"), 0},
                                {QStringLiteral("width"), 2048},
                                {QStringLiteral("height"), 1536},
                                {QStringLiteral("fileSize"), 123456},
                                {QStringLiteral("fileCount"), 6},
                                {QStringLiteral("updateTime"), 1700000000000LL + i}});
    const QJsonObject info{{QStringLiteral("userId"), userId},
                           {QStringLiteral("folderVersion"), 1},
                           {QStringLiteral("draftListVersion"), version},
                           {QStringLiteral("maxSize"), 1073741824.0},
                           {QStringLiteral("freeSize"), 1073741824.0}};
    return QJsonObject{{QStringLiteral("status"), 1},
                       {QStringLiteral("msg"), QString()},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("info"), info},
                                                            {QStringLiteral("folders"), QJsonArray{}},
                                                            {QStringLiteral("draftList"), list}}}};
}

} // namespace orv::test
