#include "BlendModes.h"

int blendIndexOfMode(int mode)
{
    static const int kIndex[kBlendModeCount] = {0,  3,  8,  10, 2, 4, 9,  12, 13, 22, 25, 26, 24, 1,
                                                5,  6,  7,  11, 14, 15, 16, 17, 18, 19, 20, 21, 23, 27};
    return mode >= 0 && mode < kBlendModeCount ? kIndex[mode] : 0;
}

QString blendShaderFragmentFile(int mode)
{
    static const char* const kFiles[] = {"normal",   "multiply",  "screen",     "lineardodge",
                                         "dark",     "colorburn", "colordodge", "overlay",
                                         "softlight", "divide",   "color"};
    const char* name = "normal";
    if (mode >= 0 && mode <= 10)
        name = kFiles[mode];
    else if (mode == 27)
        name = "lineardodge";
    return QStringLiteral("shaders/blends/%1.fsh").arg(QLatin1String(name));
}

int bruBlendTypeSwitch(int dualMode) { return (dualMode >= 1 && dualMode <= 10) || dualMode > 12 ? 1 : 0; }

