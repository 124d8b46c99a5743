#include "component/BrushModel.h"

#include "manager/BrushStoreManager.h"

#include "IOrvBrush.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace orv::app {

namespace BrushKeys {
    const QString name = QStringLiteral("name");
    const QString id = QStringLiteral("id");
    const QString pkgId = QStringLiteral("pkgId");
    const QString userId = QStringLiteral("userId");
    const QString creator = QStringLiteral("creator");
    const QString sellerNick = QStringLiteral("sellerNick");
    const QString iconPath = QStringLiteral("iconPath");
    const QString texPath = QStringLiteral("texPath");
    const QString maskTexPath = QStringLiteral("maskTexPath");
    const QString visible = QStringLiteral("visible");
    const QString rotFlowFinger = QStringLiteral("rotFlowFinger");
    const QString reverseTex = QStringLiteral("reverseTex");
    const QString texPingpu = QStringLiteral("texPingpu");
    const QString useTexOffset = QStringLiteral("useTexOffset");
    const QString useShape = QStringLiteral("useShape");
    const QString reverseShape = QStringLiteral("reverseShape");
    const QString supportPressure = QStringLiteral("supportPressure");
    const QString buildin = QStringLiteral("buildin");
    const QString square = QStringLiteral("square");
    const QString rgbToAlpha = QStringLiteral("rgbToAlpha");
    const QString speedPress = QStringLiteral("speedPress");
    const QString holAlpInd = QStringLiteral("holAlpInd");
    const QString transmit = QStringLiteral("transmit");
    const QString pressReverse = QStringLiteral("pressReverse");
    const QString pressUsePercent = QStringLiteral("pressUsePercent");
    const QString spread = QStringLiteral("spread");
    const QString spreadXY = QStringLiteral("spreadXY");
    const QString openColorRand = QStringLiteral("openColorRand");
    const QString allBrushRect = QStringLiteral("allBrushRect");
    const QString roundnessHori = QStringLiteral("roundnessHori");
    const QString noAA = QStringLiteral("noAA");
    const QString openTaper = QStringLiteral("openTaper");
    const QString taperEffect = QStringLiteral("taperEffect");
    const QString newSpaceCalType = QStringLiteral("newSpaceCalType");
    const QString border = QStringLiteral("border");
    const QString waterBorder = QStringLiteral("waterBorder");
    const QString eraser = QStringLiteral("eraser");
    const QString pixelPen = QStringLiteral("pixelPen");
    const QString texOffsetType = QStringLiteral("texOffsetType");
    const QString openColorPres = QStringLiteral("openColorPres");
    const QString opacitySmooth = QStringLiteral("opacitySmooth");
    const QString useTex = QStringLiteral("useTex");
    const QString brushFlowSmooth = QStringLiteral("brushFlowSmooth");
    const QString shapeColor = QStringLiteral("shapeColor");
    const QString mixColOpen = QStringLiteral("mixColOpen");
    const QString color = QStringLiteral("color");
    const QString contrast = QStringLiteral("contrast");
    const QString ver = QStringLiteral("ver");
    const QString hollowCol = QStringLiteral("hollowCol");
    const QString spreadPoints = QStringLiteral("spreadPoints");
    const QString stronglyMix = QStringLiteral("stronglyMix");
    const QString hoverCursorStyle = QStringLiteral("hoverCursorStyle");
    const QString paintCursorStyle = QStringLiteral("paintCursorStyle");
    const QString ownerId = QStringLiteral("ownerId");
    const QString sellerId = QStringLiteral("sellerId");
    const QString shapeFilterType = QStringLiteral("shapeFilterType");
    const QString renderCount = QStringLiteral("renderCount");
    const QString blendType = QStringLiteral("blendType");
    const QString texBlendType = QStringLiteral("texBlendType");
    const QString borderBlendType = QStringLiteral("borderBlendType");
    const QString engineVer = QStringLiteral("engineVer");
    const QString shapeRotType = QStringLiteral("shapeRotType");
    const QString depth = QStringLiteral("depth");
    const QString width = QStringLiteral("width");
    const QString minWidth = QStringLiteral("minWidth");
    const QString maxWidth = QStringLiteral("maxWidth");
    const QString alpha = QStringLiteral("alpha");
    const QString brushFlow = QStringLiteral("brushFlow");
    const QString smallWidth = QStringLiteral("smallWidth");
    const QString dynamicWidth = QStringLiteral("dynamicWidth");
    const QString smallAlpha = QStringLiteral("smallAlpha");
    const QString dynamicAlpha = QStringLiteral("dynamicAlpha");
    const QString spacing = QStringLiteral("spacing");
    const QString dynamicSpa = QStringLiteral("dynamicSpa");
    const QString rotation = QStringLiteral("rotation");
    const QString dynamicRot = QStringLiteral("dynamicRot");
    const QString roundness = QStringLiteral("roundness");
    const QString hardness = QStringLiteral("hardness");
    const QString texScale = QStringLiteral("texScale");
    const QString smallBrushFlow = QStringLiteral("smallBrushFlow");
    const QString dynamicBrushFlow = QStringLiteral("dynamicBrushFlow");
    const QString hollowVal = QStringLiteral("hollowVal");
    const QString hollowAlp = QStringLiteral("hollowAlp");
    const QString smallWidthPercent = QStringLiteral("smallWidthPercent");
    const QString smallBrushFlowPercent = QStringLiteral("smallBrushFlowPercent");
    const QString smearStrength = QStringLiteral("smearStrength");
    const QString spreadVal = QStringLiteral("spreadVal");
    const QString dynamicSpreadPoints = QStringLiteral("dynamicSpreadPoints");
    const QString colorRandH = QStringLiteral("colorRandH");
    const QString colorRandS = QStringLiteral("colorRandS");
    const QString colorRandV = QStringLiteral("colorRandV");
    const QString smearLen = QStringLiteral("smearLen");
    const QString smearTaper = QStringLiteral("smearTaper");
    const QString smearBlur = QStringLiteral("smearBlur");
    const QString taperHeadLength = QStringLiteral("taperHeadLength");
    const QString taperTailLength = QStringLiteral("taperTailLength");
    const QString taperSize = QStringLiteral("taperSize");
    const QString taperOpacity = QStringLiteral("taperOpacity");
    const QString smoothStrength = QStringLiteral("smoothStrength");
    const QString borderWidth = QStringLiteral("borderWidth");
    const QString borderStren = QStringLiteral("borderStren");
    const QString bruBlendStren = QStringLiteral("bruBlendStren");
    const QString waterBorderStren = QStringLiteral("waterBorderStren");
    const QString waterBorderBleStren = QStringLiteral("waterBorderBleStren");
    const QString texOffsetVal = QStringLiteral("texOffsetVal");
    const QString texRotAngle = QStringLiteral("texRotAngle");
    const QString depth2 = QStringLiteral("depth2");
    const QString dynamicDepth2 = QStringLiteral("dynamicDepth2");
    const QString roundnessDynamic = QStringLiteral("roundnessDynamic");
    const QString roundnessMin = QStringLiteral("roundnessMin");
    const QString colorRandC = QStringLiteral("colorRandC");
    const QString colorPresH = QStringLiteral("colorPresH");
    const QString colorPresS = QStringLiteral("colorPresS");
    const QString colorPresV = QStringLiteral("colorPresV");
    const QString colorPresC = QStringLiteral("colorPresC");
    const QString colPreMinP = QStringLiteral("colPreMinP");
    const QString fingerPress = QStringLiteral("fingerPress");
    const QString bruWMaxScale = QStringLiteral("bruWMaxScale");
    const QString bruWScale = QStringLiteral("bruWScale");
    const QString mixColStren = QStringLiteral("mixColStren");
    const QString mixColLen = QStringLiteral("mixColLen");
    const QString mixColWatStren = QStringLiteral("mixColWatStren");
    const QString mixColLight = QStringLiteral("mixColLight");
    const QString mixColTaper = QStringLiteral("mixColTaper");
    const QString smearLight = QStringLiteral("smearLight");
    const QString useDualBrush = QStringLiteral("useDualBrush");
    const QString dualBrushId = QStringLiteral("dualBrushId");
    const QString dualBlendMode = QStringLiteral("dualBlendMode");
    const QString shapeDynFlipX = QStringLiteral("shapeDynFlipX");
    const QString shapeDynFlipY = QStringLiteral("shapeDynFlipY");
    const QString waterBorderDepth = QStringLiteral("waterBorderDepth");
    const QString fingerPressureFade = QStringLiteral("fingerPressureFade");
    const QString widthPressFun = QStringLiteral("widthPressFun");
    const QString flowPressFun = QStringLiteral("flowPressFun");
    const QString comeFrom = QStringLiteral("comeFrom");
    const QString assistBrush = QStringLiteral("assistBrush");
    const QString useTexColor = QStringLiteral("useTexColor");
    const QString texSampCenter = QStringLiteral("texSampCenter");
    const QString texDragOffset = QStringLiteral("texDragOffset");
    const QString texOffsetLineRand = QStringLiteral("texOffsetLineRand");
    const QString noUseStroke = QStringLiteral("noUseStroke");
    const QString strokeBrushId = QStringLiteral("strokeBrushId");
    const QString strokeWidth = QStringLiteral("strokeWidth");
    const QString strokeColorInd = QStringLiteral("strokeColorInd");
    const QString fillAlpha = QStringLiteral("fillAlpha");
    const QString blurStep = QStringLiteral("blurStep");
    const QString blurSize = QStringLiteral("blurSize");
    const QString strokeBru = QStringLiteral("strokeBru");
    const QString rgbAssiColScal = QStringLiteral("rgbAssiColScal");
    const QString pressureCurvePoints = QStringLiteral("pressureCurvePoints");
    const QString pressureCurveIndependent = QStringLiteral("pressureCurveIndependent");
    const QString tiltOpened = QStringLiteral("tiltOpened");
    const QString tiltActiveAngle = QStringLiteral("tiltActiveAngle");
    const QString tiltFlow = QStringLiteral("tiltFlow");
    const QString tiltGradient = QStringLiteral("tiltGradient");
    const QString tiltSpread = QStringLiteral("tiltSpread");
    const QString tiltW = QStringLiteral("tiltW");
    const QString ribbon = QStringLiteral("ribbon");
} // namespace BrushKeys

