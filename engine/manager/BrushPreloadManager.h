#pragma once

// Which brushes the user draws with, per brush and tool type, and the
// once-per-process preload that builds the textures and brush programs of
// the most used ones before their first stroke.

#include "EngineServices.h"

#include "BrushModel.pb.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class BrushWraper;

struct BrushUsageRecord {
    QString brushId;
    int brushType = 1;
    double score = 0.0;
    int64_t lastScoreTime = 0; // ms since the epoch; 0: never scored
    int64_t lastUsedTime = 0;
    uint64_t useCount = 0;
};

using BrushUsageRecords = QHash<QString, BrushUsageRecord>;

struct BrushPreloadCandidate {
    QString brushId;
    int brushType = 1;
    double score = 0.0;
    int64_t lastUsedTime = 0;
    uint64_t useCount = 0;
};

struct PreparedBrushPreloadTexture {
    QString path;  // also the texture cache key
    QImage image;  // null when it could not be read
    bool mipmap = false;
    bool shape = false;
    int filterType = 0;
};

struct PreparedBrushPreloadItem {
    QString brushId;
    int brushType = 1;
    // The brush's own record with its type's values, then copies of its dual
    // and stroke brushes when it has them.
    std::vector<Brush> brushes;
    QList<PreparedBrushPreloadTexture> textures;
};

class BrushPreloadManager {
public:
    // The engine database's key-value rows.
    struct Store {
        std::function<QString(const QString& key)> get;
        std::function<void(const QString& key, const QString& value)> set;
        std::function<void(const QString& key)> remove;
    };
    // What the preparation and the render-thread job reach outside this
    // class; the defaults use the brush manager, the paint engine's path
    // hooks, the resource reader and the paint engine's texture manager.
    struct Links {
        std::function<BrushWraper*(const QString& id)> findBrush;
        std::function<QString(const Brush&)> shapePath;
        std::function<QString(const Brush&)> texturePath;
        // Reads a texture image off the render thread; null on failure.
        std::function<QImage(const QString& path)> readImage;
        // Render thread.
        std::function<void(const PreparedBrushPreloadTexture&)> uploadTexture;
        // Whether the shape image's visible pixels are known and not empty.
        std::function<bool(const QString& path)> shapeHasContent;
        std::function<void(const Brush& brush, bool needSmear, bool notSmear, bool isSmear, int lineVersion,
                           bool pixelCanvas, bool shapeReady, int blendImageMode)>
            buildShader;
    };

    static constexpr const char* kUsageKey = "brush_preload_usage_v2";
    static constexpr const char* kOldUsageKey = "brush_preload_usage_v1";

    // Starts with databaseStore and engineLinks.
    explicit BrushPreloadManager(const BrushPreloadSettings& settings);
    static Store databaseStore();
    static Links engineLinks();

    // Usage scores.
    void recordBrushUse(const QString& brushId, int brushType, int64_t nowMs);
    void loadUsage();
    void saveUsage();
    double decayedScore(const BrushUsageRecord& record, int64_t nowMs) const;
    void pruneRecords(BrushUsageRecords& records, int64_t nowMs) const;
    static QString makeRecordKey(const QString& brushId, int brushType);

    // Preload.
    QList<BrushPreloadCandidate> selectPreloadCandidates();
    QList<PreparedBrushPreloadItem> prepareBrushPreloadItems(const QList<BrushPreloadCandidate>& candidates);
    void uploadPreloadTexturesInGLThread(const QList<PreparedBrushPreloadItem>& items);
    void compileBrushShadersInGLThread(const QList<PreparedBrushPreloadItem>& items, int lineVersion,
                                       bool pixelCanvas, int blendImageMode);

    // The view's two halves of the start-up pre-build. startPreload loads
    // and saves the usage, selects and prepares, keeps the prepared list for
    // the render-thread job and answers how many items it holds. The job
    // (render thread) uploads and builds them and releases the list.
    int startPreload();
    void runPreloadJobInGLThread(int lineVersion, bool pixelCanvas, int blendImageMode);

    // Copies for tests and the selection's own reads.
    BrushUsageRecords startupRecordsCopy() const;
    BrushUsageRecords liveRecordsCopy() const;

    Store& store() { return m_store; }
    Links& links() { return m_links; }
    // Milliseconds since the epoch; the wall clock unless replaced.
    std::function<int64_t()> clock;

    // Settings, indexed by type group (types 1, 2, 3, and 4 and 5 together).
    double halfLifeDays[4];
    int64_t minScoreIntervalMs[4];
    int32_t preloadCaps[4];
    int32_t maxRecords;

private:
    static int groupOf(int brushType);
    int capOf(int brushType) const;
    int64_t now() const;
    bool addTexture(PreparedBrushPreloadItem& item, const Brush& record) const;
    void collectRecord(PreparedBrushPreloadItem& item, const Brush& record) const;

    mutable std::mutex m_mutex;
    BrushUsageRecords m_startupRecords;
    BrushUsageRecords m_liveRecords;
    Store m_store;
    Links m_links;

    std::mutex m_pendingMutex;
    QList<PreparedBrushPreloadItem> m_pending;
};

// The canvas view's two per-view links, through the paint engine's manager:
// the end of a stroke drawn with brush by tool kind 1 to 5 (render thread),
// and the close job's save.
void recordStrokeBrushUse(int kind, const Brush& brush);
void storeBrushUsage();

// Installs the engine's preload manager factory and fills the view's two
// halves of the pre-build (prepare: startPreload, compile: the render-thread
// job) with the paint engine's manager; the engine library calls it once at
// load.
void installBrushPreloadServices(std::function<int()>& prepare,
                                 std::function<void(int lineVersion, bool pixelCanvas, int imageFormat)>& compile);
