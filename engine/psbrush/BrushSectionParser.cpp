#include "BrushSectionParser.h"

#include "BigEndianBinaryReader.h"

#include <cmath>

namespace {

const char* const kMissing = "ABR descriptor references missing brush parameters";

} // namespace

struct BrushSectionParser::DepthGuard {
    explicit DepthGuard(int& d)
        : depth(d)
    {
        if (depth >= kMaxDepth)
            throw AbrError("ABR descriptor nesting too deep");
        ++depth;
    }
    ~DepthGuard() { --depth; }
    int& depth;
};

template <typename T>
T& BrushSectionParser::need(const std::unique_ptr<T>& p)
{
    if (!p)
        throw AbrError(kMissing);
    return *p;
}

AbrBrush& BrushSectionParser::brush()
{
    if (!m_current)
        throw AbrError(kMissing);
    return *m_current;
}

BrushSectionParser::BrushSectionParser(BigEndianBinaryReader& reader)
    : m_reader(reader)
{
    scanSections();
    if (sections.desc < 0)
        return;
    m_reader.seek(sections.desc);
    const int32_t length = m_reader.readInt32();
    if (length < 0 || length > m_reader.left())
        throw AbrError("Invalid ABR descriptor section length");
    m_sectionEnd = m_reader.offset() + length;
    m_reader.skip(22);
    if (m_reader.offset() < m_sectionEnd) {
        const QString key = readKey();
        boundsTest();
        m_containerKey = key;
        const QString type = readCode();
        skipValue(type);
        boundsTest();
    }

    // The set hierarchy follows the descriptor section when there is one.
    m_sectionEnd = m_reader.size();
    if (m_reader.offset() < m_reader.size()) {
        const int64_t aligned = (m_reader.offset() + 3) / 4 * 4;
        if (aligned != m_reader.offset())
            m_reader.seek(std::min(aligned, m_reader.size()));
        if (m_reader.left() >= 8 && m_reader.readString(4) == QLatin1String("8BIM")
            && m_reader.readString(4) == QLatin1String("phry")) {
            m_reader.skip(26);
            const QString key = readKey();
            boundsTest();
            m_containerKey = key;
            m_current = nullptr;
            const QString type = readCode();
            skipValue(type);
        }
    }
}

void BrushSectionParser::scanSections()
{
    m_reader.seek(4);
    while (m_reader.offset() + 4 < m_reader.size()) {
        if (m_reader.readString(4) != QLatin1String("8BIM"))
            break;
        const QString tag = m_reader.readString(4);
        const int64_t at = m_reader.offset();
        if (tag == QLatin1String("samp"))
            sections.samp = int32_t(at);
        else if (tag == QLatin1String("patt"))
            sections.patt = int32_t(at);
        else if (tag == QLatin1String("desc"))
            sections.desc = int32_t(at);
        const int32_t length = m_reader.readInt32();
        if (length < 0 || length > m_reader.left())
            throw AbrError("Invalid ABR section length");
        m_reader.skip(length);
    }
}

QString BrushSectionParser::readKey()
{
    const int32_t n = m_reader.readInt32();
    return m_reader.readString(n == 0 ? 4 : n);
}

QString BrushSectionParser::readCode()
{
    return m_reader.readString(4);
}

void BrushSectionParser::boundsTest()
{
    const int64_t at = m_reader.offset();
    if (at > m_reader.size() || (m_sectionEnd > 0 && at > m_sectionEnd))
        throw AbrError("ABR descriptor exceeds section");
}

int32_t BrushSectionParser::readCount()
{
    const int32_t n = m_reader.readInt32();
    boundsTest();
    const int64_t end = m_sectionEnd > 0 ? std::min(m_sectionEnd, m_reader.size()) : m_reader.size();
    const int64_t room = end - m_reader.offset();
    if (n < 0 || n > m_budget || n > room / 4)
        throw AbrError("Invalid ABR descriptor count");
    m_budget -= n;
    return n;
}

double BrushSectionParser::readUnitDouble(QString* unit)
{
    const QString u = readCode();
    if (unit)
        *unit = u;
    return m_reader.readDouble();
}

QString BrushSectionParser::readEnumValue()
{
    readKey();
    return readKey();
}

