// The index-based move of older drafts among the children of a canvas key's
// root, replayed, undone and redone from its recorded form.
#include "OrvGLView.h"

#include "ActionManager.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "common/OrvLog.h"

#include <google/protobuf/any.pb.h>

#include <utility>

void OrvGLView::reorderLayer(int key, int userId, int frameId, const google::protobuf::Any* packed,
                             const ReorderLayerAction* reorder, bool undo, int from, int to, bool recordedForm,
                             bool record, bool countTransfer, int version)
{
    Q_UNUSED(userId);
    Q_UNUSED(frameId);
    Q_UNUSED(recordedForm); // every caller replays a recorded reorder
    LayerManager* layers = context ? context->layerManager : nullptr;
    LayerOrGroupItem* root = layers ? layers->getRootItem(key) : nullptr;
    if (!root || from == to)
        return;
    const int count = root->children.size();
    if (from < 0 || to < 0 || from >= count || to >= count) {
        // A record of another tree: refuse rather than touch what is not there.
        OrvLog("OrvGLView::reorderLayer", __LINE__,
               QStringLiteral("reorderLayer fail index out of range from=%1 to=%2 count=%3")
                   .arg(from)
                   .arg(to)
                   .arg(count));
        return;
    }
    if (record) {
        if (packed && context->actionManager)
            context->actionManager->addAction(key, packed, nullptr, countTransfer);
        markModified();
    }

    QList<LayerOrGroupItem*>& children = root->children;
    if (from < to) {
        for (int i = from; i < to; ++i)
            std::swap(children[i], children[i + 1]);
    } else {
        for (int i = from; i > to; --i)
            std::swap(children[i], children[i - 1]);
    }

    if (reorder) {
        for (const ClipMaskAction_ClipMaskLayerInfo& change : reorder->clipmasklayerinfos()) {
            LayerOrGroupItem* item = layers->getItemById(key, QString::fromStdString(change.layerid()), false);
            if (!item || !(item->isLayer() || (version > 0 && item->isGroup())))
                continue;
            item->setClipMaskGroupId(undo ? change.oldgroupid() : change.newgroupid());
            item->setClipMaskType(undo ? change.oldtype() : change.newtype());
        }
    }
    renderCanvas(nullptr, key);
}
