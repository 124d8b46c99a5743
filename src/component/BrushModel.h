#pragma once

// One engine brush as the screens see it. Every setting is a property read
// from and written to the engine brush under its parameter key on each call;
// the model keeps no copy. Its own state is the thumbnail, two list flags and
// the number of the latest thumbnail request.
#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantList>

class IOrvBrush;

namespace orv::app {

// The brush parameter keys, one constant per key, for the whole program.
namespace BrushKeys {
    extern const QString name;
    extern const QString id;
    extern const QString pkgId;
    extern const QString userId;
    extern const QString creator;
    extern const QString sellerNick;
    extern const QString iconPath;
    extern const QString texPath;
    extern const QString maskTexPath;
    extern const QString visible;
    extern const QString rotFlowFinger;
    extern const QString reverseTex;
    extern const QString texPingpu;
    extern const QString useTexOffset;
    extern const QString useShape;
    extern const QString reverseShape;
    extern const QString supportPressure;
    extern const QString buildin;
    extern const QString square;
    extern const QString rgbToAlpha;
    extern const QString speedPress;
    extern const QString holAlpInd;
    extern const QString transmit;
    extern const QString pressReverse;
    extern const QString pressUsePercent;
    extern const QString spread;
    extern const QString spreadXY;
    extern const QString openColorRand;
    extern const QString allBrushRect;
    extern const QString roundnessHori;
    extern const QString noAA;
    extern const QString openTaper;
    extern const QString taperEffect;
    extern const QString newSpaceCalType;
    extern const QString border;
    extern const QString waterBorder;
    extern const QString eraser;
    extern const QString pixelPen;
    extern const QString texOffsetType;
    extern const QString openColorPres;
    extern const QString opacitySmooth;
    extern const QString useTex;
    extern const QString brushFlowSmooth;
    extern const QString shapeColor;
    extern const QString mixColOpen;
    extern const QString color;
    extern const QString contrast;
    extern const QString ver;
    extern const QString hollowCol;
    extern const QString spreadPoints;
    extern const QString stronglyMix;
    extern const QString hoverCursorStyle;
    extern const QString paintCursorStyle;
    extern const QString ownerId;
    extern const QString sellerId;
    extern const QString shapeFilterType;
    extern const QString renderCount;
    extern const QString blendType;
    extern const QString texBlendType;
    extern const QString borderBlendType;
    extern const QString engineVer;
    extern const QString shapeRotType;
    extern const QString depth;
    extern const QString width;
    extern const QString minWidth;
    extern const QString maxWidth;
    extern const QString alpha;
    extern const QString brushFlow;
    extern const QString smallWidth;
    extern const QString dynamicWidth;
    extern const QString smallAlpha;
    extern const QString dynamicAlpha;
    extern const QString spacing;
    extern const QString dynamicSpa;
    extern const QString rotation;
    extern const QString dynamicRot;
    extern const QString roundness;
    extern const QString hardness;
    extern const QString texScale;
    extern const QString smallBrushFlow;
    extern const QString dynamicBrushFlow;
    extern const QString hollowVal;
    extern const QString hollowAlp;
    extern const QString smallWidthPercent;
    extern const QString smallBrushFlowPercent;
    extern const QString smearStrength;
    extern const QString spreadVal;
    extern const QString dynamicSpreadPoints;
    extern const QString colorRandH;
    extern const QString colorRandS;
    extern const QString colorRandV;
    extern const QString smearLen;
    extern const QString smearTaper;
    extern const QString smearBlur;
    extern const QString taperHeadLength;
    extern const QString taperTailLength;
    extern const QString taperSize;
    extern const QString taperOpacity;
    extern const QString smoothStrength;
    extern const QString borderWidth;
    extern const QString borderStren;
    extern const QString bruBlendStren;
    extern const QString waterBorderStren;
    extern const QString waterBorderBleStren;
    extern const QString texOffsetVal;
    extern const QString texRotAngle;
    extern const QString depth2;
    extern const QString dynamicDepth2;
    extern const QString roundnessDynamic;
    extern const QString roundnessMin;
    extern const QString colorRandC;
    extern const QString colorPresH;
    extern const QString colorPresS;
    extern const QString colorPresV;
    extern const QString colorPresC;
    extern const QString colPreMinP;
    extern const QString fingerPress;
    extern const QString bruWMaxScale;
    extern const QString bruWScale;
    extern const QString mixColStren;
    extern const QString mixColLen;
    extern const QString mixColWatStren;
    extern const QString mixColLight;
    extern const QString mixColTaper;
    extern const QString smearLight;
    extern const QString useDualBrush;
    extern const QString dualBrushId;
    extern const QString dualBlendMode;
    extern const QString shapeDynFlipX;
    extern const QString shapeDynFlipY;
    extern const QString waterBorderDepth;
    extern const QString fingerPressureFade;
    extern const QString widthPressFun;
    extern const QString flowPressFun;
    extern const QString comeFrom;
    extern const QString assistBrush;
    extern const QString useTexColor;
    extern const QString texSampCenter;
    extern const QString texDragOffset;
    extern const QString texOffsetLineRand;
    extern const QString noUseStroke;
    extern const QString strokeBrushId;
    extern const QString strokeWidth;
    extern const QString strokeColorInd;
    extern const QString fillAlpha;
    extern const QString blurStep;
    extern const QString blurSize;
    extern const QString strokeBru;
    extern const QString rgbAssiColScal;
    extern const QString pressureCurvePoints;
    extern const QString pressureCurveIndependent;
    extern const QString tiltOpened;
    extern const QString tiltActiveAngle;
    extern const QString tiltFlow;
    extern const QString tiltGradient;
    extern const QString tiltSpread;
    extern const QString tiltW;
    extern const QString ribbon;
} // namespace BrushKeys

class BrushModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage thumb READ thumb WRITE setThumb NOTIFY thumbChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString id READ brushId CONSTANT)
    Q_PROPERTY(QString pkgId READ pkgId CONSTANT)
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(QString creator READ creator WRITE setCreator NOTIFY creatorChanged)
    Q_PROPERTY(QString sellerNick READ sellerNick CONSTANT)
    Q_PROPERTY(QString iconPath READ iconPath WRITE setIconPath NOTIFY iconPathChanged)
    Q_PROPERTY(QString texPath READ texPath WRITE setTexPath NOTIFY texPathChanged)
    Q_PROPERTY(QString maskTexPath READ maskTexPath WRITE setMaskTexPath NOTIFY maskTexPathChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool rotFlowFinger READ rotFlowFinger WRITE setRotFlowFinger NOTIFY rotFlowFingerChanged)
    Q_PROPERTY(bool reverseTex READ reverseTex WRITE setReverseTex NOTIFY reverseTexChanged)
    Q_PROPERTY(bool bruTexPingpu READ bruTexPingpu WRITE setBruTexPingpu NOTIFY bruTexPingpuChanged)
    Q_PROPERTY(bool useTexOffset READ useTexOffset WRITE setUseTexOffset NOTIFY useTexOffsetChanged)
    Q_PROPERTY(bool useShape READ useShape WRITE setUseShape NOTIFY useShapeChanged)
    Q_PROPERTY(bool reverseShape READ reverseShape WRITE setReverseShape NOTIFY reverseShapeChanged)
    Q_PROPERTY(bool supportPressure READ supportPressure WRITE setSupportPressure NOTIFY supportPressureChanged)
    Q_PROPERTY(bool buildIn READ buildIn WRITE setBuildIn NOTIFY buildInChanged)
    Q_PROPERTY(bool square READ square WRITE setSquare NOTIFY squareChanged)
    Q_PROPERTY(bool rgbToAlpha READ rgbToAlpha WRITE setRgbToAlpha NOTIFY rgbToAlphaChanged)
    Q_PROPERTY(bool speedPress READ speedPress WRITE setSpeedPress NOTIFY speedPressChanged)
    Q_PROPERTY(bool holAlpInd READ holAlpInd WRITE setHolAlpInd NOTIFY holAlpIndChanged)
    Q_PROPERTY(bool transmit READ transmit WRITE setTransmit NOTIFY transmitChanged)
    Q_PROPERTY(bool pressReverse READ pressReverse WRITE setPressReverse NOTIFY pressReverseChanged)
    Q_PROPERTY(bool pressUsePercent READ pressUsePercent WRITE setPressUsePercent NOTIFY pressUsePercentChanged)
    Q_PROPERTY(bool spread READ spread WRITE setSpread NOTIFY spreadChanged)
    Q_PROPERTY(bool spreadXY READ spreadXY WRITE setSpreadXY NOTIFY spreadXYChanged)
    Q_PROPERTY(bool openColorRand READ openColorRand WRITE setOpenColorRand NOTIFY openColorRandChanged)
    Q_PROPERTY(bool allBrushRect READ allBrushRect WRITE setAllBrushRect NOTIFY allBrushRectChanged)
    Q_PROPERTY(bool roundNessHori READ roundNessHori WRITE setRoundNessHori NOTIFY roundNessHoriChanged)
    Q_PROPERTY(bool noAA READ noAA WRITE setNoAA NOTIFY noAAChanged)
    Q_PROPERTY(bool openTaper READ openTaper WRITE setOpenTaper NOTIFY openTaperChanged)
    Q_PROPERTY(bool taperEffect READ taperEffect WRITE setTaperEffect NOTIFY taperEffectChanged)
    Q_PROPERTY(bool newSpaceCalType READ newSpaceCalType WRITE setNewSpaceCalType NOTIFY newSpaceCalTypeChanged)
    Q_PROPERTY(bool border READ border WRITE setBorder NOTIFY borderChanged)
    Q_PROPERTY(bool waterBorder READ waterBorder WRITE setWaterBorder NOTIFY waterBorderChanged)
    Q_PROPERTY(bool eraser READ eraser WRITE setEraser NOTIFY eraserChanged)
    Q_PROPERTY(bool pixelPen READ pixelPen WRITE setPixelPen NOTIFY pixelPenChanged)
    Q_PROPERTY(bool texOffsetType READ texOffsetType WRITE setTexOffsetType NOTIFY texOffsetTypeChanged)
    Q_PROPERTY(bool openColorPres READ openColorPres WRITE setOpenColorPres NOTIFY openColorPresChanged)
    Q_PROPERTY(bool opacitySmooth READ opacitySmooth WRITE setOpacitySmooth NOTIFY opacitySmoothChanged)
    Q_PROPERTY(bool useTex READ useTex WRITE setUseTex NOTIFY useTexChanged)
    Q_PROPERTY(bool brushFlowSmooth READ brushFlowSmooth WRITE setBrushFlowSmooth NOTIFY brushFlowSmoothChanged)
    Q_PROPERTY(bool shapeColor READ shapeColor WRITE setShapeColor NOTIFY shapeColorChanged)
    Q_PROPERTY(bool mixColOpen READ mixColOpen WRITE setMixColOpen NOTIFY mixColOpenChanged)
    Q_PROPERTY(int color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int contrast READ contrast WRITE setContrast NOTIFY contrastChanged)
    Q_PROPERTY(int ver READ ver WRITE setVer NOTIFY verChanged)
    Q_PROPERTY(int hollowCol READ hollowCol WRITE setHollowCol NOTIFY hollowColChanged)
    Q_PROPERTY(int spreadPoints READ spreadPoints WRITE setSpreadPoints NOTIFY spreadPointsChanged)
    Q_PROPERTY(int stronglyMix READ stronglyMix WRITE setStronglyMix NOTIFY stronglyMixChanged)
    Q_PROPERTY(int hoverCursorStyle READ hoverCursorStyle WRITE setHoverCursorStyle NOTIFY hoverCursorStyleChanged)
    Q_PROPERTY(int paintCursorStyle READ paintCursorStyle WRITE setPaintCursorStyle NOTIFY paintCursorStyleChanged)
    Q_PROPERTY(int ownerId READ ownerId WRITE setOwnerId NOTIFY ownerIdChanged)
    Q_PROPERTY(int sellerId READ sellerId WRITE setSellerId NOTIFY sellerIdChanged)
    Q_PROPERTY(int shapeFilterType READ shapeFilterType WRITE setShapeFilterType NOTIFY shapeFilterTypeChanged)
    Q_PROPERTY(int renderCount READ renderCount WRITE setRenderCount NOTIFY renderCountChanged)
    Q_PROPERTY(int blendType READ blendType WRITE setBlendType NOTIFY blendTypeChanged)
    Q_PROPERTY(int texBlendType READ texBlendType WRITE setTexBlendType NOTIFY texBlendTypeChanged)
    Q_PROPERTY(int borderBlendType READ borderBlendType WRITE setBorderBlendType NOTIFY borderBlendTypeChanged)
    Q_PROPERTY(int engineVer READ engineVer WRITE setEngineVer NOTIFY engineVerChanged)
    Q_PROPERTY(int shapeRotType READ shapeRotType WRITE setShapeRotType NOTIFY shapeRotTypeChanged)
    Q_PROPERTY(int depth READ depth WRITE setDepth NOTIFY depthChanged)
    Q_PROPERTY(float width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(float minWidth READ minWidth WRITE setMinWidth)
    Q_PROPERTY(float maxWidth READ maxWidth WRITE setMaxWidth NOTIFY maxWidthChanged)
    Q_PROPERTY(float alpha READ alpha WRITE setAlpha NOTIFY alphaChanged)
    Q_PROPERTY(float brushFlow READ brushFlow WRITE setBrushFlow NOTIFY brushFlowChanged)
    Q_PROPERTY(float smallWidth READ smallWidth WRITE setSmallWidth NOTIFY smallWidthChanged)
    Q_PROPERTY(float dynamicWidth READ dynamicWidth WRITE setDynamicWidth NOTIFY dynamicWidthChanged)
    Q_PROPERTY(float smallAlpha READ smallAlpha WRITE setSmallAlpha NOTIFY smallAlphaChanged)
    Q_PROPERTY(float dynamicAlpha READ dynamicAlpha WRITE setDynamicAlpha NOTIFY dynamicAlphaChanged)
    Q_PROPERTY(float spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(float dynamicSpa READ dynamicSpa WRITE setDynamicSpa NOTIFY dynamicSpaChanged)
    Q_PROPERTY(float rotation READ rotation WRITE setRotation NOTIFY rotationChanged)
    Q_PROPERTY(float dynamicRot READ dynamicRot WRITE setDynamicRot NOTIFY dynamicRotChanged)
    Q_PROPERTY(float roundness READ roundness WRITE setRoundness NOTIFY roundnessChanged)
    Q_PROPERTY(float hardness READ hardness WRITE setHardness NOTIFY hardnessChanged)
    Q_PROPERTY(float texScale READ texScale WRITE setTexScale NOTIFY texScaleChanged)
    Q_PROPERTY(float smallBrushFlow READ smallBrushFlow WRITE setSmallBrushFlow NOTIFY smallBrushFlowChanged)
    Q_PROPERTY(float dynamicBrushFlow READ dynamicBrushFlow WRITE setDynamicBrushFlow NOTIFY dynamicBrushFlowChanged)
    Q_PROPERTY(float hollowVal READ hollowVal WRITE setHollowVal NOTIFY hollowValChanged)
    Q_PROPERTY(float hollowAlp READ hollowAlp WRITE setHollowAlp NOTIFY hollowAlpChanged)
    Q_PROPERTY(float smallWidthPercent READ smallWidthPercent WRITE setSmallWidthPercent NOTIFY smallWidthPercentChanged)
    Q_PROPERTY(float smallBrushFlowPercent READ smallBrushFlowPercent WRITE setSmallBrushFlowPercent NOTIFY smallBrushFlowPercentChanged)
    Q_PROPERTY(float smearStrength READ smearStrength WRITE setSmearStrength NOTIFY smearStrengthChanged)
    Q_PROPERTY(float spreadVal READ spreadVal WRITE setSpreadVal NOTIFY spreadValChanged)
    Q_PROPERTY(float dynamicSpreadPoints READ dynamicSpreadPoints WRITE setDynamicSpreadPoints NOTIFY dynamicSpreadPointsChanged)
    Q_PROPERTY(float colorRandH READ colorRandH WRITE setColorRandH NOTIFY colorRandHChanged)
    Q_PROPERTY(float colorRandS READ colorRandS WRITE setColorRandS NOTIFY colorRandSChanged)
    Q_PROPERTY(float colorRandV READ colorRandV WRITE setColorRandV NOTIFY colorRandVChanged)
    Q_PROPERTY(float smearLen READ smearLen WRITE setSmearLen NOTIFY smearLenChanged)
    Q_PROPERTY(float smearTaper READ smearTaper WRITE setSmearTaper NOTIFY smearTaperChanged)
    Q_PROPERTY(float smearBlur READ smearBlur WRITE setSmearBlur NOTIFY smearBlurChanged)
    Q_PROPERTY(float taperHeadLength READ taperHeadLength WRITE setTaperHeadLength NOTIFY taperHeadLengthChanged)
    Q_PROPERTY(float taperTailLength READ taperTailLength WRITE setTaperTailLength NOTIFY taperTailLengthChanged)
    Q_PROPERTY(float taperSize READ taperSize WRITE setTaperSize NOTIFY taperSizeChanged)
    Q_PROPERTY(float taperOpacity READ taperOpacity WRITE setTaperOpacity NOTIFY taperOpacityChanged)
    Q_PROPERTY(float smoothStrength READ smoothStrength WRITE setSmoothStrength NOTIFY smoothStrengthChanged)
    Q_PROPERTY(float borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    Q_PROPERTY(float borderStren READ borderStren WRITE setBorderStren NOTIFY borderStrenChanged)
    Q_PROPERTY(float bruBlendStren READ bruBlendStren WRITE setBruBlendStren NOTIFY bruBlendStrenChanged)
    Q_PROPERTY(float waterBorderStren READ waterBorderStren WRITE setWaterBorderStren NOTIFY waterBorderStrenChanged)
    Q_PROPERTY(float waterBorderBleStren READ waterBorderBleStren WRITE setWaterBorderBleStren NOTIFY waterBorderBleStrenChanged)
    Q_PROPERTY(float texOffsetV2 READ texOffsetV2 WRITE setTexOffsetV2 NOTIFY texOffsetV2Changed)
    Q_PROPERTY(float texRotAngle READ texRotAngle WRITE setTexRotAngle NOTIFY texRotAngleChanged)
    Q_PROPERTY(float depth2 READ depth2 WRITE setDepth2 NOTIFY depth2Changed)
    Q_PROPERTY(float dynamicDepth2 READ dynamicDepth2 WRITE setDynamicDepth2 NOTIFY dynamicDepth2Changed)
    Q_PROPERTY(float roundnessDynamic READ roundnessDynamic WRITE setRoundnessDynamic NOTIFY roundnessDynamicChanged)
    Q_PROPERTY(float roundnessMin READ roundnessMin WRITE setRoundnessMin NOTIFY roundnessMinChanged)
    Q_PROPERTY(float colorRandC READ colorRandC WRITE setColorRandC NOTIFY colorRandCChanged)
    Q_PROPERTY(float colorPresH READ colorPresH WRITE setColorPresH NOTIFY colorPresHChanged)
    Q_PROPERTY(float colorPresS READ colorPresS WRITE setColorPresS NOTIFY colorPresSChanged)
    Q_PROPERTY(float colorPresV READ colorPresV WRITE setColorPresV NOTIFY colorPresVChanged)
    Q_PROPERTY(float colorPresC READ colorPresC WRITE setColorPresC NOTIFY colorPresCChanged)
    Q_PROPERTY(float colorPresMinP READ colorPresMinP WRITE setColorPresMinP NOTIFY colorPresMinPChanged)
    Q_PROPERTY(float fingerPress READ fingerPress WRITE setFingerPress NOTIFY fingerPressChanged)
    Q_PROPERTY(float bruWMaxScale READ bruWMaxScale WRITE setBruWMaxScale NOTIFY bruWMaxScaleChanged)
    Q_PROPERTY(float bruWScale READ bruWScale WRITE setBruWScale NOTIFY bruWScaleChanged)
    Q_PROPERTY(float mixColStren READ mixColStren WRITE setMixColStren NOTIFY mixColStrenChanged)
    Q_PROPERTY(float mixColLen READ mixColLen WRITE setMixColLen NOTIFY mixColLenChanged)
    Q_PROPERTY(float mixColWatStren READ mixColWatStren WRITE setMixColWatStren NOTIFY mixColWatStrenChanged)
    Q_PROPERTY(float mixColLight READ mixColLight WRITE setMixColLight NOTIFY mixColLightChanged)
    Q_PROPERTY(float mixColTaper READ mixColTaper WRITE setMixColTaper NOTIFY mixColTaperChanged)
    Q_PROPERTY(bool isTop READ isTop WRITE setIsTop NOTIFY isTopChanged)
    Q_PROPERTY(bool selectedForUpload READ selectedForUpload WRITE setSelectedForUpload NOTIFY isSelectedForUpload)
    Q_PROPERTY(float smearLight READ smearLight WRITE setSmearLight NOTIFY smearLightChanged)
    Q_PROPERTY(bool useDualBrush READ useDualBrush WRITE setUseDualBrush NOTIFY useDualBrushChanged)
    Q_PROPERTY(QString dualBrushId READ dualBrushId WRITE setDualBrushId NOTIFY dualBrushIdChanged)
    Q_PROPERTY(int dualBlendMode READ dualBlendMode WRITE setDualBlendMode NOTIFY dualBlendModeChanged)
    Q_PROPERTY(bool dynamicFlipX READ dynamicFlipX WRITE setDynamicFlipX NOTIFY dynamicFlipXChanged)
    Q_PROPERTY(bool dynamicFlipY READ dynamicFlipY WRITE setDynamicFlipY NOTIFY dynamicFlipYChanged)
    Q_PROPERTY(float waterBorderDepth READ waterBorderDepth WRITE setWaterBorderDepth NOTIFY waterBorderDepthChanged)
    Q_PROPERTY(bool fingerPresFade READ fingerPresFade WRITE setFingerPresFade NOTIFY fingerPresFadeChanged)
    Q_PROPERTY(float roundNesMin READ roundNesMin WRITE setRoundNesMin NOTIFY roundNesMinChanged)
    Q_PROPERTY(float widthPresFun READ widthPresFun WRITE setWidthPresFun NOTIFY widthPresFunChanged)
    Q_PROPERTY(float flowPresFun READ flowPresFun WRITE setFlowPresFun NOTIFY flowPresFunChanged)
    Q_PROPERTY(int comeFrom READ comeFrom WRITE setComeFrom NOTIFY comeFromChanged)
    Q_PROPERTY(bool isAssistBrush READ isAssistBrush WRITE setIsAssistBrush NOTIFY isAssistBrushChanged)
    Q_PROPERTY(bool useTexColor READ useTexColor WRITE setUseTexColor NOTIFY useTexColorChanged)
    Q_PROPERTY(bool texSampCenter READ texSampCenter WRITE setTexSampCenter NOTIFY texSampCenterChanged)
    Q_PROPERTY(float texDragOffset READ texDragOffset WRITE setTexDragOffset NOTIFY texDragOffsetChanged)
    Q_PROPERTY(bool texOffsetLineRnd READ texOffsetLineRnd WRITE setTexOffsetLineRnd NOTIFY texOffsetLineRndChanged)
    Q_PROPERTY(bool noUseStroke READ noUseStroke WRITE setNoUseStroke NOTIFY noUseStrokeChanged)
    Q_PROPERTY(QString strokeBrushId READ strokeBrushId WRITE setStrokeBrushId NOTIFY strokeBrushIdChanged)
    Q_PROPERTY(float strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(bool strokeColorInd READ strokeColorInd WRITE setStrokeColorInd NOTIFY strokeColorIndChanged)
    Q_PROPERTY(float fillAlpha READ fillAlpha WRITE setFillAlpha NOTIFY fillAlphaChanged)
    Q_PROPERTY(int blurStep READ blurStep WRITE setBlurStep NOTIFY blurStepChanged)
    Q_PROPERTY(int blurSize READ blurSize WRITE setBlurSize NOTIFY blurSizeChanged)
    Q_PROPERTY(bool isStrokeBru READ isStrokeBru WRITE setIsStrokeBru NOTIFY isStrokeBruChanged)
    Q_PROPERTY(bool rgbAssiColScal READ rgbAssiColScal WRITE setRgbAssiColScal NOTIFY rgbAssiColScalChanged)
    Q_PROPERTY(QVariantList pressureCurvePoints READ pressureCurvePoints WRITE setPressureCurvePoints NOTIFY pressureCurvePointsChanged)
    Q_PROPERTY(bool pressureCurveIndependent READ pressureCurveIndependent WRITE setPressureCurveIndependent NOTIFY pressureCurveIndependentChanged)
    Q_PROPERTY(bool tiltOpened READ tiltOpened WRITE setTiltOpened NOTIFY tiltOpenedChanged)
    Q_PROPERTY(float tiltActiveAngle READ tiltActiveAngle WRITE setTiltActiveAngle NOTIFY tiltActiveAngleChanged)
    Q_PROPERTY(float tiltFlow READ tiltFlow WRITE setTiltFlow NOTIFY tiltFlowChanged)
    Q_PROPERTY(float tiltGradient READ tiltGradient WRITE setTiltGradient NOTIFY tiltGradientChanged)
    Q_PROPERTY(float tiltSpread READ tiltSpread WRITE setTiltSpread NOTIFY tiltSpreadChanged)
    Q_PROPERTY(float tiltWidth READ tiltWidth WRITE setTiltWidth NOTIFY tiltWidthChanged)
    Q_PROPERTY(bool ribbon READ ribbon WRITE setRibbon NOTIFY ribbonChanged)

public:
    explicit BrushModel(QObject* parent = nullptr);

    // Binds or rebinds the engine brush; emits nothing. The brush library
    // owns the brush and must outlive the binding.
    void setBrush(IOrvBrush* brush) { m_brush = brush; }
    // The same under the name the bridge code uses.
    void setInternalBrush(IOrvBrush* brush) { setBrush(brush); }
    // Native only: QML never holds engine objects.
    IOrvBrush* getInternalBrush() const { return m_brush; }
    // Number of the latest thumbnail request.
    qint64 thumbRequest() const { return m_thumbRequest; }

    Q_INVOKABLE QString getPackageId() const;
    Q_INVOKABLE bool isValidBursh() const { return false; }
    Q_INVOKABLE void setMaskTexPathReal(const QString& newMaskTexPath);
    Q_INVOKABLE bool hasDualBrush() const;
    // The same under the name the bridge code uses.
    bool hasAssistBrush() const { return hasDualBrush(); }
    // New models without a parent on every call; the caller (from QML, the
    // JavaScript engine) owns them. Null without a brush.
    Q_INVOKABLE orv::app::BrushModel* getStrokeBrush() const;
    Q_INVOKABLE orv::app::BrushModel* getAssistBrush() const;
    Q_INVOKABLE bool setStrokeBrush(orv::app::BrushModel* model);
    Q_INVOKABLE bool setAssistBrush(orv::app::BrushModel* model);
    Q_INVOKABLE bool clearAssistBrush();
    Q_INVOKABLE bool swapMainAssistBrush();
    // type is the brush library's BrushType. Only the latest request of the
    // model may change its thumbnail.
    Q_INVOKABLE void updateThumb(int type, const QColor& color, const QColor& color2);

    QImage thumb() const;
    void setThumb(const QImage& v);
    QString name() const;
    void setName(const QString& v);
    QString brushId() const;
    QString pkgId() const;
    QString userId() const;
    QString creator() const;
    void setCreator(const QString& v);
    QString sellerNick() const;
    QString iconPath() const;
    void setIconPath(const QString& v);
    QString texPath() const;
    void setTexPath(const QString& v);
    QString maskTexPath() const;
    void setMaskTexPath(const QString& v);
    bool visible() const;
    void setVisible(bool v);
    bool rotFlowFinger() const;
    void setRotFlowFinger(bool v);
    bool reverseTex() const;
    void setReverseTex(bool v);
    bool bruTexPingpu() const;
    void setBruTexPingpu(bool v);
    bool useTexOffset() const;
    void setUseTexOffset(bool v);
    bool useShape() const;
    void setUseShape(bool v);
    bool reverseShape() const;
    void setReverseShape(bool v);
    bool supportPressure() const;
    void setSupportPressure(bool v);
    bool buildIn() const;
    void setBuildIn(bool v);
    bool square() const;
    void setSquare(bool v);
    bool rgbToAlpha() const;
    void setRgbToAlpha(bool v);
    bool speedPress() const;
    void setSpeedPress(bool v);
    bool holAlpInd() const;
    void setHolAlpInd(bool v);
    bool transmit() const;
    void setTransmit(bool v);
    bool pressReverse() const;
    void setPressReverse(bool v);
    bool pressUsePercent() const;
    void setPressUsePercent(bool v);
    bool spread() const;
    void setSpread(bool v);
    bool spreadXY() const;
    void setSpreadXY(bool v);
    bool openColorRand() const;
    void setOpenColorRand(bool v);
    bool allBrushRect() const;
    void setAllBrushRect(bool v);
    bool roundNessHori() const;
    void setRoundNessHori(bool v);
    bool noAA() const;
    void setNoAA(bool v);
    bool openTaper() const;
    void setOpenTaper(bool v);
    bool taperEffect() const;
    void setTaperEffect(bool v);
    bool newSpaceCalType() const;
    void setNewSpaceCalType(bool v);
    bool border() const;
    void setBorder(bool v);
    bool waterBorder() const;
    void setWaterBorder(bool v);
    bool eraser() const;
    void setEraser(bool v);
    bool pixelPen() const;
    void setPixelPen(bool v);
    bool texOffsetType() const;
    void setTexOffsetType(bool v);
    bool openColorPres() const;
    void setOpenColorPres(bool v);
    bool opacitySmooth() const;
    void setOpacitySmooth(bool v);
    bool useTex() const;
    void setUseTex(bool v);
    bool brushFlowSmooth() const;
    void setBrushFlowSmooth(bool v);
    bool shapeColor() const;
    void setShapeColor(bool v);
    bool mixColOpen() const;
    void setMixColOpen(bool v);
    int color() const;
    void setColor(int v);
    int contrast() const;
    void setContrast(int v);
    int ver() const;
    void setVer(int v);
    int hollowCol() const;
    void setHollowCol(int v);
    int spreadPoints() const;
    void setSpreadPoints(int v);
    int stronglyMix() const;
    void setStronglyMix(int v);
    int hoverCursorStyle() const;
    void setHoverCursorStyle(int v);
    int paintCursorStyle() const;
    void setPaintCursorStyle(int v);
    int ownerId() const;
    void setOwnerId(int v);
    int sellerId() const;
    void setSellerId(int v);
    int shapeFilterType() const;
    void setShapeFilterType(int v);
    int renderCount() const;
    void setRenderCount(int v);
    int blendType() const;
    void setBlendType(int v);
    int texBlendType() const;
    void setTexBlendType(int v);
    int borderBlendType() const;
    void setBorderBlendType(int v);
    int engineVer() const;
    void setEngineVer(int v);
    int shapeRotType() const;
    void setShapeRotType(int v);
    int depth() const;
    void setDepth(int v);
    float width() const;
    void setWidth(float v);
    float minWidth() const;
    void setMinWidth(float v);
    float maxWidth() const;
    void setMaxWidth(float v);
    float alpha() const;
    void setAlpha(float v);
    float brushFlow() const;
    void setBrushFlow(float v);
    float smallWidth() const;
    void setSmallWidth(float v);
    float dynamicWidth() const;
    void setDynamicWidth(float v);
    float smallAlpha() const;
    void setSmallAlpha(float v);
    float dynamicAlpha() const;
    void setDynamicAlpha(float v);
    float spacing() const;
    void setSpacing(float v);
    float dynamicSpa() const;
    void setDynamicSpa(float v);
    float rotation() const;
    void setRotation(float v);
    float dynamicRot() const;
    void setDynamicRot(float v);
    float roundness() const;
    void setRoundness(float v);
    float hardness() const;
    void setHardness(float v);
    float texScale() const;
    void setTexScale(float v);
    float smallBrushFlow() const;
    void setSmallBrushFlow(float v);
    float dynamicBrushFlow() const;
    void setDynamicBrushFlow(float v);
    float hollowVal() const;
    void setHollowVal(float v);
    float hollowAlp() const;
    void setHollowAlp(float v);
    float smallWidthPercent() const;
    void setSmallWidthPercent(float v);
    float smallBrushFlowPercent() const;
    void setSmallBrushFlowPercent(float v);
    float smearStrength() const;
    void setSmearStrength(float v);
    float spreadVal() const;
    void setSpreadVal(float v);
    float dynamicSpreadPoints() const;
    void setDynamicSpreadPoints(float v);
    float colorRandH() const;
    void setColorRandH(float v);
    float colorRandS() const;
    void setColorRandS(float v);
    float colorRandV() const;
    void setColorRandV(float v);
    float smearLen() const;
    void setSmearLen(float v);
    float smearTaper() const;
    void setSmearTaper(float v);
    float smearBlur() const;
    void setSmearBlur(float v);
    float taperHeadLength() const;
    void setTaperHeadLength(float v);
    float taperTailLength() const;
    void setTaperTailLength(float v);
    float taperSize() const;
    void setTaperSize(float v);
    float taperOpacity() const;
    void setTaperOpacity(float v);
    float smoothStrength() const;
    void setSmoothStrength(float v);
    float borderWidth() const;
    void setBorderWidth(float v);
    float borderStren() const;
    void setBorderStren(float v);
    float bruBlendStren() const;
    void setBruBlendStren(float v);
    float waterBorderStren() const;
    void setWaterBorderStren(float v);
    float waterBorderBleStren() const;
    void setWaterBorderBleStren(float v);
    float texOffsetV2() const;
    void setTexOffsetV2(float v);
    float texRotAngle() const;
    void setTexRotAngle(float v);
    float depth2() const;
    void setDepth2(float v);
    float dynamicDepth2() const;
    void setDynamicDepth2(float v);
    float roundnessDynamic() const;
    void setRoundnessDynamic(float v);
    float roundnessMin() const;
    void setRoundnessMin(float v);
    float colorRandC() const;
    void setColorRandC(float v);
    float colorPresH() const;
    void setColorPresH(float v);
    float colorPresS() const;
    void setColorPresS(float v);
    float colorPresV() const;
    void setColorPresV(float v);
    float colorPresC() const;
    void setColorPresC(float v);
    float colorPresMinP() const;
    void setColorPresMinP(float v);
    float fingerPress() const;
    void setFingerPress(float v);
    float bruWMaxScale() const;
    void setBruWMaxScale(float v);
    float bruWScale() const;
    void setBruWScale(float v);
    float mixColStren() const;
    void setMixColStren(float v);
    float mixColLen() const;
    void setMixColLen(float v);
    float mixColWatStren() const;
    void setMixColWatStren(float v);
    float mixColLight() const;
    void setMixColLight(float v);
    float mixColTaper() const;
    void setMixColTaper(float v);
    bool isTop() const;
    void setIsTop(bool v);
    bool selectedForUpload() const;
    void setSelectedForUpload(bool v);
    float smearLight() const;
    void setSmearLight(float v);
    bool useDualBrush() const;
    void setUseDualBrush(bool v);
    QString dualBrushId() const;
    void setDualBrushId(const QString& v);
    int dualBlendMode() const;
    void setDualBlendMode(int v);
    bool dynamicFlipX() const;
    void setDynamicFlipX(bool v);
    bool dynamicFlipY() const;
    void setDynamicFlipY(bool v);
    float waterBorderDepth() const;
    void setWaterBorderDepth(float v);
    bool fingerPresFade() const;
    void setFingerPresFade(bool v);
    float roundNesMin() const;
    void setRoundNesMin(float v);
    float widthPresFun() const;
    void setWidthPresFun(float v);
    float flowPresFun() const;
    void setFlowPresFun(float v);
    int comeFrom() const;
    void setComeFrom(int v);
    bool isAssistBrush() const;
    void setIsAssistBrush(bool v);
    bool useTexColor() const;
    void setUseTexColor(bool v);
    bool texSampCenter() const;
    void setTexSampCenter(bool v);
    float texDragOffset() const;
    void setTexDragOffset(float v);
    bool texOffsetLineRnd() const;
    void setTexOffsetLineRnd(bool v);
    bool noUseStroke() const;
    void setNoUseStroke(bool v);
    QString strokeBrushId() const;
    void setStrokeBrushId(const QString& v);
    float strokeWidth() const;
    void setStrokeWidth(float v);
    bool strokeColorInd() const;
    void setStrokeColorInd(bool v);
    float fillAlpha() const;
    void setFillAlpha(float v);
    int blurStep() const;
    void setBlurStep(int v);
    int blurSize() const;
    void setBlurSize(int v);
    bool isStrokeBru() const;
    void setIsStrokeBru(bool v);
    bool rgbAssiColScal() const;
    void setRgbAssiColScal(bool v);
    QVariantList pressureCurvePoints() const;
    void setPressureCurvePoints(const QVariantList& v);
    bool pressureCurveIndependent() const;
    void setPressureCurveIndependent(bool v);
    bool tiltOpened() const;
    void setTiltOpened(bool v);
    float tiltActiveAngle() const;
    void setTiltActiveAngle(float v);
    float tiltFlow() const;
    void setTiltFlow(float v);
    float tiltGradient() const;
    void setTiltGradient(float v);
    float tiltSpread() const;
    void setTiltSpread(float v);
    float tiltWidth() const;
    void setTiltWidth(float v);
    bool ribbon() const;
    void setRibbon(bool v);

signals:
    void thumbChanged();
    void nameChanged();
    void creatorChanged();
    void iconPathChanged();
    void texPathChanged();
    void maskTexPathChanged();
    void isVisibleChanged();
    void rotFlowFingerChanged();
    void reverseTexChanged();
    void bruTexPingpuChanged();
    void useTexOffsetChanged();
    void useShapeChanged();
    void reverseShapeChanged();
    void supportPressureChanged();
    void buildInChanged();
    void squareChanged();
    void rgbToAlphaChanged();
    void speedPressChanged();
    void holAlpIndChanged();
    void transmitChanged();
    void pressReverseChanged();
    void pressUsePercentChanged();
    void spreadChanged();
    void spreadXYChanged();
    void openColorRandChanged();
    void allBrushRectChanged();
    void roundNessHoriChanged();
    void noAAChanged();
    void openTaperChanged();
    void taperEffectChanged();
    void newSpaceCalTypeChanged();
    void borderChanged();
    void waterBorderChanged();
    void eraserChanged();
    void pixelPenChanged();
    void texOffsetTypeChanged();
    void openColorPresChanged();
    void opacitySmoothChanged();
    void useTexChanged();
    void brushFlowSmoothChanged();
    void shapeColorChanged();
    void mixColOpenChanged();
    void colorChanged();
    void contrastChanged();
    void verChanged();
    void hollowColChanged();
    void spreadPointsChanged();
    void stronglyMixChanged();
    void hoverCursorStyleChanged();
    void paintCursorStyleChanged();
    void ownerIdChanged();
    void sellerIdChanged();
    void shapeFilterTypeChanged();
    void renderCountChanged();
    void blendTypeChanged();
    void texBlendTypeChanged();
    void borderBlendTypeChanged();
    void engineVerChanged();
    void shapeRotTypeChanged();
    void depthChanged();
    void widthChanged();
    void maxWidthChanged();
    void alphaChanged();
    void brushFlowChanged();
    void smallWidthChanged();
    void dynamicWidthChanged();
    void smallAlphaChanged();
    void dynamicAlphaChanged();
    void spacingChanged();
    void dynamicSpaChanged();
    void rotationChanged();
    void dynamicRotChanged();
    void roundnessChanged();
    void hardnessChanged();
    void texScaleChanged();
    void smallBrushFlowChanged();
    void dynamicBrushFlowChanged();
    void hollowValChanged();
    void hollowAlpChanged();
    void smallWidthPercentChanged();
    void smallBrushFlowPercentChanged();
    void smearStrengthChanged();
    void spreadValChanged();
    void dynamicSpreadPointsChanged();
    void colorRandHChanged();
    void colorRandSChanged();
    void colorRandVChanged();
    void smearLenChanged();
    void smearTaperChanged();
    void smearBlurChanged();
    void taperHeadLengthChanged();
    void taperTailLengthChanged();
    void taperSizeChanged();
    void taperOpacityChanged();
    void smoothStrengthChanged();
    void borderWidthChanged();
    void borderStrenChanged();
    void bruBlendStrenChanged();
    void waterBorderStrenChanged();
    void waterBorderBleStrenChanged();
    void texOffsetV2Changed();
    void texRotAngleChanged();
    void depth2Changed();
    void dynamicDepth2Changed();
    void roundnessDynamicChanged();
    void roundnessMinChanged();
    void colorRandCChanged();
    void colorPresHChanged();
    void colorPresSChanged();
    void colorPresVChanged();
    void colorPresCChanged();
    void colorPresMinPChanged();
    void fingerPressChanged();
    void bruWMaxScaleChanged();
    void bruWScaleChanged();
    void mixColStrenChanged();
    void mixColLenChanged();
    void mixColWatStrenChanged();
    void mixColLightChanged();
    void mixColTaperChanged();
    void isTopChanged();
    void isSelectedForUpload();
    void smearLightChanged();
    void useDualBrushChanged();
    void dualBrushIdChanged();
    void dualBlendModeChanged();
    void dynamicFlipXChanged();
    void dynamicFlipYChanged();
    void waterBorderDepthChanged();
    void fingerPresFadeChanged();
    void roundNesMinChanged();
    void widthPresFunChanged();
    void flowPresFunChanged();
    void comeFromChanged();
    void isAssistBrushChanged();
    void useTexColorChanged();
    void texSampCenterChanged();
    void texDragOffsetChanged();
    void texOffsetLineRndChanged();
    void noUseStrokeChanged();
    void strokeBrushIdChanged();
    void strokeWidthChanged();
    void strokeColorIndChanged();
    void fillAlphaChanged();
    void blurStepChanged();
    void blurSizeChanged();
    void isStrokeBruChanged();
    void rgbAssiColScalChanged();
    void pressureCurvePointsChanged();
    void pressureCurveIndependentChanged();
    void tiltOpenedChanged();
    void tiltActiveAngleChanged();
    void tiltFlowChanged();
    void tiltGradientChanged();
    void tiltSpreadChanged();
    void tiltWidthChanged();
    void ribbonChanged();

private:
    bool readBool(const QString& key) const;
    int readInt(const QString& key) const;
    float readFloat(const QString& key) const;
    QString readString(const QString& key) const;
    void writeBool(const QString& key, bool value);
    void writeInt(const QString& key, int value);
    void writeFloat(const QString& key, float value);
    void writeString(const QString& key, const QString& value);
    // True when the stored text differed and the new one was written.
    bool writeStringIfChanged(const QString& key, const QString& value);
    void storeThumb(qint64 request, const QImage& image);

    QImage m_thumb;
    IOrvBrush* m_brush = nullptr;
    bool m_isTop = false;
    bool m_selectedForUpload = false;
    qint64 m_thumbRequest = 0;
    // The request whose answer the thumbnail shows.
    qint64 m_thumbShown = 0;
};

} // namespace orv::app