void BrushSectionParser::skipValue(const QString& type)
{
    DepthGuard guard(m_depth);
    boundsTest();
    if (type == QLatin1String("Objc")) {
        parseObject();
    } else if (type == QLatin1String("VlLs")) {
        const int32_t n = readCount();
        if (declaredCount == -1)
            declaredCount = n;
        for (int32_t i = 0; i < n; ++i) {
            const QString element = readCode();
            skipValue(element);
            boundsTest();
        }
    } else if (type == QLatin1String("TEXT")) {
        m_reader.readUnicodeString();
    } else if (type == QLatin1String("UntF")) {
        readUnitDouble();
    } else if (type == QLatin1String("doub")) {
        m_reader.readDouble();
    } else if (type == QLatin1String("bool")) {
        m_reader.readUInt8();
    } else if (type == QLatin1String("enum")) {
        readEnumValue();
    } else if (type == QLatin1String("long")) {
        m_reader.readInt32();
    } else if (type == QLatin1String("tdta")) {
        // A negative length would walk back over what was read.
        const int32_t n = m_reader.readInt32();
        if (n < 0)
            throw AbrError("ABR descriptor exceeds section");
        m_reader.skip(n);
    }
}

void BrushSectionParser::parseObject()
{
    DepthGuard guard(m_depth);
    boundsTest();
    m_reader.readUnicodeString();
    const QString cls = readKey();
    boundsTest();
    if (cls == QLatin1String("Grup")) {
        groups.push_back(AbrBrushGroup{});
        m_currentGroup = int(groups.size()) - 1;
    } else if (cls == QLatin1String("preset") && m_currentGroup >= 0) {
        ++groups[size_t(m_currentGroup)].declaredCount;
    }
    m_class = cls;
    const int32_t n = readCount();
    if (cls == QLatin1String("brushPreset")) {
        parsePresetItems(n);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const QString key = readKey();
        boundsTest();
        const QString type = readCode();
        objectItem(key, type, cls);
    }
}

