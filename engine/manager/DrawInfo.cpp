#include "DrawInfo.h"

#include "AnimDataManager.h"
#include "BackgroundPaper.h"
#include "DraftRuntime.h"
#include "DraftsLog.h"
#include "LayerAction.pb.h"
#include "PaintContext.h"
#include "api/OrvEngine.h"
#include "common/FileHelper.h"
#include "common/PdataHistory.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

QString ensuredFolder(const QString& path)
{
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
    return path;
}

} // namespace

DrawInfoServices& drawInfoServices()
{
    static DrawInfoServices services;
    return services;
}

DrawInfo::DrawInfo() = default;
DrawInfo::~DrawInfo() = default;

QString DrawInfo::getFilePath(const QString& name) const
{
    if (name.isEmpty())
        return folderPath;
    return QDir(folderPath).filePath(name);
}

QString DrawInfo::getLayersDirPath() const
{
    return ensuredFolder(getFilePath(QStringLiteral("layers")));
}

QString DrawInfo::getPhotosDirPath() const
{
    return ensuredFolder(getFilePath(QStringLiteral("photos")));
}

QString DrawInfo::getTexturesDirPath()
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    if (m_texturesDirPath.isEmpty())
        m_texturesDirPath = ensuredFolder(getFilePath(QStringLiteral("textures")));
    return m_texturesDirPath;
}

void DrawInfo::forgetCachedPaths()
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    m_texturesDirPath.clear();
}

bool DrawInfo::hasLayerFiles() const
{
    if (folderPath.isEmpty())
        return false;
    QDirIterator it(getFilePath(QStringLiteral("layers")), QDir::Files | QDir::Hidden | QDir::System);
    return it.hasNext();
}

bool DrawInfo::hasAnimData()
{
    if (animController)
        return true;
    if (!animDataLookedUp) {
        hasAnimDataFile = QFileInfo(getFilePath(QStringLiteral("anim.dat"))).size() > 0;
        animDataLookedUp = true;
    }
    return hasAnimDataFile;
}

bool DrawInfo::saveInfo()
{
    std::lock_guard<std::mutex> saving(saveInfoMutex);
    const QString tmp = getFilePath(QStringLiteral("tmp_info"));
    bool written = false;
    {
        std::lock_guard<std::mutex> lock(infoMutex);
        written = FileHelper::writeToFile(tmp, &exportInfo);
    }
    if (!written) {
        qCInfo(lcOrvDrafts) << "DrawInfo::saveInfo write fail" << tmp;
        return false;
    }
    if (!FileHelper::rename(tmp, getFilePath(QStringLiteral("info")))) {
        qCInfo(lcOrvDrafts) << "DrawInfo::saveInfo rename fail" << tmp;
        return false;
    }
    return true;
}

void DrawInfo::setCanvasSize(int width, int height, int coverWidth, int coverHeight, int rateType, bool all,
                             bool pixelCanvas)
{
    // Open enum: an unknown rate type is kept as it came.
    const auto rate = DrawData::CanvasRateType(rateType);
    std::lock_guard<std::mutex> lock(infoMutex);
    autoDrawData.set_canvaswidth(width);
    autoDrawData.set_canvasheight(height);
    autoDrawData.set_canvasratetype(rate);
    if (!all)
        return;
    exportInfo.set_coverwidth(coverWidth);
    exportInfo.set_coverheight(coverHeight);
    exportInfo.set_initcanvaswidth(width);
    exportInfo.set_initcanvasheight(height);
    exportInfo.set_initratetype(rateType);
    exportInfo.set_canvaswidth(width);
    exportInfo.set_canvasheight(height);
    exportInfo.set_ratetype(rateType);
    autoDrawData.set_pixelcanvas(pixelCanvas);
    autoDrawData.set_initcanvaswidth(width);
    autoDrawData.set_initcanvasheight(height);
    autoDrawData.set_initratetype(rate);
}

