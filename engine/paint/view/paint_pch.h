// The canvas view's precompiled headers: the engine's shared ones and the
// classes nearly every view file works with.
#pragma once

#include "pch/engine_pch.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