void BrushSectionParser::parsePresetItems(int32_t n)
{
    m_current = nullptr;
    QString presetName;
    auto is = [](const QString& key, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (key == QLatin1String(name))
                return true;
        }
        return false;
    };
    for (int32_t i = 0; i < n; ++i) {
        const QString key = readKey();
        boundsTest();
        m_containerKey = key;
        const QString type = readCode();
        if (key == QLatin1String("Nm  ")) {
            presetName = m_reader.readUnicodeString();
        } else if (key == QLatin1String("Brsh")) {
            if (type == QLatin1String("Objc")) {
                parseTip();
                if (!presetName.isEmpty())
                    m_current->name = presetName;
            }
        } else if (key == QLatin1String("useTipDynamics")) {
            AbrBrush& b = brush();
            b.useTipDynamics = m_reader.readUInt8() != 0;
            b.tipDynamics = std::make_unique<AbrTipDynamics>();
        } else if (is(key, {"flipX", "flipY", "brushProjection"})) {
            AbrTipDynamics& t = need(brush().tipDynamics);
            const bool v = m_reader.readUInt8() != 0;
            (key == QLatin1String("flipX") ? t.flipX : key == QLatin1String("flipY") ? t.flipY : t.brushProjection) = v;
        } else if (is(key, {"minimumDiameter", "minimumRoundness", "tiltScale"})) {
            AbrTipDynamics& t = need(brush().tipDynamics);
            const float v = float(readUnitDouble());
            (key == QLatin1String("minimumDiameter") ? t.minimumDiameter
             : key == QLatin1String("minimumRoundness") ? t.minimumRoundness
                                                        : t.tiltScale) = v;
        } else if (is(key, {"szVr", "angleDynamics", "roundnessDynamics"})) {
            AbrTipDynamics& t = need(brush().tipDynamics);
            (key == QLatin1String("szVr") ? t.sizeControl
             : key == QLatin1String("angleDynamics") ? t.angleControl
                                                     : t.roundnessControl) = std::make_unique<AbrControl>();
            parseObject();
        } else if (key == QLatin1String("useScatter")) {
            AbrBrush& b = brush();
            b.useScatter = m_reader.readUInt8() != 0;
            b.scatter = std::make_unique<AbrScatter>();
        } else if (key == QLatin1String("Cnt ")) {
            need(brush().scatter).count = float(m_reader.readDouble());
        } else if (key == QLatin1String("bothAxes")) {
            need(brush().scatter).bothAxes = m_reader.readUInt8() != 0;
        } else if (is(key, {"countDynamics", "scatterDynamics"})) {
            AbrScatter& s = need(brush().scatter);
            (key == QLatin1String("countDynamics") ? s.countControl : s.scatterControl) =
                std::make_unique<AbrControl>();
            parseObject();
        } else if (key == QLatin1String("dualBrush")) {
            brush().dualBrush = std::make_unique<AbrDualBrush>();
            m_controlName.clear();
            parseObject();
        } else if (key == QLatin1String("useTexture")) {
            AbrBrush& b = brush();
            b.useTexture = m_reader.readUInt8() != 0;
            b.texture = std::make_unique<AbrTexture>();
        } else if (is(key, {"TxtC", "interpretation", "InvT", "protectTexture"})) {
            AbrTexture& t = need(brush().texture);
            const bool v = m_reader.readUInt8() != 0;
            (key == QLatin1String("TxtC")             ? t.eachTip
             : key == QLatin1String("interpretation") ? t.interpretation
             : key == QLatin1String("InvT")           ? t.invert
                                                      : t.protectTexture) = v;
        } else if (key == QLatin1String("textureBlendMode")) {
            AbrTexture& t = need(brush().texture);
            t.blendMode = readEnumValue();
        } else if (is(key, {"textureDepth", "minimumDepth"})) {
            AbrTexture& t = need(brush().texture);
            (key == QLatin1String("textureDepth") ? t.depth : t.minimumDepth) = float(readUnitDouble());
        } else if (key == QLatin1String("textureDepthDynamics")) {
            need(brush().texture).depthControl = std::make_unique<AbrControl>();
            parseObject();
        } else if (key == QLatin1String("Txtr")) {
            need(brush().texture);
            parseObject();
        } else if (key == QLatin1String("textureScale")) {
            AbrTexture& t = need(brush().texture);
            t.scale = float(readUnitDouble());
        } else if (is(key, {"textureBrightness", "textureContrast"})) {
            AbrTexture& t = need(brush().texture);
            (key == QLatin1String("textureBrightness") ? t.brightness : t.contrast) = m_reader.readInt32();
        } else if (key == QLatin1String("usePaintDynamics")) {
            AbrBrush& b = brush();
            b.useTransfer = m_reader.readUInt8() != 0;
            b.transfer = std::make_unique<AbrTransfer>();
        } else if (is(key, {"prVr", "opVr", "wtVr", "mxVr"})) {
            AbrTransfer& t = need(brush().transfer);
            (key == QLatin1String("prVr")   ? t.flowControl
             : key == QLatin1String("opVr") ? t.opacityControl
             : key == QLatin1String("wtVr") ? t.wetnessControl
                                            : t.mixControl) = std::make_unique<AbrControl>();
            parseObject();
        } else if (key == QLatin1String("useColorDynamics")) {
            AbrBrush& b = brush();
            b.useColorDynamics = m_reader.readUInt8() != 0;
            b.colorDynamics = std::make_unique<AbrColorDynamics>();
        } else if (key == QLatin1String("clVr")) {
            need(brush().colorDynamics).control = std::make_unique<AbrControl>();
            parseObject();
        } else if (is(key, {"H   ", "Strt", "Brgh", "purity"})) {
            AbrColorDynamics& c = need(brush().colorDynamics);
            const float v = float(readUnitDouble());
            (key == QLatin1String("H   ")   ? c.hue
             : key == QLatin1String("Strt") ? c.saturation
             : key == QLatin1String("Brgh") ? c.brightness
                                            : c.purity) = v;
        } else if (key == QLatin1String("colorDynamicsPerTip")) {
            need(brush().colorDynamics).perTip = m_reader.readUInt8() != 0;
        } else if (is(key, {"Wtdg", "Nose", "Rpt ", "useBrushSize", "useBrushPose"})) {
            AbrBrush& b = brush();
            const bool v = m_reader.readUInt8() != 0;
            (key == QLatin1String("Wtdg")           ? b.wetEdges
             : key == QLatin1String("Nose")         ? b.noise
             : key == QLatin1String("Rpt ")         ? b.buildUp
             : key == QLatin1String("useBrushSize") ? b.useBrushSize
                                                    : b.useBrushPose) = v;
        } else if (key == QLatin1String("toolOptions")) {
            brush().toolOptions = std::make_unique<AbrToolOptions>();
            parseObject();
        } else {
            skipValue(type);
        }
    }
}

