#include "LcmsCompat.h"

#include <lcms2_plugin.h>

#include <mutex>
#include <unordered_map>

namespace lcms {

namespace {

// The pipeline the hook copies for the transform being made on this thread.
thread_local cmsPipeline** t_capture = nullptr;

// Called after Little CMS has removed identities and joined matrices; it
// only copies and leaves the optimisation to Little CMS. Float transforms,
// the only ones whose pipeline is read, are not optimised further.
cmsBool copyPipeline(cmsPipeline** lut, cmsUInt32Number, cmsUInt32Number*, cmsUInt32Number*, cmsUInt32Number*)
{
    if (t_capture && !*t_capture && lut && *lut)
        *t_capture = cmsPipelineDup(*lut);
    return FALSE;
}

cmsPluginOptimization g_plugin = {{cmsPluginMagicNumber, 2060, cmsPluginOptimizationSig, nullptr}, copyPipeline};

cmsContext tapContext()
{
    static const cmsContext context = cmsCreateContext(&g_plugin, nullptr);
    return context;
}

struct Kept {
    std::mutex mutex;
    std::unordered_map<cmsHTRANSFORM, cmsPipeline*> pipelines;
};

Kept& kept()
{
    static Kept k;
    return k;
}

} // namespace

cmsHTRANSFORM createTappedTransform(cmsHPROFILE input, cmsUInt32Number inputFormat, cmsHPROFILE output,
                                    cmsUInt32Number outputFormat, cmsUInt32Number intent, cmsUInt32Number flags)
{
    cmsContext context = tapContext();
    if (!context)
        return cmsCreateTransform(input, inputFormat, output, outputFormat, intent, flags);
    cmsPipeline* captured = nullptr;
    t_capture = &captured;
    cmsHTRANSFORM transform
        = cmsCreateTransformTHR(context, input, inputFormat, output, outputFormat, intent, flags);
    t_capture = nullptr;
    if (!transform) {
        if (captured)
            cmsPipelineFree(captured);
        return nullptr;
    }
    if (captured) {
        Kept& k = kept();
        std::lock_guard<std::mutex> lock(k.mutex);
        k.pipelines[transform] = captured;
    }
    return transform;
}

cmsPipeline* takeTappedPipeline(cmsHTRANSFORM transform)
{
    Kept& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    const auto it = k.pipelines.find(transform);
    if (it == k.pipelines.end())
        return nullptr;
    cmsPipeline* pipeline = it->second;
    k.pipelines.erase(it);
    return pipeline;
}

void deleteTappedTransform(cmsHTRANSFORM transform)
{
    if (!transform)
        return;
    if (cmsPipeline* pipeline = takeTappedPipeline(transform))
        cmsPipelineFree(pipeline);
    cmsDeleteTransform(transform);
}

CurveSegment firstToneCurveSegment(const cmsToneCurve* curve)
{
    CurveSegment segment;
    if (!curve)
        return segment;
#if LCMS_VERSION >= 2160
    if (const cmsCurveSegment* s = cmsGetToneCurveSegment(0, curve)) {
        segment.exists = true;
        if (cmsGetToneCurveParametricType(curve) != 0)
            segment.params = s->Params;
    }
#else
    // A curve of one segment answers its parameters; one of several segments
    // is multisegment; a tabulated curve has none.
    segment.params = cmsGetToneCurveParams(curve);
    segment.exists = segment.params || cmsIsToneCurveMultisegment(curve);
#endif
    return segment;
}

} // namespace lcms
