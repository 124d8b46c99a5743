#pragma once

#include "cloudDraft/dao/CloudDraftDbManager.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orv::app::dao {

// The rows of an executed query as plain values, which any thread may
// read; the query is finished afterwards.
inline QList<QSqlRecord> takeRows(QSqlQuery& query, int limit = -1)
{
    QList<QSqlRecord> rows;
    while ((limit < 0 || rows.size() < limit) && query.next())
        rows.append(query.record());
    query.finish();
    return rows;
}

inline QString placeholders(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QLatin1Char(','));
}

// Deletes the rows whose column holds one of the values, one bound
// placeholder per value, in slices small enough for SQLite's limit on
// parameters and all in one transaction. False on an empty list.
inline bool deleteWhereIn(const QString& table, const QString& column, const QVariantList& values)
{
    if (values.isEmpty())
        return false;
    QSqlDatabase db = CloudDraftDbManager::instance()->database();
    if (!db.isValid() || !db.isOpen())
        return false;
    constexpr qsizetype kSlice = 500;
    const bool single = values.size() <= kSlice;
    // One turn for all slices; a single slice writes outside a transaction.
    const CloudDraftDbManager::WriteTurn turn;
    if (!turn)
        return false;
    if (!single && !CloudDraftDbManager::beginWrite(db))
        return false;
    QSqlQuery query(db);
    for (qsizetype start = 0; start < values.size(); start += kSlice) {
        const QVariantList slice = values.mid(start, kSlice);
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(table, column, placeholders(slice.size())));
        for (const QVariant& value : slice)
            query.addBindValue(value);
        if (!query.exec()) {
            query.finish();
            if (!single)
                CloudDraftDbManager::rollback(db);
            return false;
        }
        query.finish();
    }
    if (!single && !CloudDraftDbManager::commit(db)) {
        CloudDraftDbManager::rollback(db);
        return false;
    }
    return true;
}

// A text as it is, or "" for a null text, for columns that keep no NULL.
inline QString orEmpty(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace orv::app::dao
