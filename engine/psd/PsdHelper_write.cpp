// Writing the open draft as a layered PSD file: header, empty colour mode
// data, resolution and profile, the layer tree, then the composite.
#include "PsdHelper.h"

#include "ColorSpaceManager.h"
#include "DraftEntity.h"
#include "ImageDataSection.h"
#include "LayerMaskSection.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PsdFileLayout.h"
#include "PsdLog.h"

#include <QFile>

namespace {

// Readers take a resolution of 0 for a broken file; a draft that never had
// one is written at the usual screen resolution.
constexpr int kPsdExportFallbackPpi = 72;

struct PsdExportDraftRecord {
    int width = 0;
    int height = 0;
    int ppi = 0;
    QString colorSpace;
};

PsdExportDraftRecord psdExportDraftRecord(DraftEntity* draft)
{
    PsdExportDraftRecord record;
    record.width = draft->getCanvasWidth();
    record.height = draft->getCanvasHeight();
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    const DrawData& data = draft->currentDrawData();
    record.ppi = data.ppi();
    record.colorSpace = QString::fromStdString(data.colorspace());
    return record;
}

} // namespace

bool PsdHelper::write(int flag, QImage& composite, OrvCanvas* scratch)
{
    DraftEntity* draft = m_context ? m_context->draft : nullptr;
    if (!draft) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未加载草稿"));
        return false;
    }
    const PsdExportDraftRecord record = psdExportDraftRecord(draft);
    ColorSpaceManager* colours = ColorSpaceManager::getInstance();
    const bool cmyk = colours->isCmykColorSpace(record.colorSpace);

    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "创建目标文件失败！%1")).arg(file.errorString());
        qCWarning(lcOrvPsd) << m_message << m_path;
        return false;
    }
    const auto writeFailed = [this, &file] {
        m_message = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "写入目标文件失败！%1")).arg(file.errorString());
        qCWarning(lcOrvPsd) << m_message << m_path;
        return false;
    };
    const std::atomic<bool>& stopped = m_context->cancelExport;

    HeaderSection header(m_context, record.width, record.height, cmyk ? psd::kColorModeCmyk : psd::kColorModeRgb);
    ColorModeSection colourMode(m_context, nullptr);
    ImageResSection resources(m_context, record.ppi > 0 ? record.ppi : kPsdExportFallbackPpi);
    ImageDataSection image(m_context, &header, &composite);

    const qint64 headerBytes = header.writeBytes(file);
    if (headerBytes < 0)
        return writeFailed();
    if (stopped)
        return true;
    m_context->showProgress(22);

    const qint64 colourModeBytes = colourMode.writeBytes(file);
    if (colourModeBytes < 0)
        return writeFailed();
    if (stopped)
        return true;
    m_context->showProgress(25);

    // The profile describes the draft's own colours. The working space may
    // still be another draft's, so the draft's is made the working one first,
    // as the view does for each frame it shows of it.
    colours->setColorSpace(record.colorSpace.isEmpty() ? colours->getDefaultIccName() : record.colorSpace);
    resources.setIccProfile(colours->currentIccData());
    const qint64 resourceBytes = resources.writeBytes(file);
    if (resourceBytes < 0)
        return writeFailed();
    if (stopped)
        return true;
    m_context->showProgress(30);

    LayerMaskSection layers(m_context, flag, record.width, record.height,
                            headerBytes + colourModeBytes + resourceBytes, scratch);
    if (layers.writeBytes(file) < 0) {
        m_message = layers.errorString();
        qCWarning(lcOrvPsd) << m_message << m_path;
        return false;
    }
    if (stopped)
        return true;
    m_context->showProgress(90);

    if (image.writeBytes(file) < 0) {
        m_message = image.errorString();
        qCWarning(lcOrvPsd) << m_message << m_path;
        return false;
    }
    if (stopped)
        return true;
    m_context->showProgress(95);
    if (!file.flush())
        return writeFailed();
    file.close();

    m_context->runOnGLThreadAndWait([scratch] { OrvCanvas::clearIfUsable(scratch); },
                                    QStringLiteral("PsdHelper::write"), true);
    return true;
}
