#include "PsdBlendKeys.h"

#include "DrawModel.pb.h"

namespace {

struct PsdBlendEntry {
    const char* key;
    LayerInfo::BlendMode mode;
};

// Read: key → mode. Written: the same pairs, plus the extra modes below.
const PsdBlendEntry kPsdBlendTable[] = {
    {"norm", LayerInfo::NORMAL},        {"pass", LayerInfo::PASS_THROUGH},  {"mul ", LayerInfo::MULTIPLY},
    {"scrn", LayerInfo::SCREEN},        {"lddg", LayerInfo::LINEAR_DODGE},  {"dark", LayerInfo::DARK},
    {"idiv", LayerInfo::COLOR_BURN},    {"div ", LayerInfo::COLOR_DODGE},   {"over", LayerInfo::OVERLAY},
    {"sLit", LayerInfo::SOFT_LIGHT},    {"fdiv", LayerInfo::DIVIDE},        {"colr", LayerInfo::COLOR},
    {"lum ", LayerInfo::LUMINOSITY},    {"sat ", LayerInfo::SATURATION},    {"diss", LayerInfo::DISSOLVE},
    {"lbrn", LayerInfo::LINEAR_BURN},   {"dkCl", LayerInfo::DARKER_COLOR},  {"lite", LayerInfo::LIGHTEN},
    {"lgCl", LayerInfo::LIGHTER_COLOR}, {"hLit", LayerInfo::HARD_LIGHT},    {"vLit", LayerInfo::VIVID_LIGHT},
    {"lLit", LayerInfo::LINEAR_LIGHT},  {"pLit", LayerInfo::PIN_LIGHT},     {"hMix", LayerInfo::HARD_MIX},
    {"diff", LayerInfo::DIFFERENCE},    {"smud", LayerInfo::EXCLUSION},     {"fsub", LayerInfo::SUBTRACT},
    {"hue ", LayerInfo::HUE},
};

} // namespace

namespace psd {

bool blendModeForKey(const QByteArray& key, int* mode)
{
    for (const PsdBlendEntry& e : kPsdBlendTable) {
        if (key == e.key) {
            *mode = e.mode;
            return true;
        }
    }
    return false;
}

QByteArray blendKeyForMode(int mode, bool folderRecord)
{
    if (mode == LayerInfo::NORMAL && folderRecord)
        return QByteArrayLiteral("pass");
    // GLOW has no key of its own; GROUP_NORMAL and unknown modes are normal.
    if (mode == LayerInfo::GLOW)
        mode = LayerInfo::LINEAR_DODGE;
    for (const PsdBlendEntry& e : kPsdBlendTable) {
        if (e.mode == mode)
            return QByteArray(e.key);
    }
    return QByteArrayLiteral("norm");
}

} // namespace psd

void blendModeFromKey(const QByteArray& key, LayerInfo& info)
{
    int mode = 0;
    if (psd::blendModeForKey(key, &mode))
        info.set_blendmodel(static_cast<LayerInfo::BlendMode>(mode));
}
