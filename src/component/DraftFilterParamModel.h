#pragma once

#include <QList>
#include <QObject>

struct FilterParams;

namespace orv::app {

// The one filter record of the process, the one the engine view is handed
// in setFilter. Zero everywhere at start; GUI thread only.
FilterParams* processFilterParams();

// The filter panels' view on the process's filter record: every property
// reads and writes one field of it, so all instances see one another's
// writes. Setters emit only when the value differs by the field's rule:
// floats fuzzily (the glitch values exactly), integer fields shown as float
// fuzzily before truncation (blur step and size after it), the rest exactly.
class DraftFilterParamModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(bool isBrushMode READ isBrushMode WRITE setIsBrushMode NOTIFY isBrushModeChanged)
    Q_PROPERTY(bool showRaw READ showRaw WRITE setShowRaw NOTIFY showRawChanged)
    Q_PROPERTY(float simpleStrength READ simpleStrength WRITE setSimpleStrength NOTIFY simpleStrengthChanged)
    Q_PROPERTY(float hsvcHue READ hsvcHue WRITE setHsvcHue NOTIFY hsvcHueChanged)
    Q_PROPERTY(float hsvcSaturation READ hsvcSaturation WRITE setHsvcSaturation NOTIFY hsvcSaturationChanged)
    Q_PROPERTY(float hsvcBrightness READ hsvcBrightness WRITE setHsvcBrightness NOTIFY hsvcBrightnessChanged)
    Q_PROPERTY(float hsvcContrast READ hsvcContrast WRITE setHsvcContrast NOTIFY hsvcContrastChanged)
    Q_PROPERTY(float gaussianBlurStep READ gaussianBlurStep WRITE setGaussianBlurStep NOTIFY gaussianBlurStepChanged)
    Q_PROPERTY(float gaussianBlurSize READ gaussianBlurSize WRITE setGaussianBlurSize NOTIFY gaussianBlurSizeChanged)
    Q_PROPERTY(bool gridGetLine READ gridGetLine WRITE setGridGetLine NOTIFY gridGetLineChanged)
    Q_PROPERTY(float gridEdgeW READ gridEdgeW WRITE setGridEdgeW NOTIFY gridEdgeWChanged)
    Q_PROPERTY(float gridDist READ gridDist WRITE setGridDist NOTIFY gridDistChanged)
    Q_PROPERTY(bool gridColorGrid READ gridColorGrid WRITE setGridColorGrid NOTIFY gridColorGridChanged)
    Q_PROPERTY(float grainStrength READ grainStrength WRITE setGrainStrength NOTIFY grainStrengthChanged)
    Q_PROPERTY(float grainVer READ grainVer WRITE setGrainVer NOTIFY grainVerChanged)
    Q_PROPERTY(bool grainColorful READ grainColorful WRITE setGrainColorful NOTIFY grainColorfulChanged)
    Q_PROPERTY(float bloomSpreadten READ bloomSpreadten WRITE setBloomSpreadten NOTIFY bloomSpreadtenChanged)
    Q_PROPERTY(float bloomLighten READ bloomLighten WRITE setBloomLighten NOTIFY bloomLightenChanged)
    Q_PROPERTY(float mosaicSize READ mosaicSize WRITE setMosaicSize NOTIFY mosaicSizeChanged)
    Q_PROPERTY(float sharpenSharpness READ sharpenSharpness WRITE setSharpenSharpness NOTIFY sharpenSharpnessChanged)
    Q_PROPERTY(float dispersionStrength READ dispersionStrength WRITE setDispersionStrength NOTIFY dispersionStrengthChanged)
    Q_PROPERTY(float dispersionCenterX READ dispersionCenterX WRITE setDispersionCenterX NOTIFY dispersionCenterXChanged)
    Q_PROPERTY(float dispersionCenterY READ dispersionCenterY WRITE setDispersionCenterY NOTIFY dispersionCenterYChanged)
    Q_PROPERTY(float colorBalanceShadowR READ colorBalanceShadowR WRITE setColorBalanceShadowR NOTIFY colorBalanceShadowRChanged)
    Q_PROPERTY(float colorBalanceShadowG READ colorBalanceShadowG WRITE setColorBalanceShadowG NOTIFY colorBalanceShadowGChanged)
    Q_PROPERTY(float colorBalanceShadowB READ colorBalanceShadowB WRITE setColorBalanceShadowB NOTIFY colorBalanceShadowBChanged)
    Q_PROPERTY(float colorBalanceMidtonesR READ colorBalanceMidtonesR WRITE setColorBalanceMidtonesR NOTIFY colorBalanceMidtonesRChanged)
    Q_PROPERTY(float colorBalanceMidtonesG READ colorBalanceMidtonesG WRITE setColorBalanceMidtonesG NOTIFY colorBalanceMidtonesGChanged)
    Q_PROPERTY(float colorBalanceMidtonesB READ colorBalanceMidtonesB WRITE setColorBalanceMidtonesB NOTIFY colorBalanceMidtonesBChanged)
    Q_PROPERTY(float colorBalanceHighlightdR READ colorBalanceHighlightdR WRITE setColorBalanceHighlightdR NOTIFY colorBalanceHighlightdRChanged)
    Q_PROPERTY(float colorBalanceHighlightdG READ colorBalanceHighlightdG WRITE setColorBalanceHighlightdG NOTIFY colorBalanceHighlightdGChanged)
    Q_PROPERTY(float colorBalanceHighlightdB READ colorBalanceHighlightdB WRITE setColorBalanceHighlightdB NOTIFY colorBalanceHighlightdBChanged)
    Q_PROPERTY(bool colorBalancePreserveLuminosity READ colorBalancePreserveLuminosity WRITE setColorBalancePreserveLuminosity NOTIFY colorBalancePreserveLuminosityChanged)
    Q_PROPERTY(int curvesRGBA READ curvesRGBA WRITE setCurvesRGBA NOTIFY curvesRGBAChanged)
    Q_PROPERTY(float gradientStrength READ gradientStrength WRITE setGradientStrength NOTIFY gradientStrengthChanged)
    Q_PROPERTY(QList<float> gradientLookup READ gradientLookup WRITE setGradientLookup NOTIFY gradientLookupChanged)
    Q_PROPERTY(float motionBlurAngle READ motionBlurAngle WRITE setMotionBlurAngle NOTIFY motionBlurAngleChanged)
    Q_PROPERTY(float motionBlurDist READ motionBlurDist WRITE setMotionBlurDist NOTIFY motionBlurDistChanged)
    Q_PROPERTY(float perspBlurStrength READ perspBlurStrength WRITE setPerspBlurStrength NOTIFY perspBlurStrengthChanged)
    Q_PROPERTY(float perspBlurRadius READ perspBlurRadius WRITE setPerspBlurRadius NOTIFY perspBlurRadiusChanged)
    Q_PROPERTY(float perspBlurCenterX READ perspBlurCenterX WRITE setPerspBlurCenterX NOTIFY perspBlurCenterXChanged)
    Q_PROPERTY(float perspBlurCenterY READ perspBlurCenterY WRITE setPerspBlurCenterY NOTIFY perspBlurCenterYChanged)
    Q_PROPERTY(int noiseBlurType READ noiseBlurType WRITE setNoiseBlurType NOTIFY noiseBlurTypeChanged)
    Q_PROPERTY(bool noiseBlurSingleColor READ noiseBlurSingleColor WRITE setNoiseBlurSingleColor NOTIFY noiseBlurSingleColorChanged)
    Q_PROPERTY(bool noiseBlurBlendColor READ noiseBlurBlendColor WRITE setNoiseBlurBlendColor NOTIFY noiseBlurBlendColorChanged)
    Q_PROPERTY(float noiseBlurScale READ noiseBlurScale WRITE setNoiseBlurScale NOTIFY noiseBlurScaleChanged)
    Q_PROPERTY(float noiseBlurStrength READ noiseBlurStrength WRITE setNoiseBlurStrength NOTIFY noiseBlurStrengthChanged)
    Q_PROPERTY(float noiseBlurFrequence READ noiseBlurFrequence WRITE setNoiseBlurFrequence NOTIFY noiseBlurFrequenceChanged)
    Q_PROPERTY(float noiseBlurTurbulence READ noiseBlurTurbulence WRITE setNoiseBlurTurbulence NOTIFY noiseBlurTurbulenceChanged)
    Q_PROPERTY(float halftoneSize READ halftoneSize WRITE setHalftoneSize NOTIFY halftoneSizeChanged)
    Q_PROPERTY(int halftoneType READ halftoneType WRITE setHalftoneType NOTIFY halftoneTypeChanged)
    Q_PROPERTY(float findEdgeWidth READ findEdgeWidth WRITE setFindEdgeWidth NOTIFY findEdgeWidthChanged)
    Q_PROPERTY(float glitchHeight READ glitchHeight WRITE setGlitchHeight NOTIFY glitchHeightChanged)
    Q_PROPERTY(float glitchStength READ glitchStength WRITE setGlitchStength NOTIFY glitchStengthChanged)
    Q_PROPERTY(float glitchOffset READ glitchOffset WRITE setGlitchOffset NOTIFY glitchOffsetChanged)

public:
    // Resets the four curve tables to the identity; nothing else.
    explicit DraftFilterParamModel(QObject* parent = nullptr);

