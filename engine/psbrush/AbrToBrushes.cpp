// Photoshop brushes as brush records: percentages become fractions, angles
// our rotation, and every option maps onto the nearest of ours. Every field
// an imported brush relies on is set here, so it does not depend on the
// record type's defaults.
#include "AbrLoad.h"

#include "BrushSizeRules.h"
#include "PaintEngine.h"

#include "BrushModel.pb.h"

#include <QUuid>

#include <cmath>

namespace {

std::string abrNewId()
{
    return QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

struct AbrBlendRow {
    const char* id;
    int blend;
    int texture;
    int dual;
};

// -1: that enum has no counterpart and takes its first value.
const AbrBlendRow kAbrBlendRows[] = {
    {"Nrml", NORMAL, -1, -1},
    {"Dslv", DISSOLVE, -1, -1},
    {"Drkn", DARK, TEX_DARK, DUAL_DARK},
    {"Mltp", MULTIPLY, TEX_MULTIPLY, DUAL_MULTIPLY},
    {"CBrn", COLOR_BURN, TEX_COLOR_BURN, DUAL_COLOR_BURN},
    {"linearBurn", LINEAR_BURN, TEX_LINEAR_BURN, DUAL_LINEAR_BURN},
    {"darkerColor", DARKER_COLOR, -1, -1},
    {"Lghn", LIGHTEN, -1, -1},
    {"Scrn", SCREEN, -1, -1},
    {"CDdg", COLOR_DODGE, TEX_COLOR_DODGE, DUAL_COLOR_DODGE},
    {"linearDodge", LINEAR_DODGE, -1, -1},
    {"lighterColor", LIGHTER_COLOR, -1, -1},
    {"Ovrl", OVERLAY, TEX_OVERLAY, DUAL_OVERLAY},
    {"SftL", SOFT_LIGHT, -1, -1},
    {"HrdL", HARD_LIGHT, -1, -1},
    {"vividLight", VIVID_LIGHT, -1, -1},
    {"linearLight", LINEAR_LIGHT, -1, -1},
    {"pinLight", PIN_LIGHT, -1, -1},
    {"hardMix", HARD_MIX, TEX_HARD_MIX, DUAL_HARD_MIX},
    {"Dfrn", DIFFERENCE, -1, -1},
    {"Xclu", EXCLUSION, -1, -1},
    {"blendSubtraction", SUBTRACT, -1, -1},
    {"Sbtr", -1, TEX_SUBTRACT, -1},
    {"blendDivide", DIVIDE, -1, -1},
    {"linearHeight", -1, TEX_LINEAR_HEIGHT_V2, DUAL_LINEAR_HEIGHT},
    {"Hght", -1, TEX_HEIGHT_V2, -1},
    {"H   ", HUE, -1, -1},
    {"Strt", SATURATION, -1, -1},
    {"Clr ", COLOR, -1, -1},
    {"Lmns", LUMINOSITY, -1, -1},
};

// which: 0 brush blend, 1 texture blend, 2 dual blend.
int abrBlend(const QString& id, int which)
{
    for (const AbrBlendRow& row : kAbrBlendRows) {
        if (id == QLatin1String(row.id)) {
            const int v = which == 0 ? row.blend : which == 1 ? row.texture : row.dual;
            return v < 0 ? 0 : v;
        }
    }
    return 0;
}

float abrRotation(float angle)
{
    return angle <= 0 ? -angle : 360.0f - angle;
}

} // namespace

QList<Brush*> AbrLoad::toBrushes(const AbrBrushList& brushes, const QStringList& transparentIds)
{
    QList<Brush*> out;
    const PaintEngine* engine = PaintEngine::getInstance();
    const QString user = QString::number(engine ? engine->uid : 0);
    for (const auto& owned : brushes) {
        if (!owned)
            continue;
        const AbrBrush& a = *owned;
        const bool dual = a.useDualBrush && a.dualBrush;
        const float limit = dual ? 500.0f : 3000.0f;

        auto* b = new Brush;
        b->set_id(abrNewId());
        b->set_pkgid(abrNewId());
        b->set_name(a.name.toStdString());
        b->set_iconpath("");
        b->set_isvisible(true);
        b->set_roundnesshori(false);
        b->set_brushflowsmooth(false);
        b->set_noaa(false);
        b->set_userid(user.toStdString());
        b->set_creator("");
        b->set_shapefiltertype(a.computed ? 2 : 0);
        b->set_comefrom(Abr);
        b->set_enginever(1);
        b->set_watercolordepth(0.92f);

        float d = a.diameter;
        float e = dual ? a.dualBrush->diameter : 0.0f;
        if (dual && (d > 500.0f || e > 500.0f)) {
            const float k = std::max(d / 500.0f, e / 500.0f);
            d /= k;
            e /= k;
        }

        b->set_usetexcolor(bool(a.patternStamp));
        bool transparentTexture = false;
        if (a.texture) {
            QString texPath;
            if (a.patternStamp) {
                if (!a.texture->patternId.isEmpty())
                    texPath = abrImageName(a.patternStamp->patternId);
                b->set_brutexpingpu(!a.patternStamp->impressionist);
                b->set_texsampcenter(a.patternStamp->impressionist);
                b->set_texoffsetv2(a.patternStamp->aligned ? 0.0f : 1.0f);
            } else {
                texPath = abrImageName(a.texture->patternId);
                b->set_brutexpingpu(!a.texture->eachTip);
            }
            b->set_texpath(texPath.toStdString());
            transparentTexture = !texPath.isEmpty() && transparentIds.contains(texPath);
            b->set_texblendtype(BruTexBlendMode(abrBlend(a.texture->blendMode, 1)));
        }
        b->set_masktexpath(abrImageName(a.tipId).toStdString());

        b->set_smallwidthpercent(1);
        b->set_dynamicwidth(0);
        b->set_dynamicrot(0);
        b->set_shaperottype(ROT);
        if (a.useTipDynamics && a.tipDynamics) {
            const AbrTipDynamics& t = *a.tipDynamics;
            if (t.sizeControl) {
                b->set_smallwidthpercent(t.minimumDiameter / 100.0f);
                b->set_dynamicwidth(t.sizeControl->jitter / 100.0f);
            }
            if (t.angleControl) {
                b->set_dynamicrot(t.angleControl->jitter * 1.8f);
                const int source = t.angleControl->source;
                b->set_shaperottype(source == 0 || source == 8 ? ROT
                                    : source == 5             ? START_ROT
                                    : source == 2             ? PRESSURE
                                                              : PATH_ROT);
            }
            if (t.roundnessControl)
                b->set_roundnessdynamic(t.roundnessControl->jitter / 100.0f);
            b->set_roundnessmin(t.minimumRoundness / 100.0f);
            b->set_shapedynamicflipx(t.flipX);
            b->set_shapedynamicflipy(t.flipY);
        }

        b->set_minwidth(0);
        b->set_maxwidth(limit);
        b->set_alpha(1);
        b->set_brushflow(1);
        if (a.toolOptions) {
            const float opacity = a.toolOptions->opacity / 100.0f;
            const float flow = a.toolOptions->flow / 100.0f;
            b->set_alpha(opacity < 0.001f ? 1.0f : opacity);
            b->set_brushflow(flow < 0.001f ? 1.0f : flow);
            b->set_blendtype(BruBlendMode(abrBlend(a.toolOptions->blendMode, 0)));
        }

        b->set_transmit(false);
        b->set_opacitysmooth(false);
        b->set_smallalpha(1);
        b->set_smallbrushflow(1);
        b->set_smallbrushflowpercent(1);
        b->set_supportpressure(true);
        if (a.useTransfer) {
            b->set_transmit(true);
            if (a.transfer) {
                if (const AbrControl* c = a.transfer->opacityControl.get()) {
                    b->set_smallalpha(c->minimum / 100.0f);
                    b->set_opacitysmooth(c->source != 2);
                }
                if (const AbrControl* c = a.transfer->flowControl.get()) {
                    b->set_dynamicbrushflow(c->jitter / 100.0f);
                    if (c->source == 2)
                        b->set_smallbrushflowpercent(c->minimum / 100.0f);
                }
            }
        }

        b->set_color(int32_t(0xFF000000u));
        b->set_dynamicalpha(0);
        b->set_rotflowfinger(true);

        b->set_rotation(abrRotation(a.angle));
        b->set_roundness(a.roundness / 100.0f);
        b->set_hardness(a.hardness / 100.0f);
        b->set_useshape(!b->masktexpath().empty());
        if (b->useshape()) {
            b->set_hardness(1);
            b->set_square(true);
        } else {
            b->set_square(false);
        }

        b->set_texscale(1);
        b->set_usetex(a.useTexture || a.patternStamp);
        b->set_reversetex(false);
        b->set_usetexoffset(false);
        b->set_contrast(0);
        if (a.useTexture && !a.patternStamp && a.texture) {
            const AbrTexture& t = *a.texture;
            b->set_texscale(t.scale / 100.0f);
            b->set_reversetex(t.invert != transparentTexture);
            const double c = t.contrast;
            b->set_contrast(int32_t(std::lround((c > 0 ? 1 : c < 0 ? -1 : 0) * c * c / 100.0)));
            int32_t depth = int32_t(std::trunc(std::floor(t.brightness * 2 / 5.14) + 0.01));
            b->set_depth(transparentTexture ? -depth : depth);
            b->set_depth2(std::clamp(1.0f - (t.depth + 0.49f) / 100.0f, 0.0f, 1.0f));
            if (t.depthControl)
                b->set_dynamicdepth2(t.depthControl->jitter / 100.0f);
        }

        for (auto set : {&Brush::set_reverseshape, &Brush::set_eraser, &Brush::set_shapecolor, &Brush::set_pixelpen,
                         &Brush::set_buildin, &Brush::set_speedpress, &Brush::set_mpsend, &Brush::set_pressreverse,
                         &Brush::set_opentaper, &Brush::set_border, &Brush::set_mixcolopen,
                         &Brush::set_opencolorrand, &Brush::set_opencolorpres, &Brush::set_spread})
            (b->*set)(false);
        for (auto set : {&Brush::set_pressusepercent, &Brush::set_tapereffect, &Brush::set_holalpind,
                         &Brush::set_newspacecaltype})
            (b->*set)(true);
        b->set_ver(31);
        b->mutable_rgbtoalpha()->set_value(false);
        b->set_previewimg("");
        b->set_marketsellernick("");
        for (auto set : {&Brush::set_hollowval, &Brush::set_smearstrength, &Brush::set_smearlen,
                         &Brush::set_smearblur, &Brush::set_taperheadlength, &Brush::set_smearlight,
                         &Brush::set_tapertaillength, &Brush::set_smoothstrength, &Brush::set_brublendstren,
                         &Brush::set_wateredgestren, &Brush::set_wateredgeblestren, &Brush::set_mixcollen,
                         &Brush::set_mixcolwatstren, &Brush::set_mixcoltaper, &Brush::set_colorrandh,
                         &Brush::set_colorrands, &Brush::set_colorrandv, &Brush::set_colorrandc,
                         &Brush::set_colorpresh, &Brush::set_colorpress, &Brush::set_colorpresv,
                         &Brush::set_colorpresc, &Brush::set_fingerpress})
            (b->*set)(0.0f);
        for (auto set : {&Brush::set_paintcursorstyle, &Brush::set_hovercursorstyle, &Brush::set_stronglymix,
                         &Brush::set_sortindex})
            (b->*set)(0);
        b->set_smeartaper(-2.75f);
        for (auto set : {&Brush::set_tapersize, &Brush::set_taperopacity, &Brush::set_hollowalpha,
                         &Brush::set_borderwidth, &Brush::set_borderstrength})
            (b->*set)(1.0f);
        b->set_hollowcolor(-1);
        b->set_ownerid(-1);
        b->set_marketsellerid(-1);
        b->set_borderblendmode(DARK);
        b->set_rendercount(1);
        b->set_mixcolstren(0.01f);
        b->set_mixcollight(0.5f);

        b->set_wateredge(a.wetEdges);
        if (a.wetness > 0) {
            b->set_mixcolopen(true);
            b->set_mixcolstren(1.0f - a.mix / 100.0f);
        }

        if (a.useColorDynamics && a.colorDynamics && a.colorDynamics->control) {
            const AbrColorDynamics& c = *a.colorDynamics;
            b->set_opencolorrand(true);
            if (c.control->source <= 0) {
                b->set_colorrandc(c.control->jitter / 100.0f);
            } else {
                b->set_opencolorpres(true);
                b->set_colorpresc(c.control->jitter / 100.0f);
            }
            b->set_colorrandh(c.hue / 100.0f);
            b->set_colorrands(c.saturation / 100.0f);
            b->set_colorrandv(c.brightness / 100.0f);
            b->set_allbrushrect(c.perTip);
            if (b->transmit())
                b->set_dynamicbrushflow(std::min(b->dynamicbrushflow(), 1.0f));
        }

        if (a.useScatter && a.scatter) {
            const AbrScatter& s = *a.scatter;
            b->set_spreadxy(s.bothAxes);
            b->set_spreadpoints(int32_t(std::lround(s.count)));
            if (s.scatterControl) {
                b->set_spreadval(s.scatterControl->jitter / 100.0f);
                b->set_shapefiltertype(0);
            }
            if (s.countControl)
                b->set_dynamicspreadpoints(s.countControl->jitter / 100.0f);
            b->set_spread(b->spreadpoints() > 1 || b->spreadval() > 0 || b->dynamicspreadpoints() > 0);
        }

        b->set_spacing(a.spacingEnabled ? std::max(a.spacing / 100.0f, 0.01f)
                                        : 0.3f * (b->spread() ? b->spreadval() + 1.0f : 1.0f));

        const float w0 = std::clamp(d, 1.0f, limit);
        if (dual) {
            b->set_width(w0);
            b->set_bruwmaxscale(1);
        } else {
            const float scale = std::min(10.0f, std::sqrt(std::max(0.0f, b->spacing()) / 0.01f));
            const float q = std::min(scale, w0 / 500.0f);
            b->set_width(500.0f * q);
            b->set_bruwmaxscale(std::max(q, 1.0f));
        }
        b->set_smallwidth(b->width());
        b->set_maxwidth(orv::schema::effectiveMaxSize(*b));
        b->set_bruwscale(b->width() / b->maxwidth());
        b->set_fingerpressufade(b->width() > 100.1f);
        b->set_usedualbrush(false);
        b->set_dualbrushid("");

        if (dual) {
            const AbrDualBrush& db = *a.dualBrush;
            Brush copy = *b;
            copy.set_usedualbrush(false);
            copy.clear_dualbrush();
            copy.set_id(abrNewId());
            copy.set_pkgid(b->pkgid());
            copy.set_isassistbrush(true);
            for (auto set : {&Brush::set_buildin, &Brush::set_mixcolopen, &Brush::set_transmit,
                             &Brush::set_shapedynamicflipx, &Brush::set_shapedynamicflipy, &Brush::set_brutexpingpu,
                             &Brush::set_usetex, &Brush::set_reversetex, &Brush::set_spread})
                (copy.*set)(false);
            copy.set_roundnessdynamic(0);
            copy.set_roundnessmin(0);
            copy.set_brushflow(1);
            copy.set_alpha(1);
            copy.set_texpath("");
            copy.set_rotation(abrRotation(db.angle));
            copy.set_roundness(db.roundness / 100.0f);
            copy.set_name(db.name.toStdString());
            copy.set_spacing(db.spacingEnabled ? std::max(db.spacing / 100.0f, 0.01f) : 0.3f);
            const QString tip = abrImageName(db.tipId);
            copy.set_masktexpath(tip.toStdString());
            copy.set_useshape(!tip.isEmpty());
            copy.set_square(!tip.isEmpty());
            copy.set_hardness(tip.isEmpty() ? db.hardness / 100.0f : 1.0f);
            if (db.useScatter && db.scatter) {
                const AbrScatter& s = *db.scatter;
                copy.set_spreadxy(s.bothAxes);
                copy.set_spreadpoints(int32_t(std::lround(s.count)));
                copy.set_spreadval(s.scatterControl ? s.scatterControl->jitter / 100.0f : 0.0f);
                copy.set_dynamicspreadpoints(s.countControl ? s.countControl->jitter / 100.0f : 1.0f);
                copy.set_spread(copy.spreadpoints() > 1 || copy.spreadval() > 0 || copy.dynamicspreadpoints() > 0);
            }
            const float width = std::clamp(e, 1.0f, 500.0f);
            copy.set_width(width);
            copy.set_smallwidth(width);
            copy.set_bruwmaxscale(width / b->width());
            copy.set_maxwidth(orv::schema::effectiveMaxSize(copy));

            b->set_dualblendmode(DualBruBlendMode(abrBlend(db.blendMode, 2)));
            b->set_usedualbrush(true);
            b->set_dualbrushid(copy.id());
            *b->mutable_dualbrush() = copy;
        }
        out.append(b);
    }
    return out;
}
