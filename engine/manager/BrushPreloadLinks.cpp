// What the preload manager reaches in the rest of the engine: the engine
// database, the brush manager, the paint engine's texture path hooks and
// texture manager, the resource reader and the brush program builder.
#include "BrushPreloadManager.h"

#include "AssertsManager.h"
#include "BrushManager.h"
#include "BrushWraper.h"
#include "Database.h"
#include "EnginePaths.h"
#include "OrvCanvas.h"
#include "OrvTextureManager.h"
#include "PaintEngine.h"
#include "common/ImageHelpers.h"

#include <QDateTime>
#include <QDir>

namespace {

constexpr int kPreloadImageMaxSide = 3000;

QString hookPath(const std::function<std::string(const Brush*)>& hook, const Brush& record,
                 QString (*fallback)(const Brush*))
{
    if (hook)
        return QString::fromStdString(hook(&record));
    return fallback(&record);
}

// Files (a drive path, or this platform's absolute form) are read and cut
// to 3000 x 3000; built-in resources at their own size.
QImage readPreloadImage(const QString& path)
{
    const bool localFile = orv::paths::isDriveAbsolutePath(path)
                           || (!path.startsWith(QLatin1String(":/")) && QDir::isAbsolutePath(path));
    if (localFile)
        return loadScaledImage(path, kPreloadImageMaxSide, kPreloadImageMaxSide);
    return AssertsManager::getInstance()->readImage(path, -1, -1);
}

OrvTextureManager* textureManager()
{
    return PaintEngine::getInstance()->textureManager;
}

} // namespace

BrushPreloadManager::Store BrushPreloadManager::databaseStore()
{
    Store store;
    store.get = [](const QString& key) { return Database::getInstance()->getKeyValue(key); };
    store.set = [](const QString& key, const QString& value) { Database::getInstance()->setKeyValue(key, value); };
    store.remove = [](const QString& key) { Database::getInstance()->deleteKeyValue(key); };
    return store;
}

BrushPreloadManager::Links BrushPreloadManager::engineLinks()
{
    Links links;
    links.findBrush = [](const QString& id) -> BrushWraper* {
        BrushManager* manager = BrushManager::current();
        return manager ? manager->findBrushById(id) : nullptr;
    };
    links.shapePath = [](const Brush& record) {
        return hookPath(maskTexPathResolver, record, &getBrushMaskTexturePath);
    };
    links.texturePath = [](const Brush& record) { return hookPath(texPathResolver, record, &getBrushTexturePath); };
    links.readImage = &readPreloadImage;
    links.uploadTexture = [](const PreparedBrushPreloadTexture& texture) {
        OrvTextureManager* manager = textureManager();
        if (!manager)
            return;
        // The options the stroke renderer loads the same texture with, so
        // the first stroke finds this entry: shapes with mipmaps and their
        // filtered copy, grain textures plain.
        OrvTextureManager::LoadParams params;
        params.path = texture.path;
        params.image = &texture.image;
        params.mipmap = texture.mipmap;
        params.wantCopy = texture.shape;
        params.type = texture.shape ? texture.filterType : 0;
        params.small = false;
        manager->loadTextureImpl(params);
    };
    links.shapeHasContent = [](const QString& path) {
        OrvTextureManager* manager = textureManager();
        if (!manager)
            return false;
        std::unique_ptr<TextureData> owned;
        const TextureData* info = manager->getImageInfo(path, owned);
        if (!info)
            return false;
        const AlphaBounds& b = info->alphaBounds;
        return b[0] < b[2] && b[1] < b[3];
    };
    links.buildShader = [](const Brush& brush, bool needSmear, bool, bool isSmear, int lineVersion, bool pixelCanvas,
                           bool shapeReady, int blendImageMode) {
        prepareBrushShader(&brush, needSmear, isSmear ? 1 : 0, lineVersion, pixelCanvas, shapeReady, blendImageMode);
    };
    return links;
}

void recordStrokeBrushUse(int kind, const Brush& brush)
{
    if (BrushPreloadManager* manager = PaintEngine::getInstance()->brushPreloadManager)
        manager->recordBrushUse(QString::fromStdString(brush.id()), kind, QDateTime::currentMSecsSinceEpoch());
}

void storeBrushUsage()
{
    if (BrushPreloadManager* manager = PaintEngine::getInstance()->brushPreloadManager)
        manager->saveUsage();
}

void installBrushPreloadServices(std::function<int()>& prepare,
                                 std::function<void(int lineVersion, bool pixelCanvas, int imageFormat)>& compile)
{
    engineServices().makeBrushPreloadManager = [](const BrushPreloadSettings& settings) {
        return new BrushPreloadManager(settings);
    };
    prepare = [] {
        BrushPreloadManager* manager = PaintEngine::getInstance()->brushPreloadManager;
        return manager ? manager->startPreload() : 0;
    };
    compile = [](int lineVersion, bool pixelCanvas, int imageFormat) {
        if (BrushPreloadManager* manager = PaintEngine::getInstance()->brushPreloadManager)
            manager->runPreloadJobInGLThread(lineVersion, pixelCanvas, imageFormat);
    };
}
