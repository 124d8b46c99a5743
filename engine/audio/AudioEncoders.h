#pragma once

// The FFmpeg encoder names this build uses, chosen in one place.
namespace orv::media {
const char* aacEncoderName();
} // namespace orv::media
