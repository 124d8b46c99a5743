#pragma once

struct AVCodecContext;

// The FFmpeg encoder names this build uses, chosen in one place.
namespace orv::media {
const char* aacEncoderName();
const char* h264EncoderName();
const char* movEncoderName();
// Encoder options for H.264: a preset that keeps up on a two-core machine.
void applyH264Options(AVCodecContext* context);
} // namespace orv::media