namespace {

// The stored curve text as a JSON array; anything else reads as empty.
QJsonArray curveArray(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isArray() ? doc.array() : QJsonArray();
}

} // namespace

BrushModel::BrushModel(QObject* parent) : QObject(parent) {}

// ---- Typed access; an unbound model reads zero values and writes nothing ----

bool BrushModel::readBool(const QString& key) const
{
    return m_brush ? m_brush->getBool(key) : false;
}

int BrushModel::readInt(const QString& key) const
{
    return m_brush ? m_brush->getInt(key) : 0;
}

float BrushModel::readFloat(const QString& key) const
{
    return m_brush ? m_brush->getFloat(key) : 0.0f;
}

QString BrushModel::readString(const QString& key) const
{
    return m_brush ? m_brush->getString(key) : QString();
}

void BrushModel::writeBool(const QString& key, bool value)
{
    if (m_brush)
        m_brush->setBool(key, value);
}

void BrushModel::writeInt(const QString& key, int value)
{
    if (m_brush)
        m_brush->setInt(key, value);
}

void BrushModel::writeFloat(const QString& key, float value)
{
    if (m_brush)
        m_brush->setFloat(key, value);
}

void BrushModel::writeString(const QString& key, const QString& value)
{
    if (m_brush)
        m_brush->setString(key, value);
}

bool BrushModel::writeStringIfChanged(const QString& key, const QString& value)
{
    if (readString(key) == value)
        return false;
    writeString(key, value);
    return true;
}

// ---- The model's own state ----

QImage BrushModel::thumb() const
{
    return m_thumb;
}

void BrushModel::setThumb(const QImage& v)
{
    if (m_thumb == v)
        return;
    m_thumb = v;
    emit thumbChanged();
}

bool BrushModel::isTop() const
{
    return m_isTop;
}

void BrushModel::setIsTop(bool v)
{
    if (m_isTop == v)
        return;
    m_isTop = v;
    emit isTopChanged();
}

bool BrushModel::selectedForUpload() const
{
    return m_selectedForUpload;
}

void BrushModel::setSelectedForUpload(bool v)
{
    if (m_selectedForUpload == v)
        return;
    m_selectedForUpload = v;
    emit isSelectedForUpload();
}

// ---- Parameters with rules of their own ----

QVariantList BrushModel::pressureCurvePoints() const
{
    return curveArray(readString(BrushKeys::pressureCurvePoints)).toVariantList();
}

void BrushModel::setPressureCurvePoints(const QVariantList& v)
{
    const QJsonArray wanted = QJsonArray::fromVariantList(v);
    // Compared as JSON so 0 and 0.0 count as one value.
    if (curveArray(readString(BrushKeys::pressureCurvePoints)) == wanted)
        return;
    const QString text = QString::fromUtf8(QJsonDocument(wanted).toJson(QJsonDocument::Compact));
    if (m_brush && m_brush->setString(BrushKeys::pressureCurvePoints, text))
        emit pressureCurvePointsChanged();
}

