#include "ReplayManager.h"

void ReplayManager::drawLineSeg() { scheduleNext(); }
