#include "thumbnail_provider_global.h"