bool BrushModel::pressureCurveIndependent() const
{
    return readBool(BrushKeys::pressureCurveIndependent);
}

void BrushModel::setPressureCurveIndependent(bool v)
{
    if (readBool(BrushKeys::pressureCurveIndependent) == v)
        return;
    if (m_brush && m_brush->setBool(BrushKeys::pressureCurveIndependent, v))
        emit pressureCurveIndependentChanged();
}

void BrushModel::setMaskTexPathReal(const QString& newMaskTexPath)
{
    qDebug() << "setMaskTexPathReal " << newMaskTexPath;
    writeString(BrushKeys::maskTexPath, newMaskTexPath);
    emit maskTexPathChanged();
}

// ---- Package, sub-brushes ----

QString BrushModel::getPackageId() const
{
    return m_brush ? m_brush->getPackageId() : QString();
}

bool BrushModel::hasDualBrush() const
{
    return m_brush && m_brush->getAssistBrush();
}

BrushModel* BrushModel::getStrokeBrush() const
{
    if (!m_brush)
        return nullptr;
    IOrvBrush* stroke = m_brush->getStrokeBrush();
    qDebug() << "getStrokeBrush" << static_cast<const void*>(stroke) << readString(BrushKeys::strokeBrushId);
    auto* model = new BrushModel();
    model->setBrush(stroke);
    return model;
}

BrushModel* BrushModel::getAssistBrush() const
{
    if (!m_brush)
        return nullptr;
    auto* model = new BrushModel();
    model->setBrush(m_brush->getAssistBrush());
    return model;
}

bool BrushModel::setStrokeBrush(BrushModel* model)
{
    if (!m_brush || !model)
        return false;
    m_brush->setStrokeBrush(model->getInternalBrush());
    return true;
}

bool BrushModel::setAssistBrush(BrushModel* model)
{
    qDebug() << "setAssistBrush" << model;
    IOrvBrush* assist = model ? model->getInternalBrush() : nullptr;
    if (!m_brush || m_brush->getAssistBrush() == assist)
        return true;
    m_brush->setAssistBrush(assist);
    emit BrushManager::instance()->assistBrushChanged();
    return true;
}

bool BrushModel::clearAssistBrush()
{
    if (m_brush && m_brush->getAssistBrush()) {
        m_brush->setAssistBrush(nullptr);
        emit BrushManager::instance()->assistBrushChanged();
    }
    return true;
}

bool BrushModel::swapMainAssistBrush()
{
    if (!m_brush)
        return false;
    const bool swapped = m_brush->swapMainAndAssistBrush();
    if (swapped)
        emit BrushManager::instance()->mainAndassistBrushChanged();
    return swapped;
}

// ---- Thumbnail ----

void BrushModel::updateThumb(int type, const QColor& color, const QColor& color2)
{
    const qint64 request = ++m_thumbRequest;
    if (!m_brush)
        return;
    // The engine answers at once from its cache or later from one of its
    // threads. The guard is only read on the GUI thread, where the model
    // lives and dies, so a late answer for a deleted model touches nothing.
    QPointer<BrushModel> guard(this);
    m_brush->getThumbImage(type, color.rgba(), color2.rgba(), [guard, request](QImage image) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        if (QThread::currentThread() == app->thread()) {
            if (guard)
                guard->storeThumb(request, image);
            return;
        }
        QMetaObject::invokeMethod(
            app,
            [guard, request, image] {
                if (guard)
                    guard->storeThumb(request, image);
            },
            Qt::QueuedConnection);
    });
}

void BrushModel::storeThumb(qint64 request, const QImage& image)
{
    // An answer older than the one shown is dropped, whenever it arrives.
    // A newer request the engine never answers (its view was not ready)
    // leaves the last answer standing instead of no thumbnail at all.
    if (request <= m_thumbShown)
        return;
    m_thumbShown = request;
    m_thumb = image;
    emit thumbChanged();
}

// ---- Plain keyed parameters ----