    static constexpr int kGradientLookupSize = 256 * 4;

    int type() const;
    bool isBrushMode() const;
    bool showRaw() const;
    float simpleStrength() const;
    float hsvcHue() const;
    float hsvcSaturation() const;
    float hsvcBrightness() const;
    float hsvcContrast() const;
    float gaussianBlurStep() const;
    float gaussianBlurSize() const;
    bool gridGetLine() const;
    float gridEdgeW() const;
    float gridDist() const;
    bool gridColorGrid() const;
    float grainStrength() const;
    float grainVer() const;
    bool grainColorful() const;
    float bloomSpreadten() const;
    float bloomLighten() const;
    float mosaicSize() const;
    float sharpenSharpness() const;
    float dispersionStrength() const;
    float dispersionCenterX() const;
    float dispersionCenterY() const;
    float colorBalanceShadowR() const;
    float colorBalanceShadowG() const;
    float colorBalanceShadowB() const;
    float colorBalanceMidtonesR() const;
    float colorBalanceMidtonesG() const;
    float colorBalanceMidtonesB() const;
    float colorBalanceHighlightdR() const;
    float colorBalanceHighlightdG() const;
    float colorBalanceHighlightdB() const;
    bool colorBalancePreserveLuminosity() const;
    int curvesRGBA() const;
    float gradientStrength() const;
    QList<float> gradientLookup() const;
    float motionBlurAngle() const;
    float motionBlurDist() const;
    float perspBlurStrength() const;
    float perspBlurRadius() const;
    float perspBlurCenterX() const;
    float perspBlurCenterY() const;
    int noiseBlurType() const;
    bool noiseBlurSingleColor() const;
    bool noiseBlurBlendColor() const;
    float noiseBlurScale() const;
    float noiseBlurStrength() const;
    float noiseBlurFrequence() const;
    float noiseBlurTurbulence() const;
    float halftoneSize() const;
    int halftoneType() const;
    float findEdgeWidth() const;
    float glitchHeight() const;
    float glitchStength() const;
    float glitchOffset() const;

