#include "PsdHelper.h"

#include "ImageDataSection.h"
#include "LayerMaskSection.h"
#include "PsdFileLayout.h"
#include "PsdLog.h"

#include "ColorSpaceManager.h"
#include "DraftEntity.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "PaintEngine.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 kPsdMaxFileBytes = 1073741824; // 1 GiB

// A failed or stopped import puts the process-wide working colour space
// back the way it was, so the next canvas is not left in the PSD's space.
class PsdColourSpaceRestore {
public:
    PsdColourSpaceRestore()
        : m_before(ColorSpaceManager::getInstance()->currentColorSpaceName())
    {
    }
    ~PsdColourSpaceRestore()
    {
        if (!m_keep && ColorSpaceManager::getInstance()->currentColorSpaceName() != m_before)
            ColorSpaceManager::getInstance()->setColorSpace(m_before);
    }
    void keep() { m_keep = true; }

private:
    QString m_before;
    bool m_keep = false;
};

QString psdDraftTitle(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

bool PsdHelper::read()
{
    m_message.clear();
    m_notice.clear();
    PaintContext* c = m_context;
    DraftEntity* d = c ? c->draft : nullptr;
    if (!d) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿文件写入失败"));
        return false;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "读取目标文件失败！%1")).arg(file.errorString());
        qCWarning(lcOrvPsd) << m_message << m_path;
        return false;
    }
    if (file.size() > kPsdMaxFileBytes) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "PSD文件太大，读取失败！"));
        qCWarning(lcOrvPsd) << m_message << m_path;
        return false;
    }
    auto stopped = [c] { return c->cancelLoad.load(); };
    if (stopped())
        return false;
    PsdColourSpaceRestore colourSpace;

    HeaderSection header(c);
    if (!header.readBytes(file)) {
        m_message = header.errorString();
        return false;
    }
    if (stopped())
        return false;
    c->showProgress(5);
    const int w = header.width();
    const int h = header.height();
    d->setCanvasSize(w, h, w, h, 7, true, false);

    ColorModeSection colourMode(c, &header);
    if (!colourMode.readBytes(file)) {
        m_message = colourMode.errorString();
        return false;
    }
    if (stopped())
        return false;
    c->showProgress(10);

    ImageResSection resources(c, 0);
    if (!resources.readBytes(file)) {
        m_message = resources.errorString();
        return false;
    }
    if (stopped())
        return false;

    QString spaceName = QString::fromLatin1(ColorSpaceManager::kSrgbName);
    if (header.isCmyk())
        spaceName = QString::fromLatin1(ColorSpaceManager::kCmykName);
    else if (!resources.iccProfile().isEmpty() && ColorSpaceManager::isDisplayP3Profile(resources.iccProfile()))
        spaceName = QString::fromLatin1(ColorSpaceManager::kDisplayP3Name);
    {
        InitCanvasAction init;
        init.set_touguangtaion(false);
        init.set_touguangtaiopacity(m_lightTableOpacity);
        init.set_bghide(false);
        init.set_bgcolor(-1);
        init.mutable_bgpaper();
        ChangeBgVisibleActionV2 hideBackground;
        hideBackground.set_isvisible(false);
        PaintMsg msg;
        msg.set_userid(PaintEngine::currentUserId());
        msg.set_key(0);
        msg.set_frameid(0);
        msg.mutable_msg()->PackFrom(hideBackground);

        std::lock_guard<std::mutex> lock(d->infoMutex);
        DrawData& record = d->autoDrawData;
        record.set_bgcolor(int32_t(resources.backgroundColor()));
        record.clear_allactions();
        record.add_allactions()->PackFrom(init);
        record.add_allactions()->PackFrom(msg);
        record.set_bgishide(true);
        record.set_ppi(resources.resolution());
        record.set_colorspace(spaceName.toStdString());
    }
    c->showProgress(15);
    ColorSpaceManager::getInstance()->setColorSpace(spaceName);

    LayerMaskSection layers(c, &header);
    const bool layersRead = layers.readBytes(file);
    auto dropItems = [&] {
        // Items of a failed import leave the layer manager with it.
        c->runOnGLThreadAndWait(
            [&] {
                // One item at a time: deleting a list leaves the children
                // of its groups registered.
                if (c->layerManager)
                    for (LayerOrGroupItem* item : layers.items())
                        if (!item->parent)
                            c->layerManager->deleteItem(item);
            },
            QStringLiteral("PsdHelper::read.dropItems"), true);
    };
    if (!layersRead) {
        m_message = layers.errorString();
        dropItems();
        return false;
    }
    if (stopped()) {
        dropItems();
        return false;
    }
    c->showProgress(40);

    ImageDataSection composite(c, &header, &layers);
    if (!composite.readBytes(file)) {
        m_message = composite.errorString();
        dropItems();
        return false;
    }
    if (stopped()) {
        dropItems();
        return false;
    }
    c->showProgress(50);

    const int count = int(layers.layers().size());
    const qint64 memory = qint64(count) * w * h * 4;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        DrawData& record = d->autoDrawData;
        record.set_maxlayercount(count);
        record.set_piccount(count);
        record.set_maxmem(memory);
        record.set_finalmem(memory);
        record.set_maxcanvassize(qMax(w, h));
    }
    d->editInfo([&](ExportDraftInfo& info) {
        info.set_piccount(count);
        info.set_maxmem(memory);
        info.set_finalmem(memory);
        info.set_maxcanvassize(qMax(w, h));
        info.set_title(psdDraftTitle(m_path).toStdString());
    });

    std::unique_ptr<SaveStorageData> snapshot;
    const bool built = c->runOnGLThreadAndWait(
        [&] {
            LayerOrGroupItem* root = c->layerManager ? c->layerManager->getRootItem(0) : nullptr;
            if (!root)
                return;
            for (LayerOrGroupItem* item : layers.items()) {
                if (!item->parent) {
                    item->setParent(root);
                    root->children.append(item);
                }
            }
            root->syncChildrenSnapshot();
            GifAllFrameData frames;
            frames.set_framerate(10);
            snapshot = d->buildSaveStorageData(0, {}, {}, &frames, nullptr, nullptr, nullptr, false, true);
        },
        QStringLiteral("PsdHelper::read.buildSaveData"), true);
    const int saved = built && snapshot ? d->save(snapshot.get()) : -1;
    snapshot.reset();
    // The cover was written meanwhile.
    const bool covered = composite.finishCover();

    c->runOnGLThreadAndWait(
        [&] {
            LayerOrGroupItem* root = c->layerManager ? c->layerManager->getRootItem(0) : nullptr;
            if (!root)
                return;
            // Each child with everything inside it: a group's layers left
            // registered would refuse the reopened draft's items of the same id.
            const LayerManager::ItemList children = root->children;
            for (LayerOrGroupItem* child : children)
                c->layerManager->deleteItem(child);
            root->children.clear();
            root->syncChildrenSnapshot();
            c->layerManager->clear(false);
        },
        QStringLiteral("PsdHelper::read.teardown"), true);
    c->showProgress(60);
    if (!covered) {
        m_message = composite.errorString();
        return false;
    }
    if (saved != 0) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "草稿文件写入失败"));
        return false;
    }
    colourSpace.keep();
    m_notice = layers.losses().join(QLatin1Char('\n'));
    if (!m_notice.isEmpty())
        qCWarning(lcOrvPsd).noquote() << m_notice;
    return true;
}
