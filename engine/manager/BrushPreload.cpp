// The start-up preload: the most used brushes of the last run, their records
// and texture images read off the render thread, then one render-thread job
// that uploads the textures and builds the brush program variants.
#include "BrushPreloadManager.h"

#include "BrushLog.h"
#include "BrushRules.h"
#include "BrushWraper.h"

#include <QDateTime>

#include <algorithm>
#include <utility>

namespace {

bool ranksBefore(const BrushPreloadCandidate& a, const BrushPreloadCandidate& b)
{
    if (a.score != b.score)
        return a.score > b.score;
    if (a.lastUsedTime != b.lastUsedTime)
        return a.lastUsedTime > b.lastUsedTime;
    return a.useCount > b.useCount;
}

bool sameTexture(const PreparedBrushPreloadTexture& a, const PreparedBrushPreloadTexture& b)
{
    return a.path == b.path && a.mipmap == b.mipmap && a.shape == b.shape && a.filterType == b.filterType;
}

} // namespace

int BrushPreloadManager::capOf(int brushType) const
{
    return std::max(0, preloadCaps[groupOf(brushType)]);
}

QList<BrushPreloadCandidate> BrushPreloadManager::selectPreloadCandidates()
{
    const int64_t t = now();
    QList<BrushPreloadCandidate> groups[5];
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const BrushUsageRecord& r : std::as_const(m_startupRecords)) {
            if (r.brushType < 1 || r.brushType > 5)
                continue;
            groups[r.brushType - 1].append({r.brushId, r.brushType, decayedScore(r, t), r.lastUsedTime, r.useCount});
        }
    }
    QList<BrushPreloadCandidate> result;
    for (int type = 1; type <= 5; ++type) {
        QList<BrushPreloadCandidate>& group = groups[type - 1];
        std::sort(group.begin(), group.end(), ranksBefore);
        const int take = std::min<int>(group.size(), capOf(type));
        for (int i = 0; i < take; ++i)
            result.append(group[i]);
    }
    return result;
}

bool BrushPreloadManager::addTexture(PreparedBrushPreloadItem& item, const Brush& record) const
{
    bool added = false;
    auto add = [&](const QString& path, bool shape) {
        if (path.isEmpty())
            return;
        PreparedBrushPreloadTexture texture;
        texture.path = path;
        texture.mipmap = shape;
        texture.shape = shape;
        texture.filterType = record.shapefiltertype();
        for (const PreparedBrushPreloadTexture& existing : std::as_const(item.textures)) {
            if (sameTexture(existing, texture))
                return;
        }
        item.textures.append(texture);
        added = true;
    };
    if (record.useshape() && m_links.shapePath)
        add(m_links.shapePath(record), true);
    if (record.usetex() && m_links.texturePath)
        add(m_links.texturePath(record), false);
    return added;
}

void BrushPreloadManager::collectRecord(PreparedBrushPreloadItem& item, const Brush& record) const
{
    item.brushes.push_back(record);
    addTexture(item, record);
}

QList<PreparedBrushPreloadItem> BrushPreloadManager::prepareBrushPreloadItems(
    const QList<BrushPreloadCandidate>& candidates)
{
    QList<PreparedBrushPreloadItem> result;
    for (const BrushPreloadCandidate& candidate : candidates) {
        BrushWraper* brush = m_links.findBrush ? m_links.findBrush(candidate.brushId) : nullptr;
        if (!brush || !brush->brush)
            continue;
        PreparedBrushPreloadItem item;
        item.brushId = candidate.brushId;
        item.brushType = candidate.brushType;
        Brush own(*brush->brush);
        // Type 5 (the salix-leaf eraser) has no values of its own.
        if (candidate.brushType >= 1 && candidate.brushType <= 4)
            brush->applyTypeValuesTo(own, candidate.brushType);
        collectRecord(item, own);
        if (own.has_dualbrush())
            collectRecord(item, own.dualbrush());
        if (own.has_strokebrush())
            collectRecord(item, own.strokebrush());
        if (m_links.readImage) {
            for (PreparedBrushPreloadTexture& texture : item.textures)
                texture.image = m_links.readImage(texture.path);
        }
        result.append(std::move(item));
    }
    return result;
}

void BrushPreloadManager::uploadPreloadTexturesInGLThread(const QList<PreparedBrushPreloadItem>& items)
{
    if (!m_links.uploadTexture)
        return;
    for (const PreparedBrushPreloadItem& item : items) {
        for (const PreparedBrushPreloadTexture& texture : item.textures) {
            if (!texture.image.isNull())
                m_links.uploadTexture(texture);
        }
    }
}

void BrushPreloadManager::compileBrushShadersInGLThread(const QList<PreparedBrushPreloadItem>& items,
                                                        int lineVersion, bool pixelCanvas, int blendImageMode)
{
    constexpr int kBruNormal = 0;
    constexpr int kBruSmear = 1;
    for (const PreparedBrushPreloadItem& item : items) {
        const bool isSalixLeaf = item.brushType == 4 || item.brushType == 5;
        const bool isSmear = item.brushType == 3;
        const bool notSmear = !isSmear;
        for (const Brush& record : item.brushes) {
            const bool needSmear = needSmearRender(isSmear ? kBruSmear : kBruNormal, &record, isSalixLeaf, true);
            bool shapeReady = false;
            if (record.ribbon() && record.useshape() && m_links.shapePath && m_links.shapeHasContent) {
                const QString path = m_links.shapePath(record);
                shapeReady = !path.isEmpty() && m_links.shapeHasContent(path);
            }
            qCInfo(lcOrvBrush) << "preInitShader brush begin" << item.brushId << item.brushType << needSmear
                               << notSmear << lineVersion << pixelCanvas << blendImageMode;
            if (m_links.buildShader)
                m_links.buildShader(record, needSmear, notSmear, isSmear, lineVersion, pixelCanvas, shapeReady,
                                    blendImageMode);
        }
        qCInfo(lcOrvBrush) << "preInitShader brush" << item.brushId << item.brushType << int(item.brushes.size())
                           << item.textures.size();
    }
}

int BrushPreloadManager::startPreload()
{
    loadUsage();
    const QList<BrushPreloadCandidate> candidates = selectPreloadCandidates();
    saveUsage();
    if (candidates.isEmpty())
        return 0;
    QList<PreparedBrushPreloadItem> prepared = prepareBrushPreloadItems(candidates);
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pending = std::move(prepared);
    return int(m_pending.size());
}

void BrushPreloadManager::runPreloadJobInGLThread(int lineVersion, bool pixelCanvas, int blendImageMode)
{
    QList<PreparedBrushPreloadItem> items;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        items.swap(m_pending);
    }
    uploadPreloadTexturesInGLThread(items);
    compileBrushShadersInGLThread(items, lineVersion, pixelCanvas, blendImageMode);
}
