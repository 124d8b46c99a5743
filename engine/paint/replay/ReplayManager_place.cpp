// The branches of replayed edits for placements of images and layers, free
// transforms and deformations, liquify and filters. The selection, liquify
// and filter edits stay open across steps: their branch opens the edit and
// the manager's step for that edit replays its recorded sub-actions.
#include "ReplayBranch.h"

#include "LayerAction.pb.h"
#include "OrvLog.h"
#include "PerspectiveMatrix.h"
#include "common/FileHelper.h"

#include <QDebug>
#include <QDir>
#include <QPointF>
#include <QStringList>

#include <algorithm>

namespace orv::replay {
namespace {

constexpr const char* kPlaceWhere = "ReplayManager::replayDraw";

// The stored picture of a placement by its plain name. Older records name
// it inside the draft's photos folder ("photos/a.png"); the view reads
// plain names in that folder only and refuses anything else.
QString placedPictureName(const std::string& recorded)
{
    QString name = replayQs(recorded);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (name.startsWith(QLatin1String("photos/")))
        name = name.mid(7);
    return name;
}

// The matrix that lays the picture (or the layer), which fills the canvas,
// onto the recorded quad: the canvas corners top left, bottom left, top
// right and bottom right go to q[0..3]. False when no such map exists.
bool quadMatrix(const ReplayBranch& b, const QPointF q[4], SkMatrix& out)
{
    const float w = float(b.v.canvasWidth);
    const float h = float(b.v.canvasHeight);
    const QPointF corners[4] = {{0, 0}, {0, h}, {w, 0}, {w, h}};
    if (out.setPolyToPoly(corners, q, 4))
        return true;
    OrvLog(kPlaceWhere, __LINE__, QStringLiteral("replayDraw %1 placement quad has no projective map").arg(b.m.mCursor));
    return false;
}

void closeSelectionMove(ReplayManager& m)
{
    delete m.mSelectionMove;
    m.mSelectionMove = nullptr;
}

void closeSelectionMoveV2(ReplayManager& m)
{
    delete m.mSelectionMoveV2;
    m.mSelectionMoveV2 = nullptr;
}

void closeSelectionDeform(ReplayManager& m)
{
    delete m.mSelectionDeform;
    m.mSelectionDeform = nullptr;
    m.mSelectionDeformAny = nullptr;
}

void placePhotoV1(ReplayBranch& b, const PlacePhotoAction& r)
{
    Layer* layer = b.m.checkLayerExist(b.K, replayQs(r.layerid()), false);
    LayerOrGroupItem* item = layer ? b.item(r.layerid()) : nullptr;
    if (!layer || !item)
        return;
    const float l = r.left(), t = r.top(), rr = r.left() + r.width(), bb = r.top() + r.height();
    const QPointF q[4] = {{l, t}, {l, bb}, {rr, t}, {rr, bb}};
    SkMatrix matrix;
    const uint32_t type = uint32_t(r.type());
    if (type <= 2 && quadMatrix(b, q, matrix)) {
        if (type < 2)
            b.v.replayMatrixPhoto(b.K, b.U, b.F, nullptr, item, placedPictureName(r.imagepath()), matrix, r.version(),
                                  0, 0);
        else
            b.v.replayMatrixLayer(b.K, b.U, b.F, nullptr, item, matrix, 0, 0);
    }
    b.layers.setActiveLayer(b.K, layer);
}

void placePhotoV2(ReplayBranch& b, const PlacePhotoActionV2& r)
{
    Layer* layer = b.m.checkLayerExist(b.K, replayQs(r.layerid()), false);
    LayerOrGroupItem* item = layer ? b.item(r.layerid()) : nullptr;
    // The recorded matrix works in recorded canvas units.
    QPointF q[4];
    const float w = b.m.mCanvasWidth, h = b.m.mCanvasHeight;
    const QPointF corners[4] = {{0, 0}, {0, h}, {w, 0}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i].x(), y = corners[i].y();
        const double z = r.persp0() * x + r.persp1() * y + r.persp2();
        const double px = r.scalex() * x + r.skewx() * y + r.transx();
        const double py = r.skewy() * x + r.scaley() * y + r.transy();
        const double d = z != 0 ? z : 1;
        q[i] = QPointF(px / d * b.m.mCurrentScale, py / d * b.m.mCurrentScale);
    }
    SkMatrix matrix;
    const uint32_t type = uint32_t(r.type());
    if (type < 2) {
        if (item && quadMatrix(b, q, matrix))
            b.v.replayMatrixPhoto(b.K, b.U, b.F, nullptr, item, placedPictureName(r.imagepath()), matrix, 1, 0, 0);
    } else if (type == 2) {
        if (item && quadMatrix(b, q, matrix))
            b.v.replayMatrixLayer(b.K, b.U, b.F, nullptr, item, matrix, 0, 0);
    } else if (type == 3 && b.m.mSelectionMove) {
        if (item && quadMatrix(b, q, matrix))
            b.v.replaySelectionMove(item, matrix, b.m.mSelectionMove->movetype());
        closeSelectionMove(b.m);
    }
    if (layer)
        b.layers.setActiveLayer(b.K, layer);
}

void placePhotoV3(ReplayBranch& b, const PlacePhotoActionV3& r)
{
    Layer* layer = b.m.checkLayerExist(b.K, replayQs(r.layerid()), false);
    LayerOrGroupItem* item = layer ? b.item(r.layerid()) : nullptr;
    const float s = b.m.mCurrentScale;
    const QPointF q[4] = {{r.x1() * s, r.y1() * s}, {r.x2() * s, r.y2() * s}, {r.x3() * s, r.y3() * s},
                          {r.x4() * s, r.y4() * s}};
    SkMatrix matrix;
    const uint32_t type = uint32_t(r.type());
    if (type < 2) {
        const QString name = placedPictureName(r.imagepath());
        bool matches = r.md5().empty();
        // Only plain names are read; the view refuses the others.
        const bool plainName = !name.contains(QLatin1Char('/')) && name != QLatin1String("..");
        if (!matches && plainName) {
            const QString folder = b.v.photosFolder();
            const QString sum = folder.isEmpty() ? QString() : FileHelper::fileMd5(QDir(folder).filePath(name));
            // A file whose checksum cannot be computed is placed.
            matches = sum.isEmpty() || sum == replayQs(r.md5());
        }
        if (item && matches && quadMatrix(b, q, matrix))
            b.v.replayMatrixPhoto(b.K, b.U, b.F, &r, item, name, matrix, std::max(r.version(), 1), 0, 0);
    } else if (type == 2) {
        if (item && quadMatrix(b, q, matrix))
            b.v.replayMatrixLayer(b.K, b.U, b.F, &r, item, matrix, 0, 0);
        closeSelectionMoveV2(b.m);
    } else if (type == 3 && b.m.mSelectionMoveV2) {
        if (item && quadMatrix(b, q, matrix))
            b.v.replaySelectionMoveV3(b.K, b.U, b.F, &r, item, matrix, b.m.mSelectionMoveV2->movetype(), 0, 0);
        closeSelectionMoveV2(b.m);
    }
    if (layer)
        b.layers.setActiveLayer(b.K, layer);
}

void deformation(ReplayBranch& b)
{
    const auto r = b.unpack<DeformationAction>();
    LayerOrGroupItem* item = b.m.checkLayerOrGroupItemExist(b.K, replayQs(r.layerid()), false);
    // The closing record of an open selection deformation closes it, of
    // whatever type it says it is: an edit left open would replay its
    // closing record for ever.
    const bool closing = b.m.mSelectionDeform && b.m.mClosingAction && &b.action == b.m.mClosingAction.get();
    switch (uint32_t(r.type())) {
    case 0:
    case 1:
        if (b.valid(item))
            b.v.imgDeformation(&b.action, b.K, b.U, b.F, &r, item, placedPictureName(r.imagepath()),
                               std::max(r.version(), 1), r.nearestsampler(), b.R, false, r.ver());
        break;
    case 2:
        b.v.layerDeformation(b.K, b.U, b.F, &b.action, {&r}, b.R, false);
        break;
    case 3:
        if (b.m.mSelectionDeform) {
            const LayerSelectionDeformation& edit = *b.m.mSelectionDeform;
            b.v.layerSelectionDeformation(b.K, b.U, b.F, b.m.mSelectionDeformAny, {&r}, edit.copy(), b.R, false,
                                          r.ver());
            if (edit.allactions_size() > 0)
                b.v.endLayerSelection(b.K, b.U, true, true, false, true, false);
            closeSelectionDeform(b.m);
        }
        break;
    default:
        break;
    }
    if (closing && b.m.mSelectionDeform)
        closeSelectionDeform(b.m);
    if (r.newlayer())
        item = b.m.checkLayerOrGroupItemExist(b.K, replayQs(r.newlayerid()), false);
    if (b.valid(item))
        b.layers.setActiveItem(b.K, item, true);
}

void deformationMultiLayers(ReplayBranch& b, const DeformationMultiLayersAction& r)
{
    QList<const DeformationAction*> list;
    for (const DeformationAction& layer : r.layers())
        list.append(&layer);
    b.v.layerDeformation(b.K, b.U, b.F, &b.action, list, b.R, false);
    b.layers.setActiveItemById(b.K, replayQs(r.activelayerid()));
}

void multiLayersSelectionDeformation(ReplayBranch& b, const MultiLayersSelectionDeformation& r)
{
    QList<const DeformationAction*> list;
    for (const DeformationAction& move : r.moveparams())
        list.append(&move);
    b.v.layerSelectionDeformation(b.K, b.U, b.F, &b.action, list, r.copy(), b.R, false, r.ver());
}

// The selection edits: their sub-actions and then their closing record are
// replayed by the selection step.
void openSelection(ReplayBranch& b)
{
    b.v.beginLayerSelection(b.K, true);
    b.m.mSubIndex = 0;
}

void openSelectionMove(ReplayBranch& b)
{
    closeSelectionMove(b.m);
    b.m.mSelectionMove = new LayerSelectionMove(b.unpack<LayerSelectionMove>());
    openSelection(b);
}

void openSelectionMoveV2(ReplayBranch& b)
{
    closeSelectionMoveV2(b.m);
    b.m.mSelectionMoveV2 = new LayerSelectionMoveV2(b.unpack<LayerSelectionMoveV2>());
    openSelection(b);
}

void openSelectionDeform(ReplayBranch& b)
{
    closeSelectionDeform(b.m);
    b.m.mSelectionDeform = new LayerSelectionDeformation(b.unpack<LayerSelectionDeformation>());
    b.m.mSelectionDeformAny = &b.action;
    openSelection(b);
}

void liquefy(ReplayBranch& b)
{
    const auto r = b.unpack<LiquefyAction>();
    QStringList ids;
    for (const std::string& id : r.layerids())
        ids << QString::fromUtf8(id.data(), qsizetype(id.size()));
    if (ids.isEmpty())
        ids << replayQs(r.layerid());
    QList<LayerOrGroupItem*> items;
    for (const QString& id : ids) {
        if (LayerOrGroupItem* it = b.m.checkLayerOrGroupItemExist(b.K, id, false))
            items.append(it);
    }
    if (items.isEmpty()) {
        QString list;
        QDebug(&list) << ids;
        OrvLog(kPlaceWhere, __LINE__,
               QStringLiteral("replayDraw-LiquefyAction items isEmpty %1 layerIds= %2").arg(b.m.mCursor).arg(list));
        return;
    }
    b.m.mLiquefyAny = &b.action;
    delete b.m.mLiquefyAction;
    b.m.mLiquefyAction = new LiquefyAction(r);
    b.m.mLiquefyKey = b.K;
    b.m.mLiquefyUser = b.U;
    b.m.mLiquefyOpen = true;
    b.m.mSubIndex = 0;
    b.v.liquefyBegin(items, b.K, r.ver(), true, r.sharping());
}

void filter(ReplayBranch& b)
{
    auto* copy = new FilterAction(b.unpack<FilterAction>());
    LayerOrGroupItem* item = b.m.checkLayerOrGroupItemExist(b.K, replayQs(copy->layerid()), false);
    if (!item) {
        delete copy;
        return;
    }
    // A filter still open is replaced.
    delete b.m.mFilterAction;
    b.m.mFilterAction = copy;
    b.m.mFilterItem = item;
    b.m.mFilterAny = &b.action;
    b.m.mFilterKey = b.K;
    b.m.mFilterUser = b.U;
    b.layers.setActiveItem(b.K, item, true);
    item->setMaskActive(copy->inlayermask());
    if (!copy->has_params())
        copy->mutable_params();
    // The filter's work layers start clear and take the item's pixels.
    b.v.prepareFilterReplay(item, copy->inlayermask(), copy->type(), copy->params(), copy->penmode());
    b.m.mSubIndex = 0;
}

} // namespace

