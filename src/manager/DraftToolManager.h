#pragma once

#include "component/AssistLineParamsModel.h"

#include "component/DrawReferInfo.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace orv::app {

class DraftModel;

// The tool panels' way to the engine's tools: each call goes to the current
// engine view, and does nothing (or answers empty) while there is none. The
// engine keeps every tool's state. GUI thread only; one object for the
// process.
class DraftToolManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSize clipboardImageSize READ clipboardImageSize NOTIFY clipboardImageSizeChanged)

public:
    static DraftToolManager* instance();

    QSize clipboardImageSize() const;

    // The engine record an object carries: an AssistLineParamsModel's own
    // record, null for anything else (setAssistLineParams then does nothing).
    static std::function<AssistLineParams*(QObject*)>& assistLineParamsOf();

    // The clipboard's image: the first local image file it names, else its
    // own bitmap (possibly null).
    static QImage clipboardImage();
    // samplerType 0 and 1 stay, anything else means all layers (2).
    static int mapSamplerType(int samplerType) { return samplerType == 0 || samplerType == 1 ? samplerType : 2; }

public slots:
    void setPaintPotParams(int samplerType, bool fill, bool anti, int expand, int tolerance);
    void setLiquidParams(int type, float size, float strength, bool previewCursor, bool sharping);
    void liquidRebuild(int step, bool end = false);
    void liquidReset();
    void endLiquid(bool submit);
    void setLeafType(bool fill);
    void beginMirror();
    void setMirrorParams(int type, int count = -1);
    void endMirror(bool keepWork);
    void resetMirror();
    void setShapeParams(int type, int count = -1);
    void recognizeShapeNow();
    void setShapeStandard(bool standard);
    void setSelectStandard(bool standard);
    void beginAssistLine();
    void setAssistLineParams(QObject* params);
    void resetAssistLineRotation();
    void endAssistLine(bool keepWork);
    void setGradientFillParams(int type, int samplerType, float expand, float tolerance, bool anti);
    void setGradientFillCtrl(int id, uint color, float alpha);
    void removeGradientFillCtrl(int id);
    void beginSelectArea();
    void setSelectAreaParams(int type, bool add);
    void selectReverse();
    void endSelectArea(bool selectOrClear, bool copyOrCut);
    void setSelectMagicParams(float expand, float tolerance, int samplerType, bool anti, bool pickContinue);
    void beginDeform();
    void setDeformParams(int type, bool newLLayer, int sampleType);
    void deformFlip(bool hori);
    void deformReset();
    void endDeform(bool submit);
    void setScaleType(bool big, bool fitScreen);
    bool importImage(const QString& fullPath, bool isText);
    bool importClipboardImage();
    // Places a decoded image on the open canvas; false for a null image or
    // without a view. The engine places it later, on its render thread.
    bool importImageData(const QImage& image, bool isText);
    QList<QVariant> getMirrorInfo();
    orv::app::DrawReferInfo* getReferInfo(orv::app::DraftModel* model);
    void setReferInfo(orv::app::DraftModel* model, bool open, bool switchImage);

signals:
    void clipboardImageSizeChanged();

private:
    DraftToolManager();
};

} // namespace orv::app
