#pragma once

#include "TextureData.h"

#include <QCache>
#include <QOpenGLExtraFunctions>
#include <map>

class CorePaintContext;

// Brush, shape, paper and icon textures, each loaded once per path and mipmap
// flag: a main and a small cost-bounded LRU cache, a permanent table for
// built-in "drawable/" and "/paper/" images, a count of failed loads per path
// and one named texture. One per process; render thread only. Entries of the
// two caches may be evicted by a later load, so callers use them at once.
class OrvTextureManager : public QOpenGLExtraFunctions {
public:
    static constexpr int kMainCacheCost = 1600;
    static constexpr int kSmallCacheCost = 76800;

    OrvTextureManager();
    ~OrvTextureManager();

    // The paint context whose GL context and framebuffers new textures use.
    void setContext(CorePaintContext* context);
    CorePaintContext* context() const { return m_context; }

    struct LoadParams {
        QString path;
        const QImage* image = nullptr; // decoded already, else read from path
        bool mipmap = false;
        bool wantCopy = false; // a filtered copy for texture types 1 and 2
        int type = 0;
        bool small = false; // previews: a third of the size, at most 1024
    };
    TextureData* loadTexture(const QString& path, bool mipmap, bool wantCopy, int type, bool small);
    struct ImageLoadRequest {
        QString path;
        QImage image;
        bool mipmap = false;
        bool wantCopy = false;
        int type = 0;
    };
    TextureData* loadTextureFromImage(const ImageLoadRequest& request);
    TextureData* loadTextureImpl(const LoadParams& params);
    TextureData* findTexture(const QString& path, bool mipmap, bool exact, bool small);

    struct InsertParams {
        QString path;
        std::unique_ptr<GLTexture> texture;
        std::unique_ptr<GLTexture> processed;
        int type = 0;
        int width = 0;
        int height = 0;
        AlphaBounds alphaBounds{};
        bool mipmap = false;
        bool small = false;
    };
    // Returns the entry already stored under the key when there is one.
    TextureData* insertTexture(InsertParams params);
    // Size and alpha bounds without making textures; a new entry belongs to
    // the caller, a cached one to the manager (owned stays null then).
    TextureData* getImageInfo(const QString& path, std::unique_ptr<TextureData>& owned);

    bool hasFailedTooOften(const QString& path) const;
    void recordLoadFailure(const QString& path);
    GLuint setSingleTexture(const QImage& image, const QString& name);
    // A same-size box-filtered copy of src drawn into dst on the current
    // framebuffer of the paint context.
    void renderFilteredCopy(GLTexture& dst, const GLTexture& src, int width, int height, int filterSize,
                            float filterStep);

    static QString cacheKey(const QString& path, bool mipmap);
    static int mainCost(int width);
    static int smallCost(int width, int height);
    int mainCacheTotalCost() const { return int(m_main.totalCost()); }
    int smallCacheTotalCost() const { return int(m_small.totalCost()); }

private:
    QImage readImage(const LoadParams& params) const;
    TextureData* addProcessedCopy(TextureData& entry, int type);

    CorePaintContext* m_context = nullptr;
    QCache<QString, TextureData> m_main;
    QCache<QString, TextureData> m_small;
    std::map<QString, std::unique_ptr<TextureData>> m_permanent;
    std::map<QString, int> m_failures;
    GLuint m_singleTexture = 0;
    QString m_singleTextureName;
};
