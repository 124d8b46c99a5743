// Work root, folders, canvas limits and the layer budget of the static API.
#include "OrvEngine.h"

#include "BackgroundPaper.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "GLCapabilities.h"
#include "PaintEngine.h"
#include "common/DisplayUnits.h"
#include "common/FileHelper.h"
#include "common/GpuHelper.h"
#include "common/Math.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinCanvasSide = 16;
constexpr int kMaxLayerCount = 15000;
constexpr int kMinLayerCount = 20;

} // namespace

QString OrvEngine::getWorkRootPath() { return orv::paths::getWorkRootPath(); }
void OrvEngine::setWorkRootPath(const QString& path) { orv::paths::setWorkRootPath(path); }
QString OrvEngine::getDraftsDirPath() { return orv::paths::draftsDir(); }
QString OrvEngine::getTmpDirPath() { return orv::paths::tmpDir(); }
QString OrvEngine::getDmpFilesPath() { return orv::paths::underWorkRoot(QStringLiteral("dmp")); }
QString OrvEngine::genNewTmpFilePath() { return orv::paths::genNewTmpFilePath(); }

qint64 OrvEngine::getOrvinaDiskBytes() { return FileHelper::pathBytes(getDraftsDirPath()); }
qint64 OrvEngine::getUndoRedoCacheBytes() { return FileHelper::pathBytes(orv::paths::undoCacheDir()); }
void OrvEngine::clarUndoRedoCacheBytes() { FileHelper::emptyFolder(orv::paths::undoCacheDir()); }

bool OrvEngine::zip(QString targetZipPath, QList<QString> srcFiles, QList<QString> namesInZip,
                    bool preserveFileTimestamp)
{
    return FileHelper::zip(targetZipPath, srcFiles, namesInZip, preserveFileTimestamp);
}

bool OrvEngine::unzipFile(const QString& zipPath, const QString& targetDir)
{
    return FileHelper::unzipFile(zipPath, targetDir);
}

int OrvEngine::getMinCanvasWidth() { return kMinCanvasSide; }
int OrvEngine::getMaxCanvasHeight() { return glCapabilities().NORMAL_CANVAS_MAX_SIZE; }

int OrvEngine::calcMaxLayerCount(int w, int h)
{
    w = Math::clamp(w, getMinCanvasWidth(), getMaxCanvasHeight());
    h = Math::clamp(h, getMinCanvasWidth(), getMaxCanvasHeight());
    if (w <= 0 || h <= 0)
        return kMaxLayerCount;
    const quint64 bytes = quint64(w) * quint64(h) * 4;
    const quint64 total = GpuHelper::maxDedicatedVideoMemory() + GpuHelper::maxSharedSystemMemory();
    const qint64 fit = qint64(total / std::max<quint64>(bytes, 1)) - 10;
    const int n = int(std::clamp<qint64>(fit, kMinLayerCount, kMaxLayerCount));
    const float tens = float(n) / 10.0f;
    const int rounded = int(tens >= 0 ? tens + 0.5f : tens - 0.5f) * 10;
    return std::min(rounded, kMaxLayerCount);
}

QList<unsigned int> OrvEngine::extractColorsFromImage(QString path, int count)
{
    const auto& extract = engineServices().extractImageColors;
    if (count <= 0 || !extract)
        return {};
    return extract(path, count);
}

QList<BackGroundParams*> OrvEngine::getBackgroundPapers()
{
    return BackgroundPaper::catalogue();
}

float OrvEngine::dp2px(int dp) { return ::dp2px(dp); }

OrvSurfaceProfileUpdateResult OrvEngine::refreshDisplaySurface(QWindow* window)
{
    return PaintEngine::refreshSurfaceProfile(window);
}

void OrvEngine::setColorSpaceManagerState(QWindow* window)
{
    PaintEngine::refreshSurfaceProfile(window);
}
