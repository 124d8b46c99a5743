#include "orvwebview_global.h"
