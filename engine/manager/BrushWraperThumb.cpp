// Brush thumbnails: memory cache, then the PNG file, then a drawing by the
// current canvas view; every image is coloured for the caller on delivery.
#include "BrushThumbs.h"

#include "BrushLog.h"
#include "BrushManager.h"
#include "BrushWraper.h"
#include "EnginePaths.h"
#include "common/ImageHelpers.h"

#include "BrushModel.pb.h"

#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace {

struct ThumbRequest {
    uint32_t mainColor = kBrushThumbMainGrey;
    uint32_t hollowColor = kBrushThumbHollowGrey;
    bool keepShapeColors = false;
    std::function<void(QImage)> callback;
};

std::mutex& rendererMutex()
{
    static std::mutex mutex;
    return mutex;
}

BrushThumbRenderer& rendererSlot()
{
    static BrushThumbRenderer renderer;
    return renderer;
}

BrushThumbRenderer currentRenderer()
{
    std::lock_guard<std::mutex> lock(rendererMutex());
    return rendererSlot();
}

void deliver(const QImage& image, const ThumbRequest& request)
{
    if (request.callback)
        request.callback(recolorBrushThumb(image, request.mainColor, request.hollowColor, request.keepShapeColors));
}

bool cachedThumb(BrushManager* manager, const QString& name, QImage& out)
{
    QMutexLocker lock(&manager->thumbMutex);
    // object() makes the entry the most recent one.
    if (const QImage* found = manager->thumbCache.object(name)) {
        out = *found;
        return true;
    }
    return false;
}

void insertThumb(BrushManager* manager, const QString& name, const QImage& image)
{
    QMutexLocker lock(&manager->thumbMutex);
    manager->thumbCache.insert(name, new QImage(image), 1);
}

// Whether the cache holds this very image (a copy of it) under the name.
bool isCachedImage(const QString& name, const QImage& image)
{
    BrushManager* manager = BrushManager::current();
    if (!manager || image.isNull())
        return false;
    QMutexLocker lock(&manager->thumbMutex);
    const QImage* found = manager->thumbCache.object(name);
    return found && found->cacheKey() == image.cacheKey();
}

// Global IO thread: the file into the cache, then delivered through the view.
void loadThumbFile(const QString& name, const QString& path, const ThumbRequest& request)
{
    const QImage image = loadScaledImage(path, kBrushThumbFileWidth, kBrushThumbFileHeight);
    BrushManager* manager = BrushManager::current();
    if (!image.isNull() && manager)
        insertThumb(manager, name, image);
    else if (image.isNull())
        qCWarning(lcOrvBrush).noquote() << "brush thumbnail unreadable" << path;
    if (!BrushManager::viewReady())
        return;
    const BrushViewHooks& hooks = BrushManager::viewHooks();
    if (hooks.postToView)
        hooks.postToView(0, [image, request] {
            if (BrushManager::viewReady())
                deliver(image, request);
        });
}

uint8_t channel(uint32_t argb, int shift) { return uint8_t((argb >> shift) & 0xffu); }

} // namespace

QString brushThumbName(const QString& brushId, int type)
{
    const char* tag = "br";
    if (type == 2)
        tag = "er";
    else if (type == 3)
        tag = "tm";
    else if (type == 4 || type == 5)
        tag = "lf";
    return QStringLiteral("%1.%2.png").arg(brushId, QLatin1String(tag));
}

QImage recolorBrushThumb(const QImage& image, uint32_t mainColor, uint32_t hollowColor, bool keepShapeColors)
{
    if (image.isNull() || (mainColor == kBrushThumbMainGrey && hollowColor == kBrushThumbHollowGrey))
        return image;
    // One straight line per channel through (99, hollow) and (195, main).
    std::array<std::array<uint8_t, 256>, 3> table{};
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const double m = channel(mainColor, shift), h = channel(hollowColor, shift);
        for (int i = 0; i < 256; ++i) {
            const double v = std::round(h + (i - 99) * (m - h) / 96.0);
            table[size_t(c)][size_t(i)] = uint8_t(std::clamp(v, 0.0, 255.0));
        }
    }
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (keepShapeColors && !(r == g && g == b))
                continue;
            line[x] = qRgba(table[0][size_t(r)], table[1][size_t(g)], table[2][size_t(b)], qAlpha(p));
        }
    }
    return out;
}

void setBrushThumbRenderer(BrushThumbRenderer renderer)
{
    std::lock_guard<std::mutex> lock(rendererMutex());
    rendererSlot() = std::move(renderer);
}

void storeBrushThumb(const QString& name, const QImage& image)
{
    BrushManager* manager = BrushManager::current();
    if (image.isNull() || !manager)
        return;
    insertThumb(manager, name, image);
    manager->postIo(0, [name, image] {
        const QString path = orv::paths::getBrushThumbPath(name);
        if (path.isEmpty() || !image.save(path, "PNG"))
            qCWarning(lcOrvBrush).noquote() << "brush thumbnail not saved" << name;
    });
}

void BrushWraper::getThumbImage(int type, unsigned mainColor, unsigned hollowColor,
                                std::function<void(QImage)> callback)
{
    if (!brush)
        return;
    ThumbRequest request;
    request.mainColor = mainColor;
    request.hollowColor = hollowColor;
    request.keepShapeColors = brush->useshape() && brush->shapecolor();
    request.callback = std::move(callback);
    const QString name = brushThumbName(QString::fromStdString(brush->id()), type);

    BrushManager* manager = BrushManager::current();
    if (!manager)
        return;
    QImage image;
    if (cachedThumb(manager, name, image)) {
        deliver(image, request);
        return;
    }
    const QString path = orv::paths::getBrushThumbPath(name);
    if (!path.isEmpty() && QFile::exists(path)) {
        manager->postIo(0, [name, path, request] { loadThumbFile(name, path, request); });
        return;
    }
    if (!BrushManager::viewReady())
        return;
    if (const BrushThumbRenderer renderer = currentRenderer())
        renderer(this, type, name, [name, request](const QImage& drawn) {
            // Requests that joined one drawing all arrive here; the first keeps it.
            if (!isCachedImage(name, drawn))
                storeBrushThumb(name, drawn);
            deliver(drawn, request);
        });
}
