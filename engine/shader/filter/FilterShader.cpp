#include "FilterShader.h"

UniformTableShader::Layout FilterShader::tableLayout(const Layout& layout)
{
    UniformTableShader::Layout t;
    t.vertex = QStringLiteral("shaders/blit.vsh");
    t.fragment = QStringLiteral("shaders/filters/") + QString::fromLatin1(layout.fragmentFile);
    t.texcoordName = "inTexcoord";
    t.textureUnits = layout.units.releaseUnits;
    const char* const common[CommonCount] = {layout.sourceName, "selMask",      "useSelMask",   "penMode",
                                             "useMaskA",        "penModeMaskA", "penModeMask0", "penModeMask1",
                                             "bruOpa",          "useBruOpa",    "useShapeColor"};
    for (int i = 0; i < CommonCount; ++i)
        t.names[size_t(i)] = common[i];
    for (int i = 0; i < kMaxOwnUniforms; ++i)
        t.names[size_t(own(i))] = layout.ownNames[size_t(i)];
    return t;
}

FilterShader::FilterShader(const Layout& layout) : UniformTableShader(tableLayout(layout)), m_units(layout.units) {}
