#include "ActionRecorders.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "LayerOrGroupItem.h"

namespace {

// The packed steps of a tool run in the order they were made: the two lists
// are each in filing order and are merged by fragment number.
void appendRunInOrder(const std::vector<ActionFragment*>& steps, const std::vector<ActionFragment*>& records,
                      google::protobuf::RepeatedPtrField<google::protobuf::Any>* out)
{
    const auto append = [out](const ActionFragment* f) {
        if (f && f->action)
            *out->Add() = *f->action;
    };
    size_t i = 0;
    size_t j = 0;
    while (i < steps.size() && j < records.size()) {
        if (steps[i]->number >= records[j]->number)
            append(records[j++]);
        else
            append(steps[i++]);
    }
    for (; i < steps.size(); ++i)
        append(steps[i]);
    for (; j < records.size(); ++j)
        append(records[j]);
}

void fillColorSpace(const DeformationArgs& args, DeformationAction* out)
{
    if (args.colorSpaceTrans.empty() || !args.colorSpaceTrans.front())
        return;
    const ColorSpaceTransform& t = *args.colorSpaceTrans.front();
    ColorSpaceTrans* trans = out->mutable_colorspacetrans();
    trans->mutable_connectortransform()->Add(t.connectorTransform.begin(), t.connectorTransform.end());
    trans->mutable_sourcegammaparams()->Add(t.sourceGammaParams.begin(), t.sourceGammaParams.end());
    trans->mutable_destinationgammaparams()->Add(t.destinationGammaParams.begin(), t.destinationGammaParams.end());
}

// Placed pictures and texts keep their source file; moves of existing
// content have none.
void setPhotoSource(const DeformationArgs& args, DeformationAction* out)
{
    const bool placed = args.type < 2;
    out->set_imagepath(placed ? args.photoFileName.toStdString() : std::string());
    out->set_md5(placed ? args.md5.toStdString() : std::string());
}

} // namespace

// --- Transforms ---

void ActionRecorders::fillDeformationAction(LayerOrGroupItem* item, const DeformationArgs& args,
                                            DeformationAction* out)
{
    if (!item || !item->isValid())
        return;
    out->set_layerid(item->getId().toStdString());
    out->set_type(args.type);
    out->set_layeropacity(item->getLayerInfo().opacity());
    out->set_newlayer(args.newLayer);
    out->set_newlayerid(args.newLayerId.toStdString());
    out->set_version(args.version);
    out->set_nearestsampler(args.nearestSampler);
    out->set_sampletype(PhotoDeformationSampleType(args.sampleType));
    out->set_phototomaskcanvas(args.photoToMaskCanvas);
    *out->mutable_deforparams() = args.parameters;
    for (const QPointF& p : args.points) {
        MsgPoint* point = out->add_points();
        point->set_x(float(p.x()));
        point->set_y(float(p.y()));
    }
}

ActionFragment* ActionRecorders::newLateFragment(const DeformationArgs& args)
{
    // The photo name goes on before the record, which is packed last.
    auto* fragment = new ActionFragment(&args.rect, m_manager.nextActionNumber(), nullptr);
    fragment->setPhotoFileNameIfEmpty(args.photoFileName);
    return fragment;
}

ActionFragment* ActionRecorders::addDeformation(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* item,
                                                const DeformationArgs& args, bool undoable)
{
    DeformationAction r;
    r.set_ver(args.ver);
    fillColorSpace(args, &r);
    fillDeformationAction(item, args, &r);
    ActionFragment* fragment = newLateFragment(args);
    setPhotoSource(args, &r);
    fragment->setAction(packActionToAny(r, true, {userId, key, frameId}));
    m_manager.addActionFragment(key, fragment, undoable, args.countTransfer);
    return fragment;
}

ActionFragment* ActionRecorders::addDeformationAction(int32_t key, int32_t userId, int32_t frameId,
                                                      LayerOrGroupItem* item, const DeformationArgs& args)
{
    return addDeformation(key, userId, frameId, item, args, args.isNewAction);
}

ActionFragment* ActionRecorders::addDeformationMultiLayersAction(int32_t key, int32_t userId, int32_t frameId,
                                                                 const Items& items, const DeformationArgs& args)
{
    if (items.size() == 1) {
        DeformationArgs single = args;
        single.colorSpaceTrans.clear();
        return addDeformation(key, userId, frameId, items.front(), single, true);
    }
    ActionFragment* fragment = newLateFragment(args);
    DeformationMultiLayersAction r;
    r.set_ver(args.ver);
    r.set_activelayerid(args.activeLayerId.toStdString());
    for (LayerOrGroupItem* item : items) {
        DeformationAction* layer = r.add_layers();
        fillDeformationAction(item, args, layer);
        setPhotoSource(args, layer);
    }
    fragment->setAction(packActionToAny(r, true, {userId, key, frameId}));
    m_manager.addActionFragment(key, fragment, true, args.countTransfer);
    return fragment;
}

ActionFragment* ActionRecorders::addLayerSelectionDeformation(int32_t key, int32_t userId, int32_t frameId,
                                                              LayerOrGroupItem* item, const DeformationArgs& args)
{
    LayerSelectionDeformation r;
    r.set_copy(args.copy);
    r.set_doubleredo(true);
    r.set_ver(args.ver);
    DeformationAction* move = r.mutable_moveparams();
    move->set_ver(args.ver);
    fillDeformationAction(item, args, move);
    return record(key, r, true, userId, frameId, &args.rect, true, args.countTransfer);
}