void BrushSectionParser::parseTip()
{
    DepthGuard guard(m_depth);
    boundsTest();
    m_reader.readUnicodeString();
    readKey();
    boundsTest();
    const int32_t n = readCount();
    auto owned = std::make_unique<AbrBrush>();
    AbrBrush& b = *owned;
    for (int32_t i = 0; i < n; ++i) {
        const QString key = readKey();
        boundsTest();
        const QString type = readCode();
        QString unit;
        if (key == QLatin1String("Dmtr")) {
            const double v = readUnitDouble(&unit);
            if (unit == QLatin1String("#Pxl"))
                b.diameter = float(std::round(v));
        } else if (key == QLatin1String("Hrdn")) {
            const double v = readUnitDouble(&unit);
            if (unit == QLatin1String("#Prc"))
                b.hardness = float(v);
        } else if (key == QLatin1String("Angl")) {
            b.angle = float(readUnitDouble());
        } else if (key == QLatin1String("Rndn")) {
            b.roundness = float(readUnitDouble());
        } else if (key == QLatin1String("Spcn")) {
            const double v = readUnitDouble(&unit);
            if (unit == QLatin1String("#Prc"))
                b.spacing = float(std::round(v));
        } else if (key == QLatin1String("Nm  ")) {
            b.name = m_reader.readUnicodeString();
        } else if (key == QLatin1String("Intr")) {
            b.spacingEnabled = m_reader.readUInt8() != 0;
        } else if (key == QLatin1String("flipX")) {
            b.flipX = m_reader.readUInt8() != 0;
        } else if (key == QLatin1String("flipY")) {
            b.flipY = m_reader.readUInt8() != 0;
        } else if (key == QLatin1String("sampledData")) {
            b.tipId = m_reader.readUnicodeString();
        } else {
            skipValue(type);
        }
    }
    m_current = owned.get();
    brushes.push_back(std::move(owned));
}

AbrControl* BrushSectionParser::currentControl()
{
    const QString& c = m_containerKey;
    if (c == QLatin1String("szVr"))
        return &need(need(brush().tipDynamics).sizeControl);
    if (c == QLatin1String("angleDynamics"))
        return &need(need(brush().tipDynamics).angleControl);
    if (c == QLatin1String("roundnessDynamics"))
        return &need(need(brush().tipDynamics).roundnessControl);
    if (c == QLatin1String("countDynamics"))
        return &need(need(brush().scatter).countControl);
    if (c == QLatin1String("scatterDynamics"))
        return &need(need(brush().scatter).scatterControl);
    if (c == QLatin1String("textureDepthDynamics"))
        return &need(need(brush().texture).depthControl);
    if (c == QLatin1String("clVr"))
        return &need(need(brush().colorDynamics).control);
    if (c == QLatin1String("prVr"))
        return &need(need(brush().transfer).flowControl);
    if (c == QLatin1String("opVr"))
        return &need(need(brush().transfer).opacityControl);
    if (c == QLatin1String("wtVr"))
        return &need(need(brush().transfer).wetnessControl);
    if (c == QLatin1String("mxVr"))
        return &need(need(brush().transfer).mixControl);
    if (c == QLatin1String("dualBrush")) {
        if (m_controlName == QLatin1String("countDynamics"))
            return &need(need(need(brush().dualBrush).scatter).countControl);
        if (m_controlName == QLatin1String("scatterDynamics"))
            return &need(need(need(brush().dualBrush).scatter).scatterControl);
    }
    return nullptr;
}

