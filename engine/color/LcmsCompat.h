#pragma once

// What the colour classes need of Little CMS beyond its plain interface,
// chosen in one place for the installed release (2.14):
//  - the pipeline a transform keeps: transforms made here go through an
//    optimisation hook of a private context that copies the pipeline Little
//    CMS settles on, kept beside the handle until it is taken;
//  - the facts of a tone curve's first segment (cmsGetToneCurveSegment is
//    newer than 2.14; older releases answer the same from the curve's
//    parameter and multisegment queries).

#include <lcms2.h>

namespace lcms {

// cmsCreateTransform, with the final pipeline kept for takeTappedPipeline.
cmsHTRANSFORM createTappedTransform(cmsHPROFILE input, cmsUInt32Number inputFormat, cmsHPROFILE output,
                                    cmsUInt32Number outputFormat, cmsUInt32Number intent, cmsUInt32Number flags);
// The kept pipeline of a tapped transform, handed to the caller (free it
// with cmsPipelineFree); nullptr when none was kept (an identity, or a
// transform not made by createTappedTransform).
cmsPipeline* takeTappedPipeline(cmsHTRANSFORM transform);
// Deletes the transform and any pipeline still kept for it.
void deleteTappedTransform(cmsHTRANSFORM transform);

// The first segment of a tone curve: whether it exists and, for a curve of a
// single parametric segment, its parameters (else nullptr).
struct CurveSegment {
    bool exists = false;
    const cmsFloat64Number* params = nullptr;
};
CurveSegment firstToneCurveSegment(const cmsToneCurve* curve);

} // namespace lcms
