#include "AudioEncoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace orv::media {
const char* aacEncoderName() { return "aac"; }
const char* h264EncoderName() { return "libx264"; }
const char* movEncoderName() { return "qtrle"; }

void applyH264Options(AVCodecContext* context)
{
    if (!context || !context->priv_data)
        return;
    // The default "medium" cannot keep up with large canvases on two cores.
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
}
} // namespace orv::media
