#pragma once

#include "BlitShader.h"

#include <QString>
#include <cstdint>

class Brush;
struct GLCapabilities;

// The switches of one brush stamping request. The registry keeps one and
// reuses it; the variant builder and the program's constructor read it.
struct BrushStampRequest {
    const Brush* brush = nullptr;
    bool smear = false;
    int strokeVersion = 0;
    bool pixelCanvas = false;
    bool pixelTexture = false; // filled by brushStampPixelTexture
    bool useSelectionMask = false;
    bool colorDither = false;
    bool engineAbove0 = false;
    bool needReturn = false;
    QString fragmentDefines;
    QString vertexDefines;
    bool transmit = false;
    bool noAntiAliasing = false;
    bool mipmapLevel0 = false;
    bool calculateOutsideCircle = false;
    bool shaderBlend = false;
    int imageFormat = 0; // 1 rgba16f image, 2 rgba8 image, else sampler
    bool useShape = false;
};

// Brush-dependent fields of the request, with the computed pixel texture
// and engine switches.
void fillBrushStampRequest(BrushStampRequest& request, const Brush& brush);

// The switches the key and the define texts are made of, with every value
// brought into the range the shader knows. Two requests that compile to the
// same program have equal switches, and the other way round.
struct BrushVariantSwitches {
    bool shaderBlend, smear, needReturn, pixelCanvas, useSelectionMask, colorDither, lineBelow17;
    bool roundnessHori, square, hollowAlphaIndependent, useShape, shapeColor, useShapeColor, rgbToAlpha;
    bool needAntiAliasing, flowSmooth, useTexture, useHollow, texSampleCenter, useTexColor, mipmapLevel0;
    bool tiltOpened, pixelTexture, pixelTextureTransmit, vertexTransmit, calculateOutsideCircle;
    int blendType;    // 0..27
    int texBlendType; // -1 (none) or 0..14
    int engineVer;    // 0..15
    int imageFormat;  // 0..2
};

BrushVariantSwitches brushVariantSwitches(const BrushStampRequest& request);

// The 64-bit cache key and both define texts of a request.
ShaderVariant brushShaderVariant(const BrushStampRequest& request);

// What the stroke renderer, the preload and the GL self-test decide for a
// brush before asking for its program.
struct BrushStampContext {
    bool smear = false;
    int smearMode = 0;
    bool pixelCanvas = false;
    bool canvasHalfFloat = false;
};
struct BrushStampDecision {
    bool shaderBlend = false;
    int imageFormat = 0;
    bool needReturn = false;
    // A program that returns its colour leaves the blending to GL even where
    // it could read the canvas.
    bool blendsInProgram() const { return shaderBlend && !needReturn; }
};
BrushStampDecision decideBrushStamp(const Brush& brush, const BrushStampContext& context, const GLCapabilities& caps);

// The brush asks for in-shader blending on a normal stroke.
bool brushNeedsShaderBlend(const Brush& brush);
