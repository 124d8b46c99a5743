#include "High.h"

#include "Low.h"

int high() { return low() + 1; }
