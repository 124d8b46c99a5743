// Brush usage records: one per brush and tool type, a point per scored use,
// fading with a half-life, kept to the best maxRecords and stored as JSON in
// the engine database's key-value table.
#include "BrushPreloadManager.h"

#include "BrushLog.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMsPerDay = 86400000.0;

bool isRecordedType(int brushType)
{
    return brushType >= 1 && brushType <= 5;
}

// Both a decimal string and a JSON number are accepted for the times and
// the use count.
int64_t readInt64(const QJsonValue& v)
{
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        return ok ? n : 0;
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? int64_t(d) : 0;
    }
    return 0;
}

uint64_t readUInt64(const QJsonValue& v)
{
    if (v.isString()) {
        bool ok = false;
        const qulonglong n = v.toString().toULongLong(&ok);
        return ok ? n : 0;
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) && d >= 0 && d < 1.8e19 ? uint64_t(d) : 0;
    }
    return 0;
}

int readIntegral(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    return d == std::floor(d) && std::fabs(d) < 2147483647.0 ? int(d) : 0;
}

QJsonObject toJson(const BrushUsageRecord& r)
{
    QJsonObject o;
    o.insert(QStringLiteral("brushId"), r.brushId);
    o.insert(QStringLiteral("brushType"), r.brushType);
    o.insert(QStringLiteral("score"), r.score);
    o.insert(QStringLiteral("lastScoreTime"), QString::number(r.lastScoreTime));
    o.insert(QStringLiteral("lastUsedTime"), QString::number(r.lastUsedTime));
    o.insert(QStringLiteral("useCount"), QString::number(r.useCount));
    return o;
}

} // namespace

BrushPreloadManager::BrushPreloadManager(const BrushPreloadSettings& settings)
    : maxRecords(settings.maxTotal), m_store(databaseStore()), m_links(engineLinks())
{
    for (int i = 0; i < 4; ++i) {
        halfLifeDays[i] = settings.halfLifeDays[i];
        minScoreIntervalMs[i] = settings.scoreLimits[i];
        preloadCaps[i] = settings.maxPreload[i];
    }
}

int BrushPreloadManager::groupOf(int brushType)
{
    return std::clamp(brushType, 1, 4) - 1;
}

int64_t BrushPreloadManager::now() const
{
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

QString BrushPreloadManager::makeRecordKey(const QString& brushId, int brushType)
{
    return QStringLiteral("%1:%2").arg(brushType).arg(brushId);
}

double BrushPreloadManager::decayedScore(const BrushUsageRecord& record, int64_t nowMs) const
{
    const double h = halfLifeDays[groupOf(record.brushType)];
    if (record.lastScoreTime <= 0 || nowMs <= record.lastScoreTime || !(h > 0.0))
        return record.score;
    return record.score * std::pow(0.5, double(nowMs - record.lastScoreTime) / kMsPerDay / h);
}

void BrushPreloadManager::recordBrushUse(const QString& brushId, int brushType, int64_t nowMs)
{
    if (brushId.isEmpty() || !isRecordedType(brushType))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString key = makeRecordKey(brushId, brushType);
    const bool isNew = !m_liveRecords.contains(key);
    BrushUsageRecord& r = m_liveRecords[key];
    r.brushId = brushId;
    r.brushType = brushType;
    r.lastUsedTime = nowMs;
    r.useCount += 1;
    if (r.lastScoreTime <= 0 || nowMs - r.lastScoreTime >= minScoreIntervalMs[groupOf(brushType)]) {
        r.score = decayedScore(r, nowMs) + 1.0;
        r.lastScoreTime = nowMs;
    }
    if (isNew)
        pruneRecords(m_liveRecords, nowMs);
}

void BrushPreloadManager::pruneRecords(BrushUsageRecords& records, int64_t nowMs) const
{
    if (records.size() <= maxRecords)
        return;
    struct Ranked {
        double score;
        BrushUsageRecord record;
    };
    std::vector<Ranked> list;
    list.reserve(size_t(records.size()));
    for (const BrushUsageRecord& r : std::as_const(records))
        list.push_back({decayedScore(r, nowMs), r});
    std::sort(list.begin(), list.end(), [](const Ranked& a, const Ranked& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.record.lastUsedTime != b.record.lastUsedTime)
            return a.record.lastUsedTime > b.record.lastUsedTime;
        return a.record.useCount > b.record.useCount;
    });
    records.clear();
    const size_t keep = size_t(std::max(0, maxRecords));
    for (size_t i = 0; i < list.size() && i < keep; ++i)
        records.insert(makeRecordKey(list[i].record.brushId, list[i].record.brushType), list[i].record);
}

void BrushPreloadManager::loadUsage()
{
    const QString text = m_store.get ? m_store.get(QString::fromLatin1(kUsageKey)) : QString();
    BrushUsageRecords loaded;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    const QJsonArray array = doc.isObject() ? doc.object().value(QStringLiteral("records")).toArray() : QJsonArray();
    for (const QJsonValue& element : array) {
        const QJsonObject o = element.toObject();
        BrushUsageRecord r;
        r.brushId = o.value(QStringLiteral("brushId")).toString();
        r.brushType = readIntegral(o.value(QStringLiteral("brushType")));
        const QJsonValue score = o.value(QStringLiteral("score"));
        r.score = score.isDouble() ? score.toDouble() : 0.0;
        r.lastScoreTime = readInt64(o.value(QStringLiteral("lastScoreTime")));
        r.lastUsedTime = readInt64(o.value(QStringLiteral("lastUsedTime")));
        r.useCount = readUInt64(o.value(QStringLiteral("useCount")));
        if (r.brushId.isEmpty() || !isRecordedType(r.brushType) || r.useCount == 0 || r.lastUsedTime <= 0)
            continue;
        loaded.insert(makeRecordKey(r.brushId, r.brushType), r);
    }
    const int64_t t = now();
    pruneRecords(loaded, t);

    std::lock_guard<std::mutex> lock(m_mutex);
    m_startupRecords = loaded;
    // The stored uses carry over into this session's records, so that every
    // later save keeps them (fading with their own score times) instead of
    // replacing them by this session's uses alone. A record already used in
    // this session keeps its live state.
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
        if (!m_liveRecords.contains(it.key()))
            m_liveRecords.insert(it.key(), it.value());
    }
    pruneRecords(m_liveRecords, t);
}

void BrushPreloadManager::saveUsage()
{
    QJsonArray array;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pruneRecords(m_liveRecords, now());
        for (const BrushUsageRecord& r : std::as_const(m_liveRecords))
            array.append(toJson(r));
    }
    QJsonObject root;
    root.insert(QStringLiteral("version"), 2);
    root.insert(QStringLiteral("records"), array);
    const QString text = QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!m_store.set || !m_store.get)
        return;
    const QString key = QString::fromLatin1(kUsageKey);
    m_store.set(key, text);
    if (m_store.get(key) == text && m_store.remove)
        m_store.remove(QString::fromLatin1(kOldUsageKey));
}

BrushUsageRecords BrushPreloadManager::startupRecordsCopy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_startupRecords;
}

BrushUsageRecords BrushPreloadManager::liveRecordsCopy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_liveRecords;
}