QString BrushModel::name() const { return readString(BrushKeys::name); }
void BrushModel::setName(const QString& v)
{
    if (writeStringIfChanged(BrushKeys::name, v))
        emit nameChanged();
}
QString BrushModel::brushId() const { return readString(BrushKeys::id); }
QString BrushModel::pkgId() const { return readString(BrushKeys::pkgId); }
QString BrushModel::userId() const { return readString(BrushKeys::userId); }
QString BrushModel::creator() const { return readString(BrushKeys::creator); }
void BrushModel::setCreator(const QString& v)
{
    if (writeStringIfChanged(BrushKeys::creator, v))
        emit creatorChanged();
}
QString BrushModel::sellerNick() const { return readString(BrushKeys::sellerNick); }
QString BrushModel::iconPath() const { return readString(BrushKeys::iconPath); }
void BrushModel::setIconPath(const QString& v) { writeString(BrushKeys::iconPath, v); emit iconPathChanged(); }
QString BrushModel::texPath() const { return readString(BrushKeys::texPath); }
void BrushModel::setTexPath(const QString& v) { writeString(BrushKeys::texPath, v); emit texPathChanged(); }
QString BrushModel::maskTexPath() const { return readString(BrushKeys::maskTexPath); }
void BrushModel::setMaskTexPath(const QString& v)
{
    qDebug() << "setMaskTexPath " << v;
    writeString(BrushKeys::maskTexPath, v);
    emit maskTexPathChanged();
}
bool BrushModel::visible() const { return readBool(BrushKeys::visible); }
void BrushModel::setVisible(bool v) { writeBool(BrushKeys::visible, v); emit isVisibleChanged(); }
bool BrushModel::rotFlowFinger() const { return readBool(BrushKeys::rotFlowFinger); }
void BrushModel::setRotFlowFinger(bool v) { writeBool(BrushKeys::rotFlowFinger, v); emit rotFlowFingerChanged(); }
bool BrushModel::reverseTex() const { return readBool(BrushKeys::reverseTex); }
void BrushModel::setReverseTex(bool v) { writeBool(BrushKeys::reverseTex, v); emit reverseTexChanged(); }
bool BrushModel::bruTexPingpu() const { return readBool(BrushKeys::texPingpu); }
void BrushModel::setBruTexPingpu(bool v) { writeBool(BrushKeys::texPingpu, v); emit bruTexPingpuChanged(); }
bool BrushModel::useTexOffset() const { return readBool(BrushKeys::useTexOffset); }
void BrushModel::setUseTexOffset(bool v) { writeBool(BrushKeys::useTexOffset, v); emit useTexOffsetChanged(); }
bool BrushModel::useShape() const { return readBool(BrushKeys::useShape); }
void BrushModel::setUseShape(bool v)
{
    writeBool(BrushKeys::useShape, v);
    qDebug() << "setUseShape" << (v ? "true" : "false");
    emit useShapeChanged();
}
bool BrushModel::reverseShape() const { return readBool(BrushKeys::reverseShape); }
void BrushModel::setReverseShape(bool v) { writeBool(BrushKeys::reverseShape, v); emit reverseShapeChanged(); }
bool BrushModel::supportPressure() const { return readBool(BrushKeys::supportPressure); }
void BrushModel::setSupportPressure(bool v) { writeBool(BrushKeys::supportPressure, v); emit supportPressureChanged(); }
bool BrushModel::buildIn() const { return readBool(BrushKeys::buildin); }
void BrushModel::setBuildIn(bool v) { writeBool(BrushKeys::buildin, v); emit buildInChanged(); }
bool BrushModel::square() const { return readBool(BrushKeys::square); }
void BrushModel::setSquare(bool v) { writeBool(BrushKeys::square, v); emit squareChanged(); }
bool BrushModel::rgbToAlpha() const { return readBool(BrushKeys::rgbToAlpha); }
void BrushModel::setRgbToAlpha(bool v) { writeBool(BrushKeys::rgbToAlpha, v); emit rgbToAlphaChanged(); }
bool BrushModel::speedPress() const { return readBool(BrushKeys::speedPress); }
void BrushModel::setSpeedPress(bool v) { writeBool(BrushKeys::speedPress, v); emit speedPressChanged(); }
bool BrushModel::holAlpInd() const { return readBool(BrushKeys::holAlpInd); }
void BrushModel::setHolAlpInd(bool v) { writeBool(BrushKeys::holAlpInd, v); emit holAlpIndChanged(); }
bool BrushModel::transmit() const { return readBool(BrushKeys::transmit); }
void BrushModel::setTransmit(bool v) { writeBool(BrushKeys::transmit, v); emit transmitChanged(); }
bool BrushModel::pressReverse() const { return readBool(BrushKeys::pressReverse); }
void BrushModel::setPressReverse(bool v) { writeBool(BrushKeys::pressReverse, v); emit pressReverseChanged(); }
bool BrushModel::pressUsePercent() const { return readBool(BrushKeys::pressUsePercent); }
void BrushModel::setPressUsePercent(bool v) { writeBool(BrushKeys::pressUsePercent, v); emit pressUsePercentChanged(); }
bool BrushModel::spread() const { return readBool(BrushKeys::spread); }
void BrushModel::setSpread(bool v) { writeBool(BrushKeys::spread, v); emit spreadChanged(); }
bool BrushModel::spreadXY() const { return readBool(BrushKeys::spreadXY); }
void BrushModel::setSpreadXY(bool v) { writeBool(BrushKeys::spreadXY, v); emit spreadXYChanged(); }
bool BrushModel::openColorRand() const { return readBool(BrushKeys::openColorRand); }
void BrushModel::setOpenColorRand(bool v) { writeBool(BrushKeys::openColorRand, v); emit openColorRandChanged(); }
bool BrushModel::allBrushRect() const { return readBool(BrushKeys::allBrushRect); }
void BrushModel::setAllBrushRect(bool v) { writeBool(BrushKeys::allBrushRect, v); emit allBrushRectChanged(); }
bool BrushModel::roundNessHori() const { return readBool(BrushKeys::roundnessHori); }
void BrushModel::setRoundNessHori(bool v) { writeBool(BrushKeys::roundnessHori, v); emit roundNessHoriChanged(); }
bool BrushModel::noAA() const { return readBool(BrushKeys::noAA); }
void BrushModel::setNoAA(bool v) { writeBool(BrushKeys::noAA, v); emit noAAChanged(); }
bool BrushModel::openTaper() const { return readBool(BrushKeys::openTaper); }
void BrushModel::setOpenTaper(bool v) { writeBool(BrushKeys::openTaper, v); emit openTaperChanged(); }
bool BrushModel::taperEffect() const { return readBool(BrushKeys::taperEffect); }
void BrushModel::setTaperEffect(bool v) { writeBool(BrushKeys::taperEffect, v); emit taperEffectChanged(); }
bool BrushModel::newSpaceCalType() const { return readBool(BrushKeys::newSpaceCalType); }
void BrushModel::setNewSpaceCalType(bool v) { writeBool(BrushKeys::newSpaceCalType, v); emit newSpaceCalTypeChanged(); }
bool BrushModel::border() const { return readBool(BrushKeys::border); }
void BrushModel::setBorder(bool v) { writeBool(BrushKeys::border, v); emit borderChanged(); }
bool BrushModel::waterBorder() const { return readBool(BrushKeys::waterBorder); }
void BrushModel::setWaterBorder(bool v) { writeBool(BrushKeys::waterBorder, v); emit waterBorderChanged(); }
bool BrushModel::eraser() const { return readBool(BrushKeys::eraser); }
void BrushModel::setEraser(bool v) { writeBool(BrushKeys::eraser, v); emit eraserChanged(); }
bool BrushModel::pixelPen() const { return readBool(BrushKeys::pixelPen); }
void BrushModel::setPixelPen(bool v) { writeBool(BrushKeys::pixelPen, v); emit pixelPenChanged(); }
bool BrushModel::texOffsetType() const { return readBool(BrushKeys::texOffsetType); }
void BrushModel::setTexOffsetType(bool v) { writeBool(BrushKeys::texOffsetType, v); emit texOffsetTypeChanged(); }
bool BrushModel::openColorPres() const { return readBool(BrushKeys::openColorPres); }
void BrushModel::setOpenColorPres(bool v) { writeBool(BrushKeys::openColorPres, v); emit openColorPresChanged(); }
bool BrushModel::opacitySmooth() const { return readBool(BrushKeys::opacitySmooth); }
void BrushModel::setOpacitySmooth(bool v) { writeBool(BrushKeys::opacitySmooth, v); emit opacitySmoothChanged(); }
bool BrushModel::useTex() const { return readBool(BrushKeys::useTex); }
void BrushModel::setUseTex(bool v)
{
    writeBool(BrushKeys::useTex, v);
    qDebug() << "setUseTex" << (v ? "true" : "false");
    emit useTexChanged();
}
bool BrushModel::brushFlowSmooth() const { return readBool(BrushKeys::brushFlowSmooth); }
void BrushModel::setBrushFlowSmooth(bool v) { writeBool(BrushKeys::brushFlowSmooth, v); emit brushFlowSmoothChanged(); }
bool BrushModel::shapeColor() const { return readBool(BrushKeys::shapeColor); }
void BrushModel::setShapeColor(bool v) { writeBool(BrushKeys::shapeColor, v); emit shapeColorChanged(); }
bool BrushModel::mixColOpen() const { return readBool(BrushKeys::mixColOpen); }
void BrushModel::setMixColOpen(bool v) { writeBool(BrushKeys::mixColOpen, v); emit mixColOpenChanged(); }
int BrushModel::color() const { return readInt(BrushKeys::color); }
void BrushModel::setColor(int v) { writeInt(BrushKeys::color, v); emit colorChanged(); }
int BrushModel::contrast() const { return readInt(BrushKeys::contrast); }
void BrushModel::setContrast(int v) { writeInt(BrushKeys::contrast, v); emit contrastChanged(); }
int BrushModel::ver() const { return readInt(BrushKeys::ver); }
void BrushModel::setVer(int v) { writeInt(BrushKeys::ver, v); emit verChanged(); }
int BrushModel::hollowCol() const { return readInt(BrushKeys::hollowCol); }
void BrushModel::setHollowCol(int v) { writeInt(BrushKeys::hollowCol, v); emit hollowColChanged(); }
int BrushModel::spreadPoints() const { return readInt(BrushKeys::spreadPoints); }
void BrushModel::setSpreadPoints(int v) { writeInt(BrushKeys::spreadPoints, v); emit spreadPointsChanged(); }
int BrushModel::stronglyMix() const { return readInt(BrushKeys::stronglyMix); }
void BrushModel::setStronglyMix(int v) { writeInt(BrushKeys::stronglyMix, v); emit stronglyMixChanged(); }
int BrushModel::hoverCursorStyle() const { return readInt(BrushKeys::hoverCursorStyle); }
void BrushModel::setHoverCursorStyle(int v) { writeInt(BrushKeys::hoverCursorStyle, v); emit hoverCursorStyleChanged(); }
int BrushModel::paintCursorStyle() const { return readInt(BrushKeys::paintCursorStyle); }
void BrushModel::setPaintCursorStyle(int v) { writeInt(BrushKeys::paintCursorStyle, v); emit paintCursorStyleChanged(); }
int BrushModel::ownerId() const { return readInt(BrushKeys::ownerId); }
void BrushModel::setOwnerId(int v) { writeInt(BrushKeys::ownerId, v); emit ownerIdChanged(); }
int BrushModel::sellerId() const { return readInt(BrushKeys::sellerId); }
void BrushModel::setSellerId(int v) { writeInt(BrushKeys::sellerId, v); emit sellerIdChanged(); }
int BrushModel::shapeFilterType() const { return readInt(BrushKeys::shapeFilterType); }
void BrushModel::setShapeFilterType(int v) { writeInt(BrushKeys::shapeFilterType, v); emit shapeFilterTypeChanged(); }
int BrushModel::renderCount() const { return readInt(BrushKeys::renderCount); }
void BrushModel::setRenderCount(int v) { writeInt(BrushKeys::renderCount, v); emit renderCountChanged(); }
int BrushModel::blendType() const { return readInt(BrushKeys::blendType); }
void BrushModel::setBlendType(int v) { writeInt(BrushKeys::blendType, v); emit blendTypeChanged(); }
int BrushModel::texBlendType() const { return readInt(BrushKeys::texBlendType); }
void BrushModel::setTexBlendType(int v) { writeInt(BrushKeys::texBlendType, v); emit texBlendTypeChanged(); }
int BrushModel::borderBlendType() const { return readInt(BrushKeys::borderBlendType); }
void BrushModel::setBorderBlendType(int v) { writeInt(BrushKeys::borderBlendType, v); emit borderBlendTypeChanged(); }
int BrushModel::engineVer() const { return readInt(BrushKeys::engineVer); }
void BrushModel::setEngineVer(int v) { writeInt(BrushKeys::engineVer, v); emit engineVerChanged(); }
int BrushModel::shapeRotType() const { return readInt(BrushKeys::shapeRotType); }
void BrushModel::setShapeRotType(int v) { writeInt(BrushKeys::shapeRotType, v); emit shapeRotTypeChanged(); }
int BrushModel::depth() const { return readInt(BrushKeys::depth); }
void BrushModel::setDepth(int v) { writeInt(BrushKeys::depth, v); emit depthChanged(); }
float BrushModel::width() const { return readFloat(BrushKeys::width); }
void BrushModel::setWidth(float v) { writeFloat(BrushKeys::width, v); emit widthChanged(); }
float BrushModel::minWidth() const { return readFloat(BrushKeys::minWidth); }
void BrushModel::setMinWidth(float v) { writeFloat(BrushKeys::minWidth, v); }
float BrushModel::maxWidth() const { return readFloat(BrushKeys::maxWidth); }
void BrushModel::setMaxWidth(float v) { writeFloat(BrushKeys::maxWidth, v); emit maxWidthChanged(); }
float BrushModel::alpha() const { return readFloat(BrushKeys::alpha); }
void BrushModel::setAlpha(float v) { writeFloat(BrushKeys::alpha, v); emit alphaChanged(); }
float BrushModel::brushFlow() const { return readFloat(BrushKeys::brushFlow); }
void BrushModel::setBrushFlow(float v) { writeFloat(BrushKeys::brushFlow, v); emit brushFlowChanged(); }
float BrushModel::smallWidth() const { return readFloat(BrushKeys::smallWidth); }
void BrushModel::setSmallWidth(float v) { writeFloat(BrushKeys::smallWidth, v); emit smallWidthChanged(); }
float BrushModel::dynamicWidth() const { return readFloat(BrushKeys::dynamicWidth); }
void BrushModel::setDynamicWidth(float v) { writeFloat(BrushKeys::dynamicWidth, v); emit dynamicWidthChanged(); }
float BrushModel::smallAlpha() const { return readFloat(BrushKeys::smallAlpha); }
void BrushModel::setSmallAlpha(float v) { writeFloat(BrushKeys::smallAlpha, v); emit smallAlphaChanged(); }
float BrushModel::dynamicAlpha() const { return readFloat(BrushKeys::dynamicAlpha); }
void BrushModel::setDynamicAlpha(float v) { writeFloat(BrushKeys::dynamicAlpha, v); emit dynamicAlphaChanged(); }
float BrushModel::spacing() const { return readFloat(BrushKeys::spacing); }
void BrushModel::setSpacing(float v) { writeFloat(BrushKeys::spacing, v); emit spacingChanged(); }
float BrushModel::dynamicSpa() const { return readFloat(BrushKeys::dynamicSpa); }
void BrushModel::setDynamicSpa(float v) { writeFloat(BrushKeys::dynamicSpa, v); emit dynamicSpaChanged(); }
float BrushModel::rotation() const { return readFloat(BrushKeys::rotation); }
void BrushModel::setRotation(float v) { writeFloat(BrushKeys::rotation, v); emit rotationChanged(); }
float BrushModel::dynamicRot() const { return readFloat(BrushKeys::dynamicRot); }
void BrushModel::setDynamicRot(float v) { writeFloat(BrushKeys::dynamicRot, v); emit dynamicRotChanged(); }
float BrushModel::roundness() const { return readFloat(BrushKeys::roundness); }
void BrushModel::setRoundness(float v) { writeFloat(BrushKeys::roundness, v); emit roundnessChanged(); }
float BrushModel::hardness() const { return readFloat(BrushKeys::hardness); }
void BrushModel::setHardness(float v) { writeFloat(BrushKeys::hardness, v); emit hardnessChanged(); }
float BrushModel::texScale() const { return readFloat(BrushKeys::texScale); }
void BrushModel::setTexScale(float v) { writeFloat(BrushKeys::texScale, v); emit texScaleChanged(); }
float BrushModel::smallBrushFlow() const { return readFloat(BrushKeys::smallBrushFlow); }
void BrushModel::setSmallBrushFlow(float v) { writeFloat(BrushKeys::smallBrushFlow, v); emit smallBrushFlowChanged(); }
float BrushModel::dynamicBrushFlow() const { return readFloat(BrushKeys::dynamicBrushFlow); }
void BrushModel::setDynamicBrushFlow(float v) { writeFloat(BrushKeys::dynamicBrushFlow, v); emit dynamicBrushFlowChanged(); }
float BrushModel::hollowVal() const { return readFloat(BrushKeys::hollowVal); }
void BrushModel::setHollowVal(float v) { writeFloat(BrushKeys::hollowVal, v); emit hollowValChanged(); }
float BrushModel::hollowAlp() const { return readFloat(BrushKeys::hollowAlp); }
void BrushModel::setHollowAlp(float v) { writeFloat(BrushKeys::hollowAlp, v); emit hollowAlpChanged(); }
float BrushModel::smallWidthPercent() const { return readFloat(BrushKeys::smallWidthPercent); }
void BrushModel::setSmallWidthPercent(float v) { writeFloat(BrushKeys::smallWidthPercent, v); emit smallWidthPercentChanged(); }
float BrushModel::smallBrushFlowPercent() const { return readFloat(BrushKeys::smallBrushFlowPercent); }
void BrushModel::setSmallBrushFlowPercent(float v) { writeFloat(BrushKeys::smallBrushFlowPercent, v); emit smallBrushFlowPercentChanged(); }
float BrushModel::smearStrength() const { return readFloat(BrushKeys::smearStrength); }
void BrushModel::setSmearStrength(float v) { writeFloat(BrushKeys::smearStrength, v); emit smearStrengthChanged(); }
float BrushModel::spreadVal() const { return readFloat(BrushKeys::spreadVal); }
void BrushModel::setSpreadVal(float v) { writeFloat(BrushKeys::spreadVal, v); emit spreadValChanged(); }
float BrushModel::dynamicSpreadPoints() const { return readFloat(BrushKeys::dynamicSpreadPoints); }
void BrushModel::setDynamicSpreadPoints(float v) { writeFloat(BrushKeys::dynamicSpreadPoints, v); emit dynamicSpreadPointsChanged(); }
float BrushModel::colorRandH() const { return readFloat(BrushKeys::colorRandH); }
void BrushModel::setColorRandH(float v) { writeFloat(BrushKeys::colorRandH, v); emit colorRandHChanged(); }
float BrushModel::colorRandS() const { return readFloat(BrushKeys::colorRandS); }
void BrushModel::setColorRandS(float v) { writeFloat(BrushKeys::colorRandS, v); emit colorRandSChanged(); }
float BrushModel::colorRandV() const { return readFloat(BrushKeys::colorRandV); }
void BrushModel::setColorRandV(float v) { writeFloat(BrushKeys::colorRandV, v); emit colorRandVChanged(); }
float BrushModel::smearLen() const { return readFloat(BrushKeys::smearLen); }
void BrushModel::setSmearLen(float v) { writeFloat(BrushKeys::smearLen, v); emit smearLenChanged(); }
float BrushModel::smearTaper() const { return readFloat(BrushKeys::smearTaper); }
void BrushModel::setSmearTaper(float v) { writeFloat(BrushKeys::smearTaper, v); emit smearTaperChanged(); }
float BrushModel::smearBlur() const { return readFloat(BrushKeys::smearBlur); }
void BrushModel::setSmearBlur(float v) { writeFloat(BrushKeys::smearBlur, v); emit smearBlurChanged(); }
float BrushModel::taperHeadLength() const { return readFloat(BrushKeys::taperHeadLength); }
void BrushModel::setTaperHeadLength(float v) { writeFloat(BrushKeys::taperHeadLength, v); emit taperHeadLengthChanged(); }
float BrushModel::taperTailLength() const { return readFloat(BrushKeys::taperTailLength); }
void BrushModel::setTaperTailLength(float v) { writeFloat(BrushKeys::taperTailLength, v); emit taperTailLengthChanged(); }
float BrushModel::taperSize() const { return readFloat(BrushKeys::taperSize); }
void BrushModel::setTaperSize(float v) { writeFloat(BrushKeys::taperSize, v); emit taperSizeChanged(); }
float BrushModel::taperOpacity() const { return readFloat(BrushKeys::taperOpacity); }
void BrushModel::setTaperOpacity(float v) { writeFloat(BrushKeys::taperOpacity, v); emit taperOpacityChanged(); }
float BrushModel::smoothStrength() const { return readFloat(BrushKeys::smoothStrength); }
void BrushModel::setSmoothStrength(float v) { writeFloat(BrushKeys::smoothStrength, v); emit smoothStrengthChanged(); }
float BrushModel::borderWidth() const { return readFloat(BrushKeys::borderWidth); }
void BrushModel::setBorderWidth(float v) { writeFloat(BrushKeys::borderWidth, v); emit borderWidthChanged(); }
float BrushModel::borderStren() const { return readFloat(BrushKeys::borderStren); }
void BrushModel::setBorderStren(float v) { writeFloat(BrushKeys::borderStren, v); emit borderStrenChanged(); }
float BrushModel::bruBlendStren() const { return readFloat(BrushKeys::bruBlendStren); }
void BrushModel::setBruBlendStren(float v) { writeFloat(BrushKeys::bruBlendStren, v); emit bruBlendStrenChanged(); }
float BrushModel::waterBorderStren() const { return readFloat(BrushKeys::waterBorderStren); }
void BrushModel::setWaterBorderStren(float v) { writeFloat(BrushKeys::waterBorderStren, v); emit waterBorderStrenChanged(); }
float BrushModel::waterBorderBleStren() const { return readFloat(BrushKeys::waterBorderBleStren); }
void BrushModel::setWaterBorderBleStren(float v) { writeFloat(BrushKeys::waterBorderBleStren, v); emit waterBorderBleStrenChanged(); }
float BrushModel::texOffsetV2() const { return readFloat(BrushKeys::texOffsetVal); }
void BrushModel::setTexOffsetV2(float v) { writeFloat(BrushKeys::texOffsetVal, v); emit texOffsetV2Changed(); }
float BrushModel::texRotAngle() const { return readFloat(BrushKeys::texRotAngle); }
void BrushModel::setTexRotAngle(float v) { writeFloat(BrushKeys::texRotAngle, v); emit texRotAngleChanged(); }
float BrushModel::depth2() const { return readFloat(BrushKeys::depth2); }
void BrushModel::setDepth2(float v) { writeFloat(BrushKeys::depth2, v); emit depth2Changed(); }
float BrushModel::dynamicDepth2() const { return readFloat(BrushKeys::dynamicDepth2); }
void BrushModel::setDynamicDepth2(float v) { writeFloat(BrushKeys::dynamicDepth2, v); emit dynamicDepth2Changed(); }
float BrushModel::roundnessDynamic() const { return readFloat(BrushKeys::roundnessDynamic); }
void BrushModel::setRoundnessDynamic(float v) { writeFloat(BrushKeys::roundnessDynamic, v); emit roundnessDynamicChanged(); }
float BrushModel::roundnessMin() const { return readFloat(BrushKeys::roundnessMin); }
void BrushModel::setRoundnessMin(float v) { writeFloat(BrushKeys::roundnessMin, v); emit roundnessMinChanged(); }
float BrushModel::colorRandC() const { return readFloat(BrushKeys::colorRandC); }
void BrushModel::setColorRandC(float v) { writeFloat(BrushKeys::colorRandC, v); emit colorRandCChanged(); }
float BrushModel::colorPresH() const { return readFloat(BrushKeys::colorPresH); }
void BrushModel::setColorPresH(float v) { writeFloat(BrushKeys::colorPresH, v); emit colorPresHChanged(); }
float BrushModel::colorPresS() const { return readFloat(BrushKeys::colorPresS); }
void BrushModel::setColorPresS(float v) { writeFloat(BrushKeys::colorPresS, v); emit colorPresSChanged(); }
float BrushModel::colorPresV() const { return readFloat(BrushKeys::colorPresV); }
void BrushModel::setColorPresV(float v) { writeFloat(BrushKeys::colorPresV, v); emit colorPresVChanged(); }
float BrushModel::colorPresC() const { return readFloat(BrushKeys::colorPresC); }
void BrushModel::setColorPresC(float v) { writeFloat(BrushKeys::colorPresC, v); emit colorPresCChanged(); }
float BrushModel::colorPresMinP() const { return readFloat(BrushKeys::colPreMinP); }
void BrushModel::setColorPresMinP(float v) { writeFloat(BrushKeys::colPreMinP, v); emit colorPresMinPChanged(); }
float BrushModel::fingerPress() const { return readFloat(BrushKeys::fingerPress); }
void BrushModel::setFingerPress(float v) { writeFloat(BrushKeys::fingerPress, v); emit fingerPressChanged(); }
float BrushModel::bruWMaxScale() const { return readFloat(BrushKeys::bruWMaxScale); }
void BrushModel::setBruWMaxScale(float v) { writeFloat(BrushKeys::bruWMaxScale, v); emit bruWMaxScaleChanged(); }
float BrushModel::bruWScale() const { return readFloat(BrushKeys::bruWScale); }
void BrushModel::setBruWScale(float v) { writeFloat(BrushKeys::bruWScale, v); emit bruWScaleChanged(); }
float BrushModel::mixColStren() const { return readFloat(BrushKeys::mixColStren); }
void BrushModel::setMixColStren(float v) { writeFloat(BrushKeys::mixColStren, v); emit mixColStrenChanged(); }
float BrushModel::mixColLen() const { return readFloat(BrushKeys::mixColLen); }
void BrushModel::setMixColLen(float v) { writeFloat(BrushKeys::mixColLen, v); emit mixColLenChanged(); }
float BrushModel::mixColWatStren() const { return readFloat(BrushKeys::mixColWatStren); }
void BrushModel::setMixColWatStren(float v) { writeFloat(BrushKeys::mixColWatStren, v); emit mixColWatStrenChanged(); }
float BrushModel::mixColLight() const { return readFloat(BrushKeys::mixColLight); }
void BrushModel::setMixColLight(float v) { writeFloat(BrushKeys::mixColLight, v); emit mixColLightChanged(); }
float BrushModel::mixColTaper() const { return readFloat(BrushKeys::mixColTaper); }
void BrushModel::setMixColTaper(float v) { writeFloat(BrushKeys::mixColTaper, v); emit mixColTaperChanged(); }
float BrushModel::smearLight() const { return readFloat(BrushKeys::smearLight); }
void BrushModel::setSmearLight(float v) { writeFloat(BrushKeys::smearLight, v); emit smearLightChanged(); }
bool BrushModel::useDualBrush() const { return readBool(BrushKeys::useDualBrush); }
void BrushModel::setUseDualBrush(bool v) { writeBool(BrushKeys::useDualBrush, v); emit useDualBrushChanged(); }
QString BrushModel::dualBrushId() const { return readString(BrushKeys::dualBrushId); }
void BrushModel::setDualBrushId(const QString& v) { writeString(BrushKeys::dualBrushId, v); emit dualBrushIdChanged(); }
int BrushModel::dualBlendMode() const { return readInt(BrushKeys::dualBlendMode); }
void BrushModel::setDualBlendMode(int v) { writeInt(BrushKeys::dualBlendMode, v); emit dualBlendModeChanged(); }
bool BrushModel::dynamicFlipX() const { return readBool(BrushKeys::shapeDynFlipX); }
void BrushModel::setDynamicFlipX(bool v) { writeBool(BrushKeys::shapeDynFlipX, v); emit dynamicFlipXChanged(); }
bool BrushModel::dynamicFlipY() const { return readBool(BrushKeys::shapeDynFlipY); }
void BrushModel::setDynamicFlipY(bool v) { writeBool(BrushKeys::shapeDynFlipY, v); emit dynamicFlipYChanged(); }
float BrushModel::waterBorderDepth() const { return readFloat(BrushKeys::waterBorderDepth); }
void BrushModel::setWaterBorderDepth(float v) { writeFloat(BrushKeys::waterBorderDepth, v); emit waterBorderDepthChanged(); }
bool BrushModel::fingerPresFade() const { return readBool(BrushKeys::fingerPressureFade); }
void BrushModel::setFingerPresFade(bool v) { writeBool(BrushKeys::fingerPressureFade, v); emit fingerPresFadeChanged(); }
float BrushModel::roundNesMin() const { return readFloat(BrushKeys::roundnessMin); }
void BrushModel::setRoundNesMin(float v) { writeFloat(BrushKeys::roundnessMin, v); emit roundNesMinChanged(); }
float BrushModel::widthPresFun() const { return readFloat(BrushKeys::widthPressFun); }
void BrushModel::setWidthPresFun(float v) { writeFloat(BrushKeys::widthPressFun, v); emit widthPresFunChanged(); }
float BrushModel::flowPresFun() const { return readFloat(BrushKeys::flowPressFun); }
void BrushModel::setFlowPresFun(float v) { writeFloat(BrushKeys::flowPressFun, v); emit flowPresFunChanged(); }
int BrushModel::comeFrom() const { return readInt(BrushKeys::comeFrom); }
void BrushModel::setComeFrom(int v) { writeInt(BrushKeys::comeFrom, v); emit comeFromChanged(); }
bool BrushModel::isAssistBrush() const { return readBool(BrushKeys::assistBrush); }
void BrushModel::setIsAssistBrush(bool v) { writeBool(BrushKeys::assistBrush, v); emit isAssistBrushChanged(); }
bool BrushModel::useTexColor() const { return readBool(BrushKeys::useTexColor); }
void BrushModel::setUseTexColor(bool v) { writeBool(BrushKeys::useTexColor, v); emit useTexColorChanged(); }
bool BrushModel::texSampCenter() const { return readBool(BrushKeys::texSampCenter); }
void BrushModel::setTexSampCenter(bool v) { writeBool(BrushKeys::texSampCenter, v); emit texSampCenterChanged(); }
float BrushModel::texDragOffset() const { return readFloat(BrushKeys::texDragOffset); }
void BrushModel::setTexDragOffset(float v) { writeFloat(BrushKeys::texDragOffset, v); emit texDragOffsetChanged(); }
bool BrushModel::texOffsetLineRnd() const { return readBool(BrushKeys::texOffsetLineRand); }
void BrushModel::setTexOffsetLineRnd(bool v) { writeBool(BrushKeys::texOffsetLineRand, v); emit texOffsetLineRndChanged(); }
bool BrushModel::noUseStroke() const { return readBool(BrushKeys::noUseStroke); }
void BrushModel::setNoUseStroke(bool v) { writeBool(BrushKeys::noUseStroke, v); emit noUseStrokeChanged(); }
QString BrushModel::strokeBrushId() const { return readString(BrushKeys::strokeBrushId); }
void BrushModel::setStrokeBrushId(const QString& v) { writeString(BrushKeys::strokeBrushId, v); emit strokeBrushIdChanged(); }
float BrushModel::strokeWidth() const { return readFloat(BrushKeys::strokeWidth); }
void BrushModel::setStrokeWidth(float v) { writeFloat(BrushKeys::strokeWidth, v); emit strokeWidthChanged(); }
bool BrushModel::strokeColorInd() const { return readBool(BrushKeys::strokeColorInd); }
void BrushModel::setStrokeColorInd(bool v) { writeBool(BrushKeys::strokeColorInd, v); emit strokeColorIndChanged(); }
float BrushModel::fillAlpha() const { return readFloat(BrushKeys::fillAlpha); }
void BrushModel::setFillAlpha(float v) { writeFloat(BrushKeys::fillAlpha, v); emit fillAlphaChanged(); }
int BrushModel::blurStep() const { return readInt(BrushKeys::blurStep); }
void BrushModel::setBlurStep(int v) { writeInt(BrushKeys::blurStep, v); emit blurStepChanged(); }
int BrushModel::blurSize() const { return readInt(BrushKeys::blurSize); }
void BrushModel::setBlurSize(int v) { writeInt(BrushKeys::blurSize, v); emit blurSizeChanged(); }
bool BrushModel::isStrokeBru() const { return readBool(BrushKeys::strokeBru); }
void BrushModel::setIsStrokeBru(bool v) { writeBool(BrushKeys::strokeBru, v); emit isStrokeBruChanged(); }
bool BrushModel::rgbAssiColScal() const { return readBool(BrushKeys::rgbAssiColScal); }
void BrushModel::setRgbAssiColScal(bool v) { writeBool(BrushKeys::rgbAssiColScal, v); emit rgbAssiColScalChanged(); }
bool BrushModel::tiltOpened() const { return readBool(BrushKeys::tiltOpened); }
void BrushModel::setTiltOpened(bool v) { writeBool(BrushKeys::tiltOpened, v); emit tiltOpenedChanged(); }
float BrushModel::tiltActiveAngle() const { return readFloat(BrushKeys::tiltActiveAngle); }
void BrushModel::setTiltActiveAngle(float v) { writeFloat(BrushKeys::tiltActiveAngle, v); emit tiltActiveAngleChanged(); }
float BrushModel::tiltFlow() const { return readFloat(BrushKeys::tiltFlow); }
void BrushModel::setTiltFlow(float v) { writeFloat(BrushKeys::tiltFlow, v); emit tiltFlowChanged(); }
float BrushModel::tiltGradient() const { return readFloat(BrushKeys::tiltGradient); }
void BrushModel::setTiltGradient(float v) { writeFloat(BrushKeys::tiltGradient, v); emit tiltGradientChanged(); }
float BrushModel::tiltSpread() const { return readFloat(BrushKeys::tiltSpread); }
void BrushModel::setTiltSpread(float v) { writeFloat(BrushKeys::tiltSpread, v); emit tiltSpreadChanged(); }
float BrushModel::tiltWidth() const { return readFloat(BrushKeys::tiltW); }
void BrushModel::setTiltWidth(float v) { writeFloat(BrushKeys::tiltW, v); emit tiltWidthChanged(); }
bool BrushModel::ribbon() const { return readBool(BrushKeys::ribbon); }
void BrushModel::setRibbon(bool v) { writeBool(BrushKeys::ribbon, v); emit ribbonChanged(); }

} // namespace orv::app
