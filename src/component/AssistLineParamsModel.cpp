#include "component/AssistLineParamsModel.h"

#include "manager/PaintCommonManager.h"

#include "OrvPaint.h"

#include <QDebug>

#include <cstddef>
#include <type_traits>

// The record crosses into the engine by pointer: its layout is fixed.
static_assert(std::is_trivially_copyable_v<AssistLineParams>);
static_assert(sizeof(AssistLineParams) == 104);
static_assert(offsetof(AssistLineParams, type) == 0);
static_assert(offsetof(AssistLineParams, openAssist) == 4);
static_assert(offsetof(AssistLineParams, twoPtChecked) == 8);
static_assert(offsetof(AssistLineParams, threePtChecked) == 12);
static_assert(offsetof(AssistLineParams, onePtAlpha) == 16);
static_assert(offsetof(AssistLineParams, onePtColor) == 20);
static_assert(offsetof(AssistLineParams, twoPt1Alpha) == 24);
static_assert(offsetof(AssistLineParams, twoPt1Color) == 28);
static_assert(offsetof(AssistLineParams, twoPt2Alpha) == 32);
static_assert(offsetof(AssistLineParams, twoPt2Color) == 36);
static_assert(offsetof(AssistLineParams, threePt1Alpha) == 40);
static_assert(offsetof(AssistLineParams, threePt1Color) == 44);
static_assert(offsetof(AssistLineParams, threePt2Alpha) == 48);
static_assert(offsetof(AssistLineParams, threePt2Color) == 52);
static_assert(offsetof(AssistLineParams, threePt3Alpha) == 56);
static_assert(offsetof(AssistLineParams, threePt3Color) == 60);
static_assert(offsetof(AssistLineParams, isometricSizeUnit) == 64);
static_assert(offsetof(AssistLineParams, isometricSize) == 68);
static_assert(offsetof(AssistLineParams, isometricAlpha) == 72);
static_assert(offsetof(AssistLineParams, isometricColor) == 76);
static_assert(offsetof(AssistLineParams, isometricThick) == 80);
static_assert(offsetof(AssistLineParams, gridSizeUnit) == 84);
static_assert(offsetof(AssistLineParams, gridSize) == 88);
static_assert(offsetof(AssistLineParams, gridAlpha) == 92);
static_assert(offsetof(AssistLineParams, gridColor) == 96);
static_assert(offsetof(AssistLineParams, gridThick) == 100);

namespace orv::app {

namespace {

enum GuideType { OnePoint = 0, TwoPoint = 1, ThreePoint = 2, Isometric = 3, Grid = 4 };

constexpr float kInitialAlpha = 0.2f;
constexpr uint32_t kInitialColor = 0xFF000000u; // opaque black
constexpr float kInitialSize = 40.0f;
constexpr float kInitialThick = 0.1f;

} // namespace

AssistLineParamsModel::AssistLineParamsModel(QObject* parent) : QObject(parent)
{
    m_params = AssistLineParams{};
    for (float* alpha : {&m_params.onePtAlpha, &m_params.twoPt1Alpha, &m_params.twoPt2Alpha, &m_params.threePt1Alpha,
                         &m_params.threePt2Alpha, &m_params.threePt3Alpha, &m_params.isometricAlpha,
                         &m_params.gridAlpha})
        *alpha = kInitialAlpha;
    for (uint32_t* color : {&m_params.onePtColor, &m_params.twoPt1Color, &m_params.twoPt2Color,
                            &m_params.threePt1Color, &m_params.threePt2Color, &m_params.threePt3Color,
                            &m_params.isometricColor, &m_params.gridColor})
        *color = kInitialColor;
    m_params.isometricSize = m_params.gridSize = kInitialSize;
    m_params.isometricThick = m_params.gridThick = kInitialThick;
}

AssistLineParamsModel::Style AssistLineParamsModel::style()
{
    AssistLineParams& p = m_params;
    switch (p.type) {
    case OnePoint:
        return {&p.onePtAlpha, &p.onePtColor};
    case TwoPoint:
        // The engine sets the index; one out of range addresses nothing.
        if (p.twoPtChecked == 0)
            return {&p.twoPt1Alpha, &p.twoPt1Color};
        if (p.twoPtChecked == 1)
            return {&p.twoPt2Alpha, &p.twoPt2Color};
        return {};
    case ThreePoint:
        if (p.threePtChecked == 0)
            return {&p.threePt1Alpha, &p.threePt1Color};
        if (p.threePtChecked == 1)
            return {&p.threePt2Alpha, &p.threePt2Color};
        if (p.threePtChecked == 2)
            return {&p.threePt3Alpha, &p.threePt3Color};
        return {};
    case Isometric:
        return {&p.isometricAlpha, &p.isometricColor};
    case Grid:
        return {&p.gridAlpha, &p.gridColor};
    default:
        return {};
    }
}

AssistLineParamsModel::Cell AssistLineParamsModel::cell()
{
    AssistLineParams& p = m_params;
    if (p.type == Isometric)
        return {&p.isometricSizeUnit, &p.isometricSize, &p.isometricThick};
    if (p.type == Grid)
        return {&p.gridSizeUnit, &p.gridSize, &p.gridThick};
    return {};
}

void AssistLineParamsModel::setType(int value)
{
    if (m_params.type == value)
        return;
    m_params.type = value;
    emit typeChanged();
}

void AssistLineParamsModel::setOpenAssist(bool value)
{
    if (m_params.openAssist == value)
        return;
    m_params.openAssist = value;
    emit openAssistChanged();
}

QColor AssistLineParamsModel::getColor() const
{
    const Style s = style();
    return s.color ? QColor::fromRgba(*s.color) : QColor(Qt::transparent);
}

void AssistLineParamsModel::setColor(const QColor& value)
{
    qInfo() << "newColor" << value;
    if (uint32_t* color = style().color)
        *color = value.rgba();
    emit colorChanged();
}

float AssistLineParamsModel::getAlpha() const
{
    const Style s = style();
    return s.alpha ? *s.alpha : 0.0f;
}

void AssistLineParamsModel::setAlpha(float value)
{
    if (float* alpha = style().alpha)
        *alpha = value;
    emit alphaChanged();
}

float AssistLineParamsModel::getSize() const
{
    const Cell c = cell();
    return c.size ? *c.size : 0.0f;
}

void AssistLineParamsModel::setSize(float value)
{
    if (float* size = cell().size)
        *size = value;
    emit sizeChanged();
}

int AssistLineParamsModel::getSizeUnit() const
{
    const Cell c = cell();
    return c.sizeUnit ? *c.sizeUnit : 0;
}

void AssistLineParamsModel::setSizeUnit(int value)
{
    if (int32_t* unit = cell().sizeUnit)
        *unit = value;
    emit sizeUnitChanged();
}

float AssistLineParamsModel::getThick() const
{
    const Cell c = cell();
    return c.thick ? *c.thick : 0.0f;
}

void AssistLineParamsModel::setThick(float value)
{
    if (float* thick = cell().thick)
        *thick = value;
    emit thickChanged();
}

void AssistLineParamsModel::updateParams()
{
    qInfo() << "updateParams";
    if (OrvPaint* view = PaintCommonManager::instance()->getPaint()) {
        AssistLineParams copy = m_params;
        view->getAssistLineParams(&copy);
        // Another guide type on the canvas: its values are not this panel's.
        if (copy.type == m_params.type)
            m_params = copy;
    }
    emit colorChanged();
    emit sizeChanged();
    emit thickChanged();
    emit alphaChanged();
    emit sizeUnitChanged();
}

} // namespace orv::app
