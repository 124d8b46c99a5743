#include "AACAudioEncoder.h"

bool AACAudioEncoder::encodeToFile(const char*, const char*, bool)
{
    encodedUs = 0;
    return false;
}