    void setType(int value);
    void setIsBrushMode(bool value);
    void setShowRaw(bool value);
    void setSimpleStrength(float value);
    void setHsvcHue(float value);
    void setHsvcSaturation(float value);
    void setHsvcBrightness(float value);
    void setHsvcContrast(float value);
    void setGaussianBlurStep(float value);
    void setGaussianBlurSize(float value);
    void setGridGetLine(bool value);
    void setGridEdgeW(float value);
    void setGridDist(float value);
    void setGridColorGrid(bool value);
    void setGrainStrength(float value);
    void setGrainVer(float value);
    void setGrainColorful(bool value);
    void setBloomSpreadten(float value);
    void setBloomLighten(float value);
    void setMosaicSize(float value);
    void setSharpenSharpness(float value);
    void setDispersionStrength(float value);
    void setDispersionCenterX(float value);
    void setDispersionCenterY(float value);
    void setColorBalanceShadowR(float value);
    void setColorBalanceShadowG(float value);
    void setColorBalanceShadowB(float value);
    void setColorBalanceMidtonesR(float value);
    void setColorBalanceMidtonesG(float value);
    void setColorBalanceMidtonesB(float value);
    void setColorBalanceHighlightdR(float value);
    void setColorBalanceHighlightdG(float value);
    void setColorBalanceHighlightdB(float value);
    void setColorBalancePreserveLuminosity(bool value);
    void setCurvesRGBA(int value);
    void setGradientStrength(float value);
    void setGradientLookup(const QList<float>& value);
    void setMotionBlurAngle(float value);
    void setMotionBlurDist(float value);
    void setPerspBlurStrength(float value);
    void setPerspBlurRadius(float value);
    void setPerspBlurCenterX(float value);
    void setPerspBlurCenterY(float value);
    void setNoiseBlurType(int value);
    void setNoiseBlurSingleColor(bool value);
    void setNoiseBlurBlendColor(bool value);
    void setNoiseBlurScale(float value);
    void setNoiseBlurStrength(float value);
    void setNoiseBlurFrequence(float value);
    void setNoiseBlurTurbulence(float value);
    void setHalftoneSize(float value);
    void setHalftoneType(int value);
    void setFindEdgeWidth(float value);
    void setGlitchHeight(float value);
    void setGlitchStength(float value);
    void setGlitchOffset(float value);

signals:
    void glitchHeightChanged();
    void glitchOffsetChanged();
    void glitchStengthChanged();
    void typeChanged();
    void showRawChanged();
    void isBrushModeChanged();
    void simpleStrengthChanged();
    void hsvcHueChanged();
    void hsvcSaturationChanged();
    void hsvcBrightnessChanged();
    void hsvcContrastChanged();
    void gaussianBlurStepChanged();
    void gaussianBlurSizeChanged();
    void gridGetLineChanged();
    void gridEdgeWChanged();
    void gridDistChanged();
    void gridColorGridChanged();
    void grainStrengthChanged();
    void grainVerChanged();
    void grainColorfulChanged();
    void bloomSpreadtenChanged();
    void bloomLightenChanged();
    void mosaicSizeChanged();
    void sharpenSharpnessChanged();
    void dispersionStrengthChanged();
    void dispersionCenterXChanged();
    void dispersionCenterYChanged();
    void colorBalanceShadowRChanged();
    void colorBalanceShadowGChanged();
    void colorBalanceShadowBChanged();
    void colorBalanceMidtonesRChanged();
    void colorBalanceMidtonesGChanged();
    void colorBalanceMidtonesBChanged();
    void colorBalanceHighlightdRChanged();
    void colorBalanceHighlightdGChanged();
    void colorBalanceHighlightdBChanged();
    void colorBalancePreserveLuminosityChanged();
    void curvesRGBAChanged();
    void curvesRGBChanged();
    void gradientStrengthChanged();
    void gradientLookupChanged();
    void motionBlurAngleChanged();
    void motionBlurDistChanged();
    void perspBlurStrengthChanged();
    void perspBlurRadiusChanged();
    void perspBlurCenterXChanged();
    void perspBlurCenterYChanged();
    void noiseBlurTypeChanged();
    void noiseBlurSingleColorChanged();
    void noiseBlurBlendColorChanged();
    void noiseBlurScaleChanged();
    void noiseBlurStrengthChanged();
    void noiseBlurFrequenceChanged();
    void noiseBlurTurbulenceChanged();
    void halftoneSizeChanged();
    void halftoneTypeChanged();
    void findEdgeWidthChanged();
};

} // namespace orv::app
