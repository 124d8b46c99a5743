// The open draft's colour space: the name the draft keeps, switched in the
// colour-space manager, the steps that bring the composite to the display,
// and their refresh on the first frame after the manager's revision changed
// (a new display profile).
#include "OrvGLView.h"

#include "BackgroundPaper.h"
#include "ColorSpaceManager.h"
#include "CommonHelpers.h"
#include "DrawModel.pb.h"
#include "OrvColorSpaceManager.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"

#include <cmath>

namespace {

// A matrix step that leaves every colour as it is: the identity between
// one curve and itself (an sRGB canvas on an sRGB display).
bool isIdentityDisplayStep(const OpenGlTransformParams& record)
{
    for (int i = 0; i < 9; ++i) {
        if (std::abs(record.matrix[i] - (i % 4 == 0 ? 1.0f : 0.0f)) > 1e-5f)
            return false;
    }
    for (int i = 0; i < 7; ++i) {
        if (std::abs(record.sourceCurve[i] - record.destinationCurve[i]) > 1e-6f)
            return false;
    }
    return true;
}

// The display's steps from the manager's records: each a lookup image with
// its key or a matrix between two curves; none when there are more than
// two. The lookup key takes the image's own key too, so that a new image
// under an old name (another display) is not served from the texture cache.
ColorTransformList displayStepsFromRecords(const ColorSpaceManager::GlParamsList& records)
{
    ColorTransformList steps;
    if (records.size() > 2)
        return steps;
    for (const auto& record : records) {
        if (!record)
            continue;
        ColorTransformEntry step;
        if (!record->lut.isNull() && !record->lutKey.isEmpty()) {
            step.name = QStringLiteral("%1#%2").arg(record->lutKey).arg(record->lut.cacheKey());
            step.image = record->lut;
        } else if (record->matrix.size() == 9 && record->sourceCurve.size() == 7
                   && record->destinationCurve.size() == 7) {
            if (isIdentityDisplayStep(*record))
                continue;
            step.matrix = record->matrix;
            step.sourceCurve = record->sourceCurve;
            step.destinationCurve = record->destinationCurve;
        } else {
            continue;
        }
        steps << step;
    }
    return steps;
}

} // namespace

void OrvGLView::setColorSpaceReal(const QString& requested)
{
    if (currentThreadId() != renderThreadId()) {
        queueEvent([this, requested] { setColorSpaceReal(requested); }, QStringLiteral("setColorSpaceReal"), true);
        return;
    }
    const QString name = requested == QStringLiteral("Display P3(兼容)") ? QStringLiteral("Display P3") : requested;
    // The draft's own colour space applied again, as the host does on
    // opening it, is no change to keep.
    const QString kept = openDraftData ? QString::fromStdString(openDraftData->colorspace()) : colorSpaceName;
    if (name != kept)
        markModified();
    colorSpaceName = name;
    if (openDraftData)
        openDraftData->set_colorspace(name.toStdString());
    OrvColorSpaceManager* manager = OrvColorSpaceManager::get();
    applyColorSpace(name, manager ? int64_t(manager->getRevision()) : 0);
    // The next frame shows the canvas through the new steps.
    updateView();
}

void OrvGLView::applyColorSpace(const QString& name, int64_t revision)
{
    OrvColorSpaceManager* manager = OrvColorSpaceManager::get();
    ColorTransformList steps;
    if (auto* colorSpaces = dynamic_cast<ColorSpaceManager*>(manager)) {
        steps = displayStepsFromRecords(colorSpaces->applyColorSpaceForView(name));
    } else if (manager) {
        QString effective = name;
        if (effective.isEmpty())
            effective = manager->isWideGamutSurface() ? QStringLiteral("Display P3")
                                                      : QStringLiteral("sRGB_IEC61966-2-1");
        if (!manager->setColorSpace(effective))
            qCInfo(lcOrvView) << "setColorSpace refused" << effective;
    }
    // The manager hands out no paper entries of its own for a colour space,
    // so the list of the space is empty; the previous records go.
    PaintParams* params = context ? context->params : nullptr;
    if (!params)
        return;
    QList<BackgroundPaper*> previous;
    previous.swap(params->backgroundPapers);
    qDeleteAll(previous);
    params->colorTransforms = steps;
    params->colorSpaceRevision = revision;
}

bool OrvGLView::refreshColorSpaceForFrame()
{
    OrvColorSpaceManager* manager = OrvColorSpaceManager::get();
    if (!manager || !draftLoaded || !context || !context->params)
        return false;
    const int64_t revision = int64_t(manager->getRevision());
    if (revision == context->params->colorSpaceRevision)
        return false;
    const QString name = openDraftData ? QString::fromStdString(openDraftData->colorspace()) : colorSpaceName;
    applyColorSpace(name, revision);
    return true;
}
