#include "OrvFrameThumb.h"