void BrushSectionParser::objectItem(const QString& key, const QString& type, const QString& objectClass)
{
    const QString& c = m_containerKey;
    const bool dual = c == QLatin1String("dualBrush");
    const bool tool = c == QLatin1String("toolOptions");
    if (key == QLatin1String("bVTy") || key == QLatin1String("fStp") || key == QLatin1String("jitter")
        || key == QLatin1String("Mnm ")) {
        AbrControl* control = currentControl();
        if (!control) {
            skipValue(type);
        } else if (key == QLatin1String("bVTy")) {
            control->source = m_reader.readInt32();
        } else if (key == QLatin1String("fStp")) {
            control->fadeSteps = m_reader.readInt32();
        } else if (key == QLatin1String("jitter")) {
            control->jitter = float(readUnitDouble());
        } else {
            control->minimum = float(readUnitDouble());
        }
    } else if (key == QLatin1String("useDualBrush")) {
        brush().useDualBrush = m_reader.readUInt8() != 0;
    } else if (key == QLatin1String("Nm  ") || key == QLatin1String("Idnt")) {
        const bool name = key == QLatin1String("Nm  ");
        if (dual && name) {
            need(brush().dualBrush).name = m_reader.readUnicodeString();
        } else if (c == QLatin1String("Txtr")) {
            AbrTexture& t = need(brush().texture);
            (name ? t.patternName : t.patternId) = m_reader.readUnicodeString();
        } else if (name && c == QLatin1String("hierarchy") && objectClass == QLatin1String("Grup")
                   && m_currentGroup >= 0) {
            // Only a set's own name names it; the presets listed in the set
            // carry names of their own.
            groups[size_t(m_currentGroup)].name = m_reader.readUnicodeString();
        } else if (tool && brush().patternStamp) {
            (name ? m_current->patternStamp->name : m_current->patternStamp->patternId) =
                m_reader.readUnicodeString();
        } else {
            skipValue(type);
        }
    } else if (key == QLatin1String("Ptrn")) {
        if (m_current && !m_current->patternStamp) {
            m_current->patternStamp = std::make_unique<AbrPatternStamp>();
            parseObject();
        } else {
            skipValue(type);
        }
    } else if ((key == QLatin1String("StmA") || key == QLatin1String("Imps")) && tool) {
        AbrBrush& b = brush();
        if (!b.patternStamp)
            b.patternStamp = std::make_unique<AbrPatternStamp>();
        (key == QLatin1String("StmA") ? b.patternStamp->aligned : b.patternStamp->impressionist) =
            m_reader.readUInt8() != 0;
    } else if ((key == QLatin1String("flow") || key == QLatin1String("Smoo") || key == QLatin1String("Opct"))
               && tool) {
        AbrToolOptions& t = need(brush().toolOptions);
        (key == QLatin1String("flow") ? t.flow : key == QLatin1String("Smoo") ? t.smoothing : t.opacity) =
            m_reader.readInt32();
    } else if (key == QLatin1String("Prs ") && tool) {
        need(brush().toolOptions).pressure = float(m_reader.readInt32());
    } else if (key == QLatin1String("Md  ") && tool) {
        AbrToolOptions& t = need(brush().toolOptions);
        t.blendMode = readEnumValue();
    } else if (key == QLatin1String("wetness") || key == QLatin1String("dryness") || key == QLatin1String("mix")) {
        AbrBrush& b = brush();
        (key == QLatin1String("wetness") ? b.wetness : key == QLatin1String("dryness") ? b.dryness : b.mix) =
            float(m_reader.readDouble());
    } else if (dual && (key == QLatin1String("Flip") || key == QLatin1String("Intr") || key == QLatin1String("flipX")
                        || key == QLatin1String("flipY"))) {
        AbrDualBrush& d = need(brush().dualBrush);
        (key == QLatin1String("Flip")   ? d.flip
         : key == QLatin1String("Intr") ? d.spacingEnabled
         : key == QLatin1String("flipX") ? d.flipX
                                         : d.flipY) = m_reader.readUInt8() != 0;
    } else if (dual && (key == QLatin1String("Dmtr") || key == QLatin1String("Hrdn") || key == QLatin1String("Angl")
                        || key == QLatin1String("Rndn"))) {
        AbrDualBrush& d = need(brush().dualBrush);
        (key == QLatin1String("Dmtr")   ? d.diameter
         : key == QLatin1String("Hrdn") ? d.hardness
         : key == QLatin1String("Angl") ? d.angle
                                        : d.roundness) = float(readUnitDouble());
    } else if (dual && key == QLatin1String("Spcn")) {
        AbrDualBrush& d = need(brush().dualBrush);
        if (!d.scatter)
            d.spacing = float(readUnitDouble());
        else
            skipValue(type);
    } else if (dual && key == QLatin1String("sampledData")) {
        need(brush().dualBrush).tipId = m_reader.readUnicodeString();
    } else if (dual && key == QLatin1String("BlnM")) {
        AbrDualBrush& d = need(brush().dualBrush);
        d.blendMode = readEnumValue();
    } else if (dual && key == QLatin1String("useScatter")) {
        AbrDualBrush& d = need(brush().dualBrush);
        d.useScatter = m_reader.readUInt8() != 0;
        d.scatter = std::make_unique<AbrScatter>();
    } else if (dual && key == QLatin1String("Cnt ")) {
        need(need(brush().dualBrush).scatter).count = float(m_reader.readDouble());
    } else if (dual && key == QLatin1String("bothAxes")) {
        need(need(brush().dualBrush).scatter).bothAxes = m_reader.readUInt8() != 0;
    } else if (dual && (key == QLatin1String("countDynamics") || key == QLatin1String("scatterDynamics"))) {
        AbrScatter& s = need(need(brush().dualBrush).scatter);
        (key == QLatin1String("countDynamics") ? s.countControl : s.scatterControl) = std::make_unique<AbrControl>();
        m_controlName = key;
        parseObject();
    } else if (key == QLatin1String("SmdF") || key == QLatin1String("SmdS")) {
        AbrBrush& b = brush();
        (key == QLatin1String("SmdF") ? b.smoothingF : b.smoothingS) = m_reader.readUInt8() != 0;
    } else {
        skipValue(type);
    }
}
