#pragma once

// How dab batches meet the brush programs: blend state, vertex streams,
// uniforms, variant choice and the draw calls the driver needs. Internal
// to the canvas's dab stamping. Render thread only.

#include "BrushShader2.h"
#include "LegacyBrushShaders.h"
#include "OrvGeometry.h"
#include "ShaderManager.h"
#include "StrokeRenderState.h"

#include <QOpenGLExtraFunctions>
#include <vector>

class Brush;
struct DabVertexStreams;

namespace dab_programs {

// Fixed-function blending of dabs the program does not blend itself.
void setPlainBlendState(QOpenGLExtraFunctions& gl, const StrokeRenderState& s, bool shaderBlend);

void uploadStreams(BrushShader2& shader, const DabVertexStreams& v);
// The older programs take three colour jitter values a vertex (built in
// jitter3) and the smudge pickup point as "inOriCent".
void uploadStreams(LegacyBrushShader& shader, const DabVertexStreams& v, std::vector<float>& jitter3);

float shaderRoundness(const StrokeRenderState& s);
// mixing: the smudge and colour-mixing uniforms as well.
void setStrokeUniforms(BrushShader2& shader, const StrokeRenderState& s, float canvasW, float canvasH, bool mixing);
// oldest: the first-generation program, which takes a fourth colour jitter
// value as its switch.
void setLegacyUniforms(LegacyBrushShader& shader, const StrokeRenderState& s, float canvasW, float canvasH,
                       bool mixing, bool oldest = false);

// One draw of all dabs, or per-dab draws with the fence the driver needs.
void drawDabs(QOpenGLExtraFunctions& gl, BrushShader2& shader, int vertices, bool shaderBlend);

BrushStampDecision stampDecision(const StrokeRenderState& s, bool halfFloat);
BrushShader2* stampProgram(const Brush& b, bool mixing, int lineVersion, bool pixelCanvas, bool selectionMask,
                           const BrushStampDecision& d);
BrushShader2* stampProgram(const StrokeRenderState& s, const BrushStampDecision& d, bool selectionMask);

// Pixel bounds of quad i of the streams (y down), clamped to the canvas.
OrvRect quadBounds(const DabVertexStreams& v, int quad, int width, int height);

} // namespace dab_programs
