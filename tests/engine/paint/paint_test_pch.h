// The paint tests' precompiled headers: the shared test headers and the view
// with the engine classes nearly every paint test drives.
#pragma once

#include "test_pch.h"

#include <QTest>

#include "ActionFragment.h"
#include "ActionManager.h"
#include "Layer.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "quick_fixture.h"
#include "view_test_support.h"
