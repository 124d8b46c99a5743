#include "BrushUpgrade.h"

#include <string>

namespace orv::schema {
namespace {

constexpr float kOffsetEpsilon = 0.00001f;

// Which of the old-record steps a version still needs.
struct OldSteps {
    bool resetTexture = false;   // ver <= 7
    bool alphaFromFlow = false;  // ver <= 10
    bool transmitToFlow = false; // ver <= 11
    bool hollowDefaults = false; // ver <= 21
    bool hollowIndependent = false; // ver == 22
};

OldSteps oldStepsFor(int ver)
{
    OldSteps s;
    s.resetTexture = ver <= 7;
    s.alphaFromFlow = ver <= 10;
    s.transmitToFlow = ver <= 11;
    s.hollowDefaults = ver <= 21;
    s.hollowIndependent = ver == 22;
    return s;
}

void applyUserBrushSteps(Brush& b, int ver)
{
    if (b.minwidth() != 1.0f)
        b.set_minwidth(1.0f);
    if (b.maxwidth() < 1.0f)
        b.set_maxwidth(1.0f);
    const OldSteps s = oldStepsFor(ver);
    if (s.alphaFromFlow)
        b.set_smallalpha(b.smallbrushflowpercent());
    if (s.resetTexture) {
        b.set_contrast(100);
        b.set_depth(15);
        b.set_usetexoffset(false);
    }
    if (s.transmitToFlow) {
        b.set_brushflowsmooth(b.transmit());
        b.set_transmit(false);
    }
    if (s.hollowDefaults) {
        b.set_hollowalpha(1.0f);
        b.set_hollowcolor(-1);
    }
    if (s.hollowDefaults || s.hollowIndependent)
        b.set_holalpind(true);
}

// Versions up to 30 kept one texture offset whose mode texOffsetType chose.
void applyTextureOffsetSteps(Brush& b, int ver)
{
    if (ver > 30)
        return;
    const bool tiled = b.usetex() && b.brutexpingpu();
    const bool hasOffset = b.texoffsetv2() > kOffsetEpsilon;
    if (ver <= 29 && tiled) {
        if (b.enginever() == 0) {
            b.set_usetexoffset(false);
        } else if (b.enginever() > 0 && hasOffset) {
            b.set_texoffsetv2(0.0f);
            b.set_texdragoffset(0.0f);
        }
        return;
    }
    if (b.enginever() > 0 && hasOffset) {
        if (b.texoffsettype()) {
            b.set_texdragoffset(b.texoffsetv2());
            b.set_texoffsetv2(0.0f);
        } else {
            b.set_texdragoffset(0.0f);
        }
    }
}

void upgradeOne(Brush& b)
{
    const int ver = b.ver();
    if (!b.buildin())
        applyUserBrushSteps(b, ver);
    if (ver <= 28)
        b.set_shaperottype(b.rotflowfinger() ? PATH_ROT : ROT);
    applyTextureOffsetSteps(b, ver);
    b.set_ver(kCurrentBrushVersion);
    if (b.has_dualbrush())
        upgradeOne(*b.mutable_dualbrush());
}

} // namespace

bool upgradeBrush(Brush& brush)
{
    // Brush holds no map, so equal content serializes to equal bytes.
    const std::string before = brush.SerializePartialAsString();
    upgradeOne(brush);
    return brush.SerializePartialAsString() != before;
}

} // namespace orv::schema