ActionFragment* ActionRecorders::addMultiLayersSelectionDeformation(int32_t key, int32_t userId, int32_t frameId,
                                                                    const Items& items, const DeformationArgs& args)
{
    if (items.size() == 1)
        return addLayerSelectionDeformation(key, userId, frameId, items.front(), args);
    MultiLayersSelectionDeformation r;
    r.set_copy(args.copy);
    r.set_doubleredo(true);
    r.set_activelayerid(args.activeLayerId.toStdString());
    r.set_ver(args.ver);
    for (LayerOrGroupItem* item : items) {
        DeformationAction* move = r.add_moveparams();
        move->set_ver(args.ver);
        fillDeformationAction(item, args, move);
    }
    return record(key, r, true, userId, frameId, &args.rect, true, args.countTransfer);
}

// --- Liquify ---

ActionFragment* ActionRecorders::addLiquefyActionOfRun(int32_t key, int32_t ver, float sharping, int32_t userId,
                                                       int32_t frameId, const QString& layerId,
                                                       const QStringList& layerIds, const OrvRect& rect,
                                                       bool countTransfer)
{
    LiquefyAction r;
    r.set_layerid(layerId.toStdString());
    for (const QString& id : layerIds)
        r.add_layerids(id.toStdString());
    r.set_ver(ver);
    r.set_sharping(sharping);
    appendRunInOrder(m_manager.liquefyUndo, m_manager.liquefyRecords, r.mutable_allactions());
    return record(key, r, true, userId, frameId, &rect, true, countTransfer);
}

ActionFragment* ActionRecorders::addLiquefyRecreate(float percent, int32_t key, int32_t userId, int32_t frameId,
                                                    const QString& layerId, const OrvRect& rect)
{
    LiquefyRecreate r;
    r.set_layerid(layerId.toStdString());
    r.set_percent(percent);
    const int32_t number = m_manager.nextActionNumber();
    auto* fragment = new ActionFragment(&rect, number, packActionToAny(r, true, {userId, key, frameId}));
    m_manager.pushLiquefyFragment(fragment, true);
    return fragment;
}

ActionFragment* ActionRecorders::addLiquefyReset(int32_t key, int32_t userId, int32_t frameId, const QString& layerId,
                                                 const OrvRect& rect)
{
    LiquefyReset r;
    r.set_layerid(layerId.toStdString());
    const int32_t number = m_manager.nextActionNumber();
    auto* fragment = new ActionFragment(&rect, number, packActionToAny(r, true, {userId, key, frameId}));
    m_manager.pushLiquefyFragment(fragment, true);
    return fragment;
}

ActionFragment* ActionRecorders::addLiquefyScaleAction(float scalex, float scaley, float transx, float transy,
                                                       float skewX, float skewY)
{
    ScaleAction r;
    r.set_scalex(scalex);
    r.set_scaley(scaley);
    r.set_transx(transx);
    r.set_transy(transy);
    r.set_skewx(skewX);
    r.set_skewy(skewY);
    const int32_t number = m_manager.nextActionNumber();
    auto* fragment = new ActionFragment(nullptr, number, packActionToAny(r, false, {}));
    // Not undoable: the step only joins the run's records.
    m_manager.pushLiquefyFragment(fragment, false);
    return fragment;
}

// --- Fills and filters ---

ActionFragment* ActionRecorders::addPaintPotAction(int32_t key, int32_t userId, int32_t frameId,
                                                   const PaintPotAction& fill, const OrvRect& rect,
                                                   bool countTransfer)
{
    return record(key, fill, true, userId, frameId, &rect, true, countTransfer);
}

ActionFragment* ActionRecorders::addGradientFill(int32_t key, int32_t userId, int32_t frameId, const QString& layerId,
                                                 const OrvRect& rect, int32_t kind, int32_t maskType, float alpha,
                                                 const std::vector<GradientFill::CtrlPtInfo>& ctrlPts,
                                                 const PaintPotAction* pot, bool inLayerMask)
{
    GradientFill r;
    r.set_layerid(layerId.toStdString());
    r.set_filltype(kind == 1 ? GradientFill::Linear : GradientFill::Radial);
    r.set_masktype(maskType);
    r.set_alpha(alpha);
    for (const GradientFill::CtrlPtInfo& point : ctrlPts)
        *r.add_ctrlpts() = point;
    if (maskType > 1 && pot)
        *r.mutable_pot() = *pot;
    r.set_inlayermask(inLayerMask);
    return record(key, r, true, userId, frameId, &rect, true, false);
}

ActionFragment* ActionRecorders::addFilterAction(int32_t key, int32_t userId, int32_t frameId, LayerOrGroupItem* item,
                                                 int32_t type, const google::protobuf::Any& params, bool penMode,
                                                 const OrvRect& rect, bool countTransfer, bool inLayerMask)
{
    if (!item || !item->isValid())
        return nullptr;
    FilterAction r;
    r.set_layerid(item->getId().toStdString());
    r.set_type(FilterAction::FilterType(type));
    *r.mutable_params() = params;
    r.set_penmode(penMode);
    r.set_inlayermask(inLayerMask);
    if (penMode)
        appendRunInOrder(m_manager.filterDrawUndo, m_manager.filterDrawRecords, r.mutable_allactions());
    return record(key, r, true, userId, frameId, &rect, true, countTransfer);
}