void DrawInfo::setBgPaper(const BackgroundPaper* paper)
{
    if (!paper || paper->index() <= 0) {
        bgPaper.reset();
        std::lock_guard<std::mutex> lock(infoMutex);
        autoDrawData.clear_bgpaperdata();
        return;
    }
    bgPaper = std::make_unique<BackgroundPaper>(*paper);
    BgPaperData record;
    backgroundPaperToData(bgPaper.get(), &record);
    std::lock_guard<std::mutex> lock(infoMutex);
    autoDrawData.mutable_bgpaperdata()->Swap(&record);
}

void DrawInfo::setAudioData(AudioData* audio)
{
    if (!audioData)
        audioData = std::make_unique<AudioData>();
    if (audio)
        audioData->Swap(audio);
    const int64_t now = orv::drafts::nowMs();
    audioModifiedAt.exchange(now);
    draftModifiedAt.exchange(now);
}

void DrawInfo::addBrushIfAbsent(const QString& id, const Brush& brush)
{
    auto* table = autoBrushData.mutable_brushinfos();
    const std::string key = id.toStdString();
    if (table->count(key))
        return;
    *(*table)[key].mutable_brush() = brush;
}

Brush* DrawInfo::findBrush(BrushData* table, const QString& id)
{
    if (!table)
        return nullptr;
    auto* entries = table->mutable_brushinfos();
    const auto it = entries->find(id.toStdString());
    return it == entries->end() ? nullptr : it->second.mutable_brush();
}

bool DrawInfo::countStrokeAction(const google::protobuf::Any& action, QMap<int32_t, int32_t>* perUserCounts)
{
    if (!isStrokeAction(action))
        return false;
    PaintMsg msg;
    if (perUserCounts && action.Is<PaintMsg>() && action.UnpackTo(&msg))
        ++(*perUserCounts)[msg.userid()];
    return true;
}

AnimController* DrawInfo::createAnimController(int width, int height, int frameRate, float totalTimeSec)
{
    const auto& create = drawInfoServices().createAnimController;
    if (!paintContext || !create) {
        qCWarning(lcOrvDrafts) << "createAnimController: no timeline available" << folderPath;
        return nullptr;
    }
    animController = create(paintContext, width, height, std::max(frameRate, 0), std::max(totalTimeSec, 0.0f));
    return animController.get();
}

void DrawInfo::setAnimControllerFromData(const AnimData& record)
{
    const auto& build = drawInfoServices().animControllerFromData;
    if (paintContext && build)
        animController = build(paintContext, record, false);
}

void DrawInfo::restoreAnimController(const AnimData& record)
{
    const auto& build = drawInfoServices().animControllerFromData;
    if (paintContext && build)
        animController = build(paintContext, record, true);
}

QMap<QString, QString> DrawInfo::getAnimDataLayerAndRootMap()
{
    if (!paintContext)
        return {};
    const QString path = getFilePath(QStringLiteral("anim.dat"));
    if (paintContext->animDataManager)
        return paintContext->animDataManager->getAnimDataLayerAndRootMap(path);
    return AnimDataManager().getAnimDataLayerAndRootMap(path);
}

void DrawInfo::addDraftLog(const QString& key, const QString& text)
{
    const QString when =
        QDateTime::fromMSecsSinceEpoch(orv::drafts::nowMs()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString appVer = QStringLiteral("%1(%2)").arg(OrvEngine::getAppVerName()).arg(OrvEngine::getAppVerCode());
    DraftAction* action = draftLog.add_actions();
    action->set_platform("pc");
    action->set_appver(appVer.toStdString());
    action->set_key(key.toStdString());
    action->set_value(QStringLiteral("[%1]%2").arg(when, text).toStdString());
}

bool DrawInfo::saveDraftLog()
{
    const QString tmp = getFilePath(QStringLiteral("draft_log_tmp.dat"));
    if (!FileHelper::writeToFile(tmp, &draftLog)) {
        qCInfo(lcOrvDrafts) << "DrawInfo::saveDraftLog write fail" << tmp;
        return false;
    }
    return FileHelper::rename(tmp, getFilePath(QStringLiteral("draft_log.dat")));
}

void DrawInfo::deletePdataFile()
{
    FileHelper::deletePath(getFilePath(QStringLiteral("pdata.dat")));
}

void DrawInfo::detachPaintContext(PaintContext* context)
{
    if (!context || context != paintContext)
        return;
    paintContext = nullptr;
    animController.reset();
}
