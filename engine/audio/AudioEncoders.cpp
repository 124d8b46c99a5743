#include "AudioEncoders.h"

namespace orv::media {
const char* aacEncoderName() { return "aac"; }
} // namespace orv::media