void addPlacementBranches(ReplayHandlers& t)
{
    auto add = [&t](const std::string& name, ReplayHandler h) { t.emplace(name, std::move(h)); };
    t.insert(plain<PlacePhotoAction>(placePhotoV1));
    t.insert(plain<PlacePhotoActionV2>(placePhotoV2));
    t.insert(plain<PlacePhotoActionV3>(placePhotoV3));
    add(DeformationAction::descriptor()->full_name(), deformation);
    t.insert(plain<DeformationMultiLayersAction>(deformationMultiLayers));
    t.insert(plain<MultiLayersSelectionDeformation>(multiLayersSelectionDeformation));
    add(LayerSelectionMove::descriptor()->full_name(), openSelectionMove);
    add(LayerSelectionMoveV2::descriptor()->full_name(), openSelectionMoveV2);
    add(LayerSelectionDeformation::descriptor()->full_name(), openSelectionDeform);
    add(LiquefyAction::descriptor()->full_name(), liquefy);
    t.insert(plain<LiquefyReset>([](ReplayBranch& b, const LiquefyReset&) {
        b.v.liquefyReset(b.m.mLiquefyKey, b.m.mLiquefyUser, true, b.R);
    }));
    t.insert(plain<LiquefyRecreate>([](ReplayBranch& b, const LiquefyRecreate& r) {
        b.v.liquefyRebuild(true, r.percent(), b.m.mLiquefyKey, b.m.mLiquefyUser, 0, b.R);
    }));
    add(FilterAction::descriptor()->full_name(), filter);
}

} // namespace orv::replay
