// Bringing a picture into the open draft: the host's picture, fitted into
// the canvas, becomes a placement over a new layer to be.
#include "OrvPaintView.h"

#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvInputEvents.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"

#include <QImage>

#include <memory>

QImage OrvPaintView::fitImportPicture(const QImage& image, int canvasW, int canvasH)
{
    if (canvasW < 1 || canvasH < 1 || (image.width() <= canvasW && image.height() <= canvasH))
        return image;
    const double widthRatio = double(image.width()) / canvasW;
    const double heightRatio = double(image.height()) / canvasH;
    return widthRatio > heightRatio ? image.scaledToWidth(canvasW, Qt::SmoothTransformation)
                                    : image.scaledToHeight(canvasH, Qt::SmoothTransformation);
}

void OrvPaintView::importImage(QImage& image, bool isText, std::function<void(bool)> done)
{
    if (!readyFor("importImage") || image.isNull())
        return;
    const auto refuse = [&done](const QString& text, OrvPaintView* view) {
        view->showToast(text);
        if (done)
            done(false);
    };
    if (currentToolId == TOOL_ID_Select) {
        refuse(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "请先结束当前选区操作再导入图片!")), this);
        return;
    }
    if (currentToolId == TOOL_ID_Deform_Layer) {
        refuse(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "请先结束当前变形操作再导入图片!")), this);
        return;
    }
    const auto picture = std::make_shared<QImage>(fitImportPicture(image, canvasWidth, canvasHeight));
    queueEvent([this, picture, isText, done] {
        const auto answer = [this, done](bool ok) {
            if (done)
                postEvent([done, ok] { done(ok); });
        };
        const int key = envelope().key;
        LayerOrGroupItem* active = context->layerManager->getActiveItem(key);
        if (active && active->isGroup()) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能在图层组上进行此操作")));
            answer(false);
            return;
        }
        // An open placement keeps its own picture.
        if (mEditState == 5 || mDeformController) {
            qCInfo(lcOrvView).noquote() << QStringLiteral("importImage refused: a transform is open");
            answer(false);
            return;
        }
        const int type = isText ? 1 : 0;
        mPlaceImage = std::make_unique<QImage>(picture->copy());
        beginPlacePhoto(mPlaceImage.get(), type, false, true);
        const bool placing = mDeformController && mEditState == 5 && mDeformSourceOwned;
        if (placing)
            transformSource = type;
        else
            mPlaceImage.reset();
        answer(placing);
    }, QStringLiteral("importImage"), true);
}
