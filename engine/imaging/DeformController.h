#pragma once

#include "DeformImage.h"
#include "LayerAction.pb.h"

#include <QList>

#include <memory>

class AllImgDeformation;
class DistortionImgDeformation;
class FreeImgDeformation;
class StandardImgDeformation;

// What the transform tools drive an image deformation through while a
// transform is open: one deformation per type, made on first use, one of
// them current; the handle icons they draw; drawing, bounds and the press
// of a gesture go to the current one. Render thread only.
//
// Types: 0 standard, 1 free, 2 perspective distortion, anything else the
// mesh warp.
class DeformController {
public:
    DeformController(PaintContext* context, DeformationParams* params, bool showHandles, bool versionFlag,
                     QList<OrvRect>* snapRects, const DeformCallbacks& callbacks);
    ~DeformController();
    DeformController(const DeformController&) = delete;
    DeformController& operator=(const DeformController&) = delete;

    // Makes the deformation of the type current, creating it from the
    // current params when it does not exist yet; a deformation that exists
    // keeps its own geometry.
    void setType(int type);
    void touchBegin(float x, float y, bool noSnapping);
    void drawControls();
    // Draws with the controller's sample type; p.sampleType is not read.
    void draw(const DeformDrawParams& p);
    void drawWithSample(const DeformDrawParams& p, bool untransformed);
    // Whole canvas pixels: the current bounds, united with the initial ones.
    OrvRect boundingRect(bool includeInitial);
    // Brings the mesh vertices, or the perspective matrix with its edge
    // handles and bounds, up to the current points.
    void refreshMesh();
    // Frees the deformations and lets go of what is shared; the controller
    // is deleted next. Runs again harmlessly.
    void releaseDeformations();

    // Installs the host's links here and in every deformation.
    void setHostLinks(const DeformHostLinks& links);
    ImgDeformation* currentDeformation() const { return current; }

    static constexpr int kHandleSizeDp = 14;

    PaintContext* context;
    std::unique_ptr<StandardImgDeformation> standard;
    std::unique_ptr<FreeImgDeformation> free;
    std::unique_ptr<DistortionImgDeformation> distortion;
    std::unique_ptr<AllImgDeformation> mesh;
    ImgDeformation* current = nullptr;
    DeformIcons icons;
    DeformationParams params;
    bool showHandles = false;
    bool versionFlag = false;
    int sampleType = 0;
    QList<OrvRect> snapRects;
    DeformCallbacks callbacks;
    DeformHostLinks host;

private:
    void loadIcons();
    void announce();
    // Hands a new deformation the callbacks and the host's links.
    void equip(ImgDeformation& deformation) const;
};
