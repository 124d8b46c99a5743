#include "component/DraftFilterParamModel.h"

#include "paint/view/OrvPaintView.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orv::app {

FilterParams* processFilterParams()
{
    static FilterParams params;
    return &params;
}

namespace {

FilterParams& record() { return *processFilterParams(); }

// Equal when the difference is within a 100000th of the smaller magnitude.
bool fuzzyEqual(float a, float b) { return std::abs(a - b) * 100000.f <= std::min(std::abs(a), std::abs(b)); }

template <typename T>
bool writeExact(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

bool writeFuzzy(float& field, float value)
{
    if (fuzzyEqual(field, value))
        return false;
    field = value;
    return true;
}

// Truncation toward zero; a value no int32 can hold (NaN, infinities, huge
// numbers) is refused rather than converted with undefined results.
bool truncated(float value, const char* name, int32_t* out)
{
    const double t = std::trunc(double(value));
    if (!std::isfinite(t) || t < double(INT32_MIN) || t > double(INT32_MAX)) {
        qWarning() << "DraftFilterParamModel:" << name << "refuses" << value;
        return false;
    }
    *out = int32_t(t);
    return true;
}

bool writeTruncatedFuzzy(int32_t& field, float value, const char* name)
{
    int32_t stored = 0;
    if (fuzzyEqual(float(field), value) || !truncated(value, name, &stored))
        return false;
    field = stored;
    return true;
}

bool writeTruncatedExact(int32_t& field, float value, const char* name)
{
    int32_t stored = 0;
    return truncated(value, name, &stored) && writeExact(field, stored);
}

} // namespace

DraftFilterParamModel::DraftFilterParamModel(QObject* parent) : QObject(parent)
{
    uint8_t* curves = record().curves;
    for (int channel = 0; channel < 4; ++channel) {
        for (int i = 0; i < 256; ++i)
            curves[channel * 256 + i] = uint8_t(i);
    }
}

int DraftFilterParamModel::type() const { return record().type; }
void DraftFilterParamModel::setType(int value)
{
    if (writeExact(record().type, value))
        emit typeChanged();
}

bool DraftFilterParamModel::isBrushMode() const { return record().isBrushMode; }
void DraftFilterParamModel::setIsBrushMode(bool value)
{
    if (writeExact(record().isBrushMode, value))
        emit isBrushModeChanged();
}

bool DraftFilterParamModel::showRaw() const { return record().showRaw; }
void DraftFilterParamModel::setShowRaw(bool value)
{
    if (writeExact(record().showRaw, value))
        emit showRawChanged();
}

float DraftFilterParamModel::simpleStrength() const { return record().simpleStrength; }
void DraftFilterParamModel::setSimpleStrength(float value)
{
    if (writeFuzzy(record().simpleStrength, value))
        emit simpleStrengthChanged();
}

float DraftFilterParamModel::hsvcHue() const { return record().hsvcHue; }
void DraftFilterParamModel::setHsvcHue(float value)
{
    if (writeFuzzy(record().hsvcHue, value))
        emit hsvcHueChanged();
}

float DraftFilterParamModel::hsvcSaturation() const { return record().hsvcSaturation; }
void DraftFilterParamModel::setHsvcSaturation(float value)
{
    if (writeFuzzy(record().hsvcSaturation, value))
        emit hsvcSaturationChanged();
}

float DraftFilterParamModel::hsvcBrightness() const { return record().hsvcBrightness; }
void DraftFilterParamModel::setHsvcBrightness(float value)
{
    if (writeFuzzy(record().hsvcBrightness, value))
        emit hsvcBrightnessChanged();
}

float DraftFilterParamModel::hsvcContrast() const { return record().hsvcContrast; }
void DraftFilterParamModel::setHsvcContrast(float value)
{
    if (writeFuzzy(record().hsvcContrast, value))
        emit hsvcContrastChanged();
}

float DraftFilterParamModel::gaussianBlurStep() const { return float(record().gaussianBlurStep); }
void DraftFilterParamModel::setGaussianBlurStep(float value)
{
    if (writeTruncatedExact(record().gaussianBlurStep, value, "gaussianBlurStep"))
        emit gaussianBlurStepChanged();
}

float DraftFilterParamModel::gaussianBlurSize() const { return float(record().gaussianBlurSize); }
void DraftFilterParamModel::setGaussianBlurSize(float value)
{
    if (writeTruncatedExact(record().gaussianBlurSize, value, "gaussianBlurSize"))
        emit gaussianBlurSizeChanged();
}

bool DraftFilterParamModel::gridGetLine() const { return record().gridGetLine; }
void DraftFilterParamModel::setGridGetLine(bool value)
{
    if (writeExact(record().gridGetLine, value))
        emit gridGetLineChanged();
}

float DraftFilterParamModel::gridEdgeW() const { return record().gridEdgeW; }
void DraftFilterParamModel::setGridEdgeW(float value)
{
    if (writeFuzzy(record().gridEdgeW, value))
        emit gridEdgeWChanged();
}

float DraftFilterParamModel::gridDist() const { return record().gridDist; }
void DraftFilterParamModel::setGridDist(float value)
{
    if (writeFuzzy(record().gridDist, value))
        emit gridDistChanged();
}

bool DraftFilterParamModel::gridColorGrid() const { return record().gridColorGrid; }
void DraftFilterParamModel::setGridColorGrid(bool value)
{
    if (writeExact(record().gridColorGrid, value))
        emit gridColorGridChanged();
}

float DraftFilterParamModel::grainStrength() const { return record().grainStrength; }
void DraftFilterParamModel::setGrainStrength(float value)
{
    if (writeFuzzy(record().grainStrength, value))
        emit grainStrengthChanged();
}

float DraftFilterParamModel::grainVer() const { return float(record().grainVer); }
void DraftFilterParamModel::setGrainVer(float value)
{
    if (writeTruncatedFuzzy(record().grainVer, value, "grainVer"))
        emit grainVerChanged();
}

bool DraftFilterParamModel::grainColorful() const { return record().grainColorful; }
void DraftFilterParamModel::setGrainColorful(bool value)
{
    if (writeExact(record().grainColorful, value))
        emit grainColorfulChanged();
}

float DraftFilterParamModel::bloomSpreadten() const { return float(record().bloomSpreadten); }
void DraftFilterParamModel::setBloomSpreadten(float value)
{
    if (writeTruncatedFuzzy(record().bloomSpreadten, value, "bloomSpreadten"))
        emit bloomSpreadtenChanged();
}

float DraftFilterParamModel::bloomLighten() const { return record().bloomLighten; }
void DraftFilterParamModel::setBloomLighten(float value)
{
    if (writeFuzzy(record().bloomLighten, value))
        emit bloomLightenChanged();
}

float DraftFilterParamModel::mosaicSize() const { return float(record().mosaicSize); }
void DraftFilterParamModel::setMosaicSize(float value)
{
    if (writeTruncatedFuzzy(record().mosaicSize, value, "mosaicSize"))
        emit mosaicSizeChanged();
}

float DraftFilterParamModel::sharpenSharpness() const { return record().sharpenSharpness; }
void DraftFilterParamModel::setSharpenSharpness(float value)
{
    if (writeFuzzy(record().sharpenSharpness, value))
        emit sharpenSharpnessChanged();
}

float DraftFilterParamModel::dispersionStrength() const { return record().dispersionStrength; }
void DraftFilterParamModel::setDispersionStrength(float value)
{
    if (writeFuzzy(record().dispersionStrength, value))
        emit dispersionStrengthChanged();
}

float DraftFilterParamModel::dispersionCenterX() const { return record().dispersionCenterX; }
void DraftFilterParamModel::setDispersionCenterX(float value)
{
    if (writeFuzzy(record().dispersionCenterX, value))
        emit dispersionCenterXChanged();
}

float DraftFilterParamModel::dispersionCenterY() const { return record().dispersionCenterY; }
void DraftFilterParamModel::setDispersionCenterY(float value)
{
    if (writeFuzzy(record().dispersionCenterY, value))
        emit dispersionCenterYChanged();
}

float DraftFilterParamModel::colorBalanceShadowR() const { return record().colorBalanceShadowR; }
void DraftFilterParamModel::setColorBalanceShadowR(float value)
{
    if (writeFuzzy(record().colorBalanceShadowR, value))
        emit colorBalanceShadowRChanged();
}

float DraftFilterParamModel::colorBalanceShadowG() const { return record().colorBalanceShadowG; }
void DraftFilterParamModel::setColorBalanceShadowG(float value)
{
    if (writeFuzzy(record().colorBalanceShadowG, value))
        emit colorBalanceShadowGChanged();
}

float DraftFilterParamModel::colorBalanceShadowB() const { return record().colorBalanceShadowB; }
void DraftFilterParamModel::setColorBalanceShadowB(float value)
{
    if (writeFuzzy(record().colorBalanceShadowB, value))
        emit colorBalanceShadowBChanged();
}

float DraftFilterParamModel::colorBalanceMidtonesR() const { return record().colorBalanceMidtonesR; }
void DraftFilterParamModel::setColorBalanceMidtonesR(float value)
{
    if (writeFuzzy(record().colorBalanceMidtonesR, value))
        emit colorBalanceMidtonesRChanged();
}

float DraftFilterParamModel::colorBalanceMidtonesG() const { return record().colorBalanceMidtonesG; }
void DraftFilterParamModel::setColorBalanceMidtonesG(float value)
{
    if (writeFuzzy(record().colorBalanceMidtonesG, value))
        emit colorBalanceMidtonesGChanged();
}

float DraftFilterParamModel::colorBalanceMidtonesB() const { return record().colorBalanceMidtonesB; }
void DraftFilterParamModel::setColorBalanceMidtonesB(float value)
{
    if (writeFuzzy(record().colorBalanceMidtonesB, value))
        emit colorBalanceMidtonesBChanged();
}

float DraftFilterParamModel::colorBalanceHighlightdR() const { return record().colorBalanceHighlightdR; }
void DraftFilterParamModel::setColorBalanceHighlightdR(float value)
{
    if (writeFuzzy(record().colorBalanceHighlightdR, value))
        emit colorBalanceHighlightdRChanged();
}

float DraftFilterParamModel::colorBalanceHighlightdG() const { return record().colorBalanceHighlightdG; }
void DraftFilterParamModel::setColorBalanceHighlightdG(float value)
{
    if (writeFuzzy(record().colorBalanceHighlightdG, value))
        emit colorBalanceHighlightdGChanged();
}

float DraftFilterParamModel::colorBalanceHighlightdB() const { return record().colorBalanceHighlightdB; }
void DraftFilterParamModel::setColorBalanceHighlightdB(float value)
{
    if (writeFuzzy(record().colorBalanceHighlightdB, value))
        emit colorBalanceHighlightdBChanged();
}

bool DraftFilterParamModel::colorBalancePreserveLuminosity() const { return record().colorBalancePreserveLuminosity; }
void DraftFilterParamModel::setColorBalancePreserveLuminosity(bool value)
{
    if (writeExact(record().colorBalancePreserveLuminosity, value))
        emit colorBalancePreserveLuminosityChanged();
}

int DraftFilterParamModel::curvesRGBA() const { return record().curvesRGBA; }
void DraftFilterParamModel::setCurvesRGBA(int value)
{
    if (writeExact(record().curvesRGBA, value))
        emit curvesRGBAChanged();
}

float DraftFilterParamModel::gradientStrength() const { return record().gradientStrength; }
void DraftFilterParamModel::setGradientStrength(float value)
{
    if (writeFuzzy(record().gradientStrength, value))
        emit gradientStrengthChanged();
}

float DraftFilterParamModel::motionBlurAngle() const { return record().motionBlurAngle; }
void DraftFilterParamModel::setMotionBlurAngle(float value)
{
    if (writeFuzzy(record().motionBlurAngle, value))
        emit motionBlurAngleChanged();
}

float DraftFilterParamModel::motionBlurDist() const { return record().motionBlurDist; }
void DraftFilterParamModel::setMotionBlurDist(float value)
{
    if (writeFuzzy(record().motionBlurDist, value))
        emit motionBlurDistChanged();
}

float DraftFilterParamModel::perspBlurStrength() const { return record().perspBlurStrength; }
void DraftFilterParamModel::setPerspBlurStrength(float value)
{
    if (writeFuzzy(record().perspBlurStrength, value))
        emit perspBlurStrengthChanged();
}

float DraftFilterParamModel::perspBlurRadius() const { return record().perspBlurRadius; }
void DraftFilterParamModel::setPerspBlurRadius(float value)
{
    if (writeFuzzy(record().perspBlurRadius, value))
        emit perspBlurRadiusChanged();
}

float DraftFilterParamModel::perspBlurCenterX() const { return record().perspBlurCenterX; }
void DraftFilterParamModel::setPerspBlurCenterX(float value)
{
    if (writeFuzzy(record().perspBlurCenterX, value))
        emit perspBlurCenterXChanged();
}

float DraftFilterParamModel::perspBlurCenterY() const { return record().perspBlurCenterY; }
void DraftFilterParamModel::setPerspBlurCenterY(float value)
{
    if (writeFuzzy(record().perspBlurCenterY, value))
        emit perspBlurCenterYChanged();
}

int DraftFilterParamModel::noiseBlurType() const { return record().noiseBlurType; }
void DraftFilterParamModel::setNoiseBlurType(int value)
{
    if (writeExact(record().noiseBlurType, value))
        emit noiseBlurTypeChanged();
}

bool DraftFilterParamModel::noiseBlurSingleColor() const { return record().noiseBlurSingleColor; }
void DraftFilterParamModel::setNoiseBlurSingleColor(bool value)
{
    if (writeExact(record().noiseBlurSingleColor, value))
        emit noiseBlurSingleColorChanged();
}

bool DraftFilterParamModel::noiseBlurBlendColor() const { return record().noiseBlurBlendColor; }
void DraftFilterParamModel::setNoiseBlurBlendColor(bool value)
{
    if (writeExact(record().noiseBlurBlendColor, value))
        emit noiseBlurBlendColorChanged();
}

float DraftFilterParamModel::noiseBlurScale() const { return record().noiseBlurScale; }
void DraftFilterParamModel::setNoiseBlurScale(float value)
{
    if (writeFuzzy(record().noiseBlurScale, value))
        emit noiseBlurScaleChanged();
}

float DraftFilterParamModel::noiseBlurStrength() const { return record().noiseBlurStrength; }
void DraftFilterParamModel::setNoiseBlurStrength(float value)
{
    if (writeFuzzy(record().noiseBlurStrength, value))
        emit noiseBlurStrengthChanged();
}

float DraftFilterParamModel::noiseBlurFrequence() const { return record().noiseBlurFrequence; }
void DraftFilterParamModel::setNoiseBlurFrequence(float value)
{
    if (writeFuzzy(record().noiseBlurFrequence, value))
        emit noiseBlurFrequenceChanged();
}

float DraftFilterParamModel::noiseBlurTurbulence() const { return record().noiseBlurTurbulence; }
void DraftFilterParamModel::setNoiseBlurTurbulence(float value)
{
    if (writeFuzzy(record().noiseBlurTurbulence, value))
        emit noiseBlurTurbulenceChanged();
}

float DraftFilterParamModel::halftoneSize() const { return record().halftoneSize; }
void DraftFilterParamModel::setHalftoneSize(float value)
{
    if (writeFuzzy(record().halftoneSize, value))
        emit halftoneSizeChanged();
}

int DraftFilterParamModel::halftoneType() const { return record().halftoneType; }
void DraftFilterParamModel::setHalftoneType(int value)
{
    if (writeExact(record().halftoneType, value))
        emit halftoneTypeChanged();
}

float DraftFilterParamModel::findEdgeWidth() const { return record().findEdgeWidth; }
void DraftFilterParamModel::setFindEdgeWidth(float value)
{
    if (writeFuzzy(record().findEdgeWidth, value))
        emit findEdgeWidthChanged();
}

float DraftFilterParamModel::glitchHeight() const { return record().glitchHeight; }
void DraftFilterParamModel::setGlitchHeight(float value)
{
    if (writeExact(record().glitchHeight, value))
        emit glitchHeightChanged();
}

float DraftFilterParamModel::glitchStength() const { return record().glitchStength; }
void DraftFilterParamModel::setGlitchStength(float value)
{
    if (writeExact(record().glitchStength, value))
        emit glitchStengthChanged();
}

float DraftFilterParamModel::glitchOffset() const { return record().glitchOffset; }
void DraftFilterParamModel::setGlitchOffset(float value)
{
    if (writeExact(record().glitchOffset, value))
        emit glitchOffsetChanged();
}

QList<float> DraftFilterParamModel::gradientLookup() const
{
    const float* lookup = record().gradientLookup;
    return QList<float>(lookup, lookup + kGradientLookupSize);
}

// A list shorter than the table fills what it has and zeroes the rest, so
// the copy never reads past the list; extra values are ignored.
void DraftFilterParamModel::setGradientLookup(const QList<float>& value)
{
    float* lookup = record().gradientLookup;
    const qsizetype n = std::min<qsizetype>(value.size(), kGradientLookupSize);
    if (n < kGradientLookupSize)
        qWarning() << "DraftFilterParamModel: gradient lookup of" << value.size() << "values, padded to"
                   << kGradientLookupSize;
    std::copy_n(value.constBegin(), n, lookup);
    std::fill(lookup + n, lookup + kGradientLookupSize, 0.f);
    emit gradientLookupChanged();
}

} // namespace orv::app
