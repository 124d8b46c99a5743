// The open draft's colour space: the name the draft keeps, switched in the
// colour-space manager, and refreshed on the first frame after the manager's
// revision changed (a new display profile).
#include "OrvGLView.h"

#include "BackgroundPaper.h"
#include "CommonHelpers.h"
#include "DrawModel.pb.h"
#include "OrvColorSpaceManager.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"

void OrvGLView::setColorSpaceReal(const QString& requested)
{
    if (currentThreadId() != renderThreadId()) {
        queueEvent([this, requested] { setColorSpaceReal(requested); }, QStringLiteral("setColorSpaceReal"), true);
        return;
    }
    const QString name = requested == QStringLiteral("Display P3(兼容)") ? QStringLiteral("Display P3") : requested;
    if (name != colorSpaceName)
        markModified();
    colorSpaceName = name;
    if (openDraftData)
        openDraftData->set_colorspace(name.toStdString());
    OrvColorSpaceManager* manager = OrvColorSpaceManager::get();
    applyColorSpace(name, manager ? int64_t(manager->getRevision()) : 0);
}

void OrvGLView::applyColorSpace(const QString& name, int64_t revision)
{
    OrvColorSpaceManager* manager = OrvColorSpaceManager::get();
    if (manager) {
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
