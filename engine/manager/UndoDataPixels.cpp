#include "UndoDataPixels.h"

#include "AutoSaveManager.h"
#include "OrvCanvas.h"
#include "common/OrvLog.h"

#include <QDir>
#include <QElapsedTimer>

#include <limits>
#include <new>

namespace orv::undo {
namespace {
constexpr qint64 kSlowMs = 100;
}

QString undoDataPath(const AutoSaveManager& saver, const QString& fileName)
{
    const QString dir = saver.undoDataDir();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(fileName); // no draft folder yet
}

bool saveLayerRectData(AutoSaveManager& saver, ActionFragment* fragment, const QString& fileName,
                       OrvCanvas& canvas, const OrvRect* rect)
{
    const QString path = undoDataPath(saver, fileName);
    const int64_t size = canvas.getDataSize(rect);
    if (size <= 0 || size > int64_t(std::numeric_limits<qsizetype>::max())) {
        OrvLog("OrvGLView::saveLayerRectData", __LINE__, QStringLiteral("saveLayerRectData fail"));
        return false;
    }
    QByteArray bytes;
    try {
        bytes.resize(qsizetype(size));
    } catch (const std::bad_alloc&) {
        OrvLog("OrvGLView::saveLayerRectData", __LINE__, QStringLiteral("saveLayerRectData malloc fail size=%1").arg(size));
        OrvLog("OrvGLView::saveLayerRectData", __LINE__, QStringLiteral("saveLayerRectData fail"));
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    const bool read = canvas.getRectData(bytes.data(), size, rect);
    if (timer.elapsed() > kSlowMs) {
        OrvLog("OrvGLView::saveLayerRectData", __LINE__,
               QStringLiteral("saveLayerRectData size= %1 elapsed= %2 getOk= %3").arg(size).arg(timer.elapsed()).arg(read));
    }
    if (!read) {
        // Whatever the buffer holds is not the canvas: no file beats a wrong one.
        OrvLog("OrvGLView::saveLayerRectData", __LINE__, QStringLiteral("saveLayerRectData fail"));
        return false;
    }
    return saver.saveData_writeAsync(fragment, path, bytes);
}

LoadResult loadPaintDataAndSetTextureData(AutoSaveManager& saver, const QString& fileName, OrvCanvas& canvas,
                                          const OrvRect* rect)
{
    LoadResult result;
    const QString path = undoDataPath(saver, fileName);
    QElapsedTimer timer;
    timer.start();
    const AutoSaveManager::PaintData data = saver.getPaintData(path);
    const int64_t expected = canvas.getDataSize(rect);
    if (!data.ok) {
        result.error = data.error;
    } else if (expected <= 0 || data.bytes.size() != expected) {
        result.error = QStringLiteral("undo data %1 holds %2 bytes, the area needs %3")
                           .arg(path).arg(data.bytes.size()).arg(expected);
    } else if (!canvas.setRectData(data.bytes.constData(), data.bytes.size(), rect)) {
        result.error = QStringLiteral("undo data %1 could not be uploaded").arg(path);
    } else {
        result.ok = true;
    }
    if (!result.ok)
        OrvLog("OrvGLView::loadPaintDataAndSetTextureData", __LINE__,
               QStringLiteral("loadPaintDataAndSetTextureData fail %1: %2").arg(path, result.error));
    if (timer.elapsed() > kSlowMs)
        OrvLog("OrvGLView::loadPaintDataAndSetTextureData", __LINE__,
               QStringLiteral("loadPaintDataAndSetTextureData slow %1").arg(timer.elapsed()));
    return result;
}

} // namespace orv::undo
