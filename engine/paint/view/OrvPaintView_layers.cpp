// The host's reads and edits of the layer tree: each slot tests readiness
// (and, for edits, the layer gate) on the caller's thread and posts a named
// job; jobs find the item again among the registered ones before touching it.
#include "OrvPaintView.h"

#include "ActionRecorders.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "common/OrvLog.h"

namespace {

constexpr int kVersion = 1;       // operation version of the tree edits
constexpr int kCopyVersion = 49;  // copy and merge-down operations

LayerOrGroupItem* findById(PaintContext* context, const QString& id)
{
    if (!context || id.isEmpty())
        return nullptr;
    return LayerItemRegistry::findLiveItemById(context, id);
}

// The id of a handle, read on the caller's thread; empty when the handle is
// not a registered item.
QString idOf(PaintContext* context, IOrvLayerOrGroup* handle)
{
    if (!handle || !context)
        return {};
    LayerItemRegistry::Lock guard = LayerItemRegistry::lock(context);
    for (LayerOrGroupItem* item : context->liveItems) {
        if (static_cast<IOrvLayerOrGroup*>(item) == handle)
            return item->getId();
    }
    return {};
}

} // namespace

bool OrvPaintView::isLayerOrGroupValid(IOrvLayerOrGroup* item)
{
    if (!readyFor("isLayerOrGroupValid") || !item)
        return false;
    LayerItemRegistry::Lock guard = LayerItemRegistry::lock(context);
    for (const auto* set : {&context->liveItems, &context->retiredItems}) {
        for (LayerOrGroupItem* known : *set) {
            if (static_cast<IOrvLayerOrGroup*>(known) == item)
                return true;
        }
    }
    return false;
}

void OrvPaintView::getRootLayerGroup(std::function<void(IOrvLayerOrGroup*, IOrvLayerOrGroup*)> callback)
{
    if (!readyFor("getRootLayerGroup")) {
        callback(nullptr, nullptr);
        return;
    }
    queueEvent([this, callback] {
        const int key = envelope().key;
        LayerOrGroupItem* root = context->layerManager->getRootItem(key);
        if (root && LayerItemRegistry::isLayerOrGroupValid(context, root))
            root->syncChildrenSnapshot();
        LayerOrGroupItem* active = context->layerManager->getActiveItem(key);
        postEvent([this, callback, root, active] {
            auto valid = [this](LayerOrGroupItem* item) -> IOrvLayerOrGroup* {
                return item && LayerItemRegistry::isLayerOrGroupValid(context, item) ? item : nullptr;
            };
            callback(valid(root), valid(active));
        });
    }, QStringLiteral("OrvPaintView::getRootLayerGroup"), false);
}

void OrvPaintView::getActiveLayer(std::function<void(IOrvLayerOrGroup*)> callback)
{
    if (!readyFor("getActiveLayer")) {
        callback(nullptr);
        return;
    }
    queueEvent([this, callback] {
        IOrvLayerOrGroup* active = context->layerManager->getActiveItem(envelope().key);
        postEvent([callback, active] { callback(active); });
    }, QStringLiteral("OrvPaintView::getActiveLayer"), false);
}

void OrvPaintView::setActiveLayer(IOrvLayerOrGroup* item, bool maskActive, bool expanded, std::function<void()> done,
                                  bool silent)
{
    if (!readyFor("setActiveLayer")) {
        if (done)
            done();
        return;
    }
    const QString id = idOf(context, item);
    queueEvent([this, id, maskActive, expanded, done, silent] {
        LayerOrGroupItem* found = findById(context, id);
        if (!found) {
            postEvent([done] {
                if (done)
                    done();
            });
            return;
        }
        const int key = envelope().key;
        LayerManager* layers = context->layerManager;
        LayerOrGroupItem* previous = layers->getActiveItem(key);
        const bool previousLive = previous && LayerItemRegistry::isLayerOrGroupValid(context, previous);
        const QString previousId = previousLive ? previous->getId() : QString();
        bool activeMark = false;
        bool oldMark = false;
        bool expandedMark = false;
        if (found == previous) {
            if (found->getIsMaskActive() != maskActive) {
                found->setMaskActive(maskActive);
                oldMark = true;
            }
        } else {
            layers->setActiveItem(key, found);
            found->setMaskActive(maskActive);
            activeMark = true;
            if (previousLive) {
                previous->setMaskActive(false);
                oldMark = true;
            }
        }
        if (expanded) {
            layers->setActiveItem(key, found);
            for (LayerOrGroupItem* up = found->parent; up && !up->isRoot(); up = up->parent)
                up->setIsExpanded(true);
            expandedMark = true;
        }
        const QString activeId = found->getId();
        postEvent([this, done, silent, activeMark, oldMark, expandedMark, activeId, previousId] {
            if (done)
                done();
            if (silent)
                return;
            queueEvent([this, activeMark, oldMark, expandedMark, activeId, previousId] {
                if (expandedMark) {
                    notifyUpdateLayerList(false, false);
                    return;
                }
                if (activeMark) {
                    if (LayerOrGroupItem* now = findById(context, activeId))
                        notifyUpdateLayer(now, false, 0);
                }
                if (oldMark) {
                    if (LayerOrGroupItem* old = findById(context, previousId))
                        notifyUpdateLayer(old, false, 0);
                }
            }, QStringLiteral("setActiveLayer-inner"), true);
        });
    }, QStringLiteral("OrvPaintView::setActiveLayer"), true);
}

void OrvPaintView::refreshLayerOrGroup(IOrvLayerOrGroup* first, IOrvLayerOrGroup* second)
{
    if (!readyFor("refreshLayerOrGroup"))
        return;
    const QString ids[2] = {idOf(context, first), idOf(context, second)};
    queueEvent([this, a = ids[0], b = ids[1]] {
        for (const QString& id : {a, b}) {
            if (LayerOrGroupItem* item = findById(context, id))
                notifyUpdateLayer(item, false, 0);
        }
    }, QStringLiteral("OrvPaintView::refreshLayerOrGroup"), true);
}

void OrvPaintView::createLayer()
{
    if (!readyForLayerEdit("createLayer"))
        return;
    queueEvent([this] {
        const Envelope e = envelope();
        addLayer(e.key, e.userId, e.frameId, QString(), false, kVersion, false, true);
    }, QStringLiteral("createLayer"), true);
}

void OrvPaintView::createGroup()
{
    if (!readyForLayerEdit("createGroup"))
        return;
    queueEvent([this] {
        const Envelope e = envelope();
        addGroup(e.key, e.userId, e.frameId, QString(), false, false, false);
    }, QStringLiteral("createGroup"), true);
}

void OrvPaintView::copyLayer(IOrvLayerOrGroup* item)
{
    if (!readyForLayerEdit("copyLayer"))
        return;
    postItemJob(QStringLiteral("copyLayer"), item, [this](LayerOrGroupItem* source, const Envelope& e) {
        if (source->isLayer()) {
            OrvGLView::copyLayer(e.key, e.userId, e.frameId, QString(), source, true, true, kCopyVersion, false);
        } else if (source->isGroup()) {
            QMap<QString, QString> ids;
            copyGroup(e.key, e.userId, e.frameId, ids, source, true, true, false, true, kVersion);
        }
    });
}

void OrvPaintView::removeLayers(const QList<IOrvLayerOrGroup*>& items)
{
    if (!readyForLayerEdit("removeLayers"))
        return;
    queueEvent([this, items] {
        const QList<LayerOrGroupItem*> live = liveItems(items);
        const Envelope e = envelope();
        // A user's deletion always passes the last-layer and lock checks.
        composeRuleBypass = false;
        if (live.size() == 1) {
            LayerOrGroupItem* one = live.first();
            if (one->isGroup())
                deleteGroup(e.key, e.userId, e.frameId, one, nullptr, false, true, true, false, true, kVersion);
            else
                deleteLayer(e.key, e.userId, e.frameId, nullptr, true, false, one, true, true, false, true, kVersion);
        } else if (live.size() > 1) {
            deleteMultiItems(e.key, e.userId, e.frameId, live, true, false, true, kVersion);
        }
    }, QStringLiteral("removeLayers"), true);
}

void OrvPaintView::moveLayer(const QList<IOrvLayerOrGroup*>& items, IOrvLayerOrGroup* parent, int index)
{
    if (!readyFor("moveLayer") || items.isEmpty() || !layerOperationEnabled())
        return;
    queueEvent([this, items, parent, index] {
        const Envelope e = envelope();
        LayerOrGroupItem* target = liveItem(parent);
        if (!target)
            target = context->layerManager->getRootItem(e.key);
        if (!target || !LayerItemRegistry::isLayerOrGroupValid(context, target) || target->isLayer())
            return;
        const QList<LayerOrGroupItem*> live = liveItems(items);
        if (!live.isEmpty())
            moveItems(e.key, e.userId, e.frameId, live, target, index, true, false, true, true, nullptr, kVersion, true);
    }, QStringLiteral("moveLayer"), true);
}

void OrvPaintView::mergeLayerDown(IOrvLayerOrGroup* item)
{
    if (!readyForLayerEdit("mergeLayerDown"))
        return;
    queueEvent([this, item] {
        const Envelope e = envelope();
        LayerOrGroupItem* live = liveItem(item);
        Layer* source = live && live->isLayer() ? live->layer : context->layerManager->getActiveLayer(e.key);
        if (source)
            OrvGLView::mergeLayerDown(e.key, e.userId, e.frameId, nullptr, false, source, nullptr, kCopyVersion, false,
                                      true, false, true, kCopyVersion);
    }, QStringLiteral("merRelegeLayerDown"), true);
}

void OrvPaintView::mergeLayers(const QList<IOrvLayerOrGroup*>& items)
{
    if (!readyFor("mergeLayers") || items.isEmpty() || !layerOperationEnabled())
        return;
    queueEvent([this, items] {
        const QList<LayerOrGroupItem*> live = liveItems(items);
        const Envelope e = envelope();
        if (!live.isEmpty())
            mergeItemsV2(e.key, e.userId, e.frameId, live, true, false, true, kVersion);
    }, QStringLiteral("mergeLayers"), true);
}

void OrvPaintView::releaseLayerGroup(IOrvLayerOrGroup* item)
{
    if (!readyForLayerEdit("releaseLayerGroup"))
        return;
    postItemJob(QStringLiteral("releaseLayerGroup"), item, [this](LayerOrGroupItem* group, const Envelope& e) {
        if (group->isGroup())
            releaseGroup(e.key, e.userId, e.frameId, group, true, false, true, kVersion, true);
    });
}

void OrvPaintView::flipLayer(IOrvLayerOrGroup* item, bool hori)
{
    if (!readyFor("flipLayer"))
        return;
    if (!layersUsable.load()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前状态不支持操作图层！")));
        return;
    }
    // The tool and the key's mode belong to the render thread: they are
    // judged there, as they are when the flip runs.
    postItemJob(QStringLiteral("flipLayer"), item, [this, hori](LayerOrGroupItem* live, const Envelope& e) {
        if (getRenderAssist(e.key)->mode == RenderAssist::ModeGradientEditing || currentToolId == TOOL_ID_Select) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前状态不支持操作图层！")));
            return;
        }
        if (live->isLayer() && live->layer)
            flipCanvas(e.key, e.userId, e.frameId, true, live->getId(), false, hori ? 0 : 1, true);
    });
}

void OrvPaintView::clearLayerContent(IOrvLayerOrGroup* item)
{
    if (!readyForLayerEdit("clearLayerContent"))
        return;
    queueEvent([this, item] {
        const Envelope e = envelope();
        if (context->params && context->params->wigglyDraft) {
            OrvGLView::clearLayerContent(e.key, e.userId, e.frameId, true, false);
            return;
        }
        LayerOrGroupItem* live = liveItem(item);
        if (live && live->isLayer() && live->layer)
            clearLayer(e.key, e.userId, e.frameId, live->layer, true, false, true);
    }, QStringLiteral("clearLayerContent"), true);
}

void OrvPaintView::mergeAllToNewLayer()
{
    if (!readyForLayerEdit("mergeAllToNewLayer"))
        return;
    queueEvent([this] {
        const Envelope e = envelope();
        QString sourceId;
        OrvGLView::mergeAllToNewLayer(e.key, e.userId, e.frameId, QString(), sourceId, true, false, true, kVersion);
    }, QStringLiteral("mergeAllToNewLayer"), true);
}

void OrvPaintView::moveItemsToNewGroup(const QList<IOrvLayerOrGroup*>& items)
{
    if (!readyForLayerEdit("moveItemsToNewGroup"))
        return;
    queueEvent([this, items] {
        const QList<LayerOrGroupItem*> live = liveItems(items);
        const Envelope e = envelope();
        if (!live.isEmpty())
            OrvGLView::moveItemsToNewGroup(e.key, e.userId, e.frameId, QString(), live, true, false, kVersion);
    }, QStringLiteral("moveItemsToNewGroup"), true);
}

void OrvPaintView::setLayerClipMask(IOrvLayerOrGroup* item)
{
    if (!readyForLayerEdit("setLayerClipMask"))
        return;
    postItemJob(QStringLiteral("OrvPaintView::setLayerClipMask"), item,
                [this](LayerOrGroupItem* live, const Envelope& e) {
                    const int type = live->getClipMask();
                    const bool set = type == LayerInfo::Mask_NONE || type == LayerInfo::MASK_BOTTOM;
                    layerClipMask(e.key, e.userId, e.frameId, nullptr, nullptr, false, live, set, true, false, kVersion);
                });
}

void OrvPaintView::setLayerVisible(IOrvLayerOrGroup* item, bool visible)
{
    if (!readyForLayerEdit("setLayerVisible"))
        return;
    postItemJob(QStringLiteral("OrvPaintView::setLayerVisible"), item,
                [this, visible](LayerOrGroupItem* live, const Envelope& e) {
                    layerOrGroupHideShow(e.key, e.userId, live, !visible, true, e.frameId, false, true);
                });
}

void OrvPaintView::setLayerName(IOrvLayerOrGroup* item, QString name)
{
    if (!readyForLayerEdit("setLayerName"))
        return;
    postItemJob(QStringLiteral("OrvPaintView::setLayerName"), item,
                [this, name](LayerOrGroupItem* live, const Envelope& e) {
                    if (live->isGroup())
                        renameGroup(e.key, e.userId, live, name, true, true);
                    else
                        renameLayer(e.key, e.userId, live->getId(), name, true, true);
                });
}

void OrvPaintView::setLayerLock(IOrvLayerOrGroup* item, bool lock)
{
    if (!readyForLayerEdit("setLayerLock"))
        return;
    postItemJob(QStringLiteral("OrvPaintView::setLayerLock"), item,
                [this, lock](LayerOrGroupItem* live, const Envelope& e) {
                    lockLayerOrGroupItem(e.key, e.userId, e.frameId, live, lock, true);
                });
}

void OrvPaintView::lockLayerAlpha(IOrvLayerOrGroup* item, bool lock, bool toggle)
{
    if (!readyForLayerEdit("lockLayerAlpha"))
        return;
    postItemJob(QStringLiteral("OrvPaintView::lockLayerAlpha"), item,
                [this, lock, toggle](LayerOrGroupItem* live, const Envelope& e) {
                    if (!live->isLayer() || !live->layer)
                        return;
                    const bool current = live->isLockAlpha();
                    const bool next = toggle ? !current : lock;
                    if (next != current)
                        OrvGLView::lockLayerAlpha(e.key, e.userId, e.frameId, live->layer, next, true, false, true);
                });
}

void OrvPaintView::setLayerAlpha(IOrvLayerOrGroup* item, float alpha, bool save)
{
    if (!readyForLayerEdit("setLayerAlpha"))
        return;
    const QString id = idOf(context, item);
    queueEvent([this, id, alpha, save] {
        LayerOrGroupItem* live = findById(context, id);
        if (!live)
            return;
        const Envelope e = envelope();
        if (layerAlphaStart < 0 || layerAlphaItemId != id) {
            layerAlphaStart = live->getAlpha();
            layerAlphaItemId = id;
        }
        changeLayerOpacity(e.key, e.userId, live, alpha, layerAlphaStart, true, e.frameId, false, false, false);
        if (save) {
            recordOpacityChange(e.key, e.userId, e.frameId, live, layerAlphaStart, false);
            layerAlphaStart = -1.0f;
            layerAlphaItemId.clear();
        }
    }, QStringLiteral("OrvPaintView::setLayerAlpha"), save);
}

void OrvPaintView::setLayerBlendMode(IOrvLayerOrGroup* item, Layer_BlendMode mode, bool begin, bool submit)
{
    if (!readyForLayerEdit("setLayerBlendMode"))
        return;
    const int requested = int(mode);
    queueEvent([this, item, requested, begin, submit] {
        LayerOrGroupItem* live = liveItem(item);
        if (!live)
            return;
        if (begin) {
            blendModeStart = live->getBlendType();
            OrvLog("OrvPaintView::setLayerBlendMode", __LINE__,
                   QStringLiteral("setLayerBlendMode begin %1 %2 %3").arg(live->getName()).arg(blendModeStart).arg(requested));
            return;
        }
        if (blendModeStart < 0)
            return;
        const Envelope e = envelope();
        changeLayerBlendModel(e.key, e.userId, e.frameId, live, requested, blendModeStart, submit, false);
        if (submit) {
            OrvLog("OrvPaintView::setLayerBlendMode", __LINE__,
                   QStringLiteral("setLayerBlendMode submit %1 %2").arg(blendModeStart).arg(requested));
            blendModeStart = -1;
        }
    }, QStringLiteral("OrvPaintView::setLayerBlendMode"), false);
}

void OrvPaintView::getReferLayer(std::function<void(IOrvLayerOrGroup*)> callback)
{
    if (!readyFor("getReferLayer"))
        return;
    queueEvent([this, callback] {
        LayerOrGroupItem* found = nullptr;
        const QString id = openDraftData ? QString::fromStdString(openDraftData->referlayerid()) : QString();
        if (!id.isEmpty()) {
            LayerOrGroupItem* item = context->layerManager->getItemById(envelope().key, id, false);
            if (item && LayerItemRegistry::isLayerOrGroupValid(context, item) && item->isLayer())
                found = item;
        }
        postEvent([callback, found] { callback(found); });
    }, QStringLiteral("OrvPaintView::getReferLayer"), true);
}

void OrvPaintView::changeReferLayer(IOrvLayerOrGroup* item)
{
    if (!readyFor("changeReferLayer"))
        return;
    queueEvent([this, item] {
        // A handle that is gone names no layer and so clears the reference.
        LayerOrGroupItem* live = liveItem(item);
        const Envelope e = envelope();
        OrvGLView::changeReferLayer(e.key, e.userId, e.frameId, live ? live->getId() : QString(), true, false, true);
    }, QStringLiteral("OrvPaintView::changeReferLayer"), true);
}

bool OrvGLView::changeReferLayer(int key, int userId, int frameId, const QString& id, bool record, bool counted,
                                 bool notify)
{
    if (!openDraftData) {
        OrvLog("OrvGLView::changeReferLayer", __LINE__, QStringLiteral("changeReferLayer fail no draft record"));
        return false;
    }
    const QString current = QString::fromStdString(openDraftData->referlayerid());
    // Naming the current reference layer again, or nothing, clears it.
    const QString next = id.isEmpty() || id == current ? QString() : id;
    if (next == current)
        return !current.isEmpty();
    setReferLayerId(next, notify);
    if (record) {
        if (ActionRecorders* r = recorders())
            r->addChangeReferLayerAction(key, userId, frameId, current, next, counted);
        markModified();
    }
    return !next.isEmpty();
}

void OrvGLView::setReferLayerId(const QString& id, bool notify)
{
    if (!openDraftData)
        return;
    const QString previous = QString::fromStdString(openDraftData->referlayerid());
    openDraftData->set_referlayerid(id.toStdString());
    // Both layers' rows show whether they are the reference.
    const int key = context && context->params ? context->params->canvasKey : 0;
    for (const QString& changed : {previous, id}) {
        if (changed.isEmpty() || !context || !context->layerManager)
            continue;
        LayerOrGroupItem* item = context->layerManager->getItemById(key, changed, false);
        if (item && LayerItemRegistry::isLayerOrGroupValid(context, item))
            notifyUpdateLayer(item, false, 0);
    }
    OrvPaintCallback* host = m_callback;
    if (notify && host) {
        const bool set = !id.isEmpty();
        postEvent([host, set] { host->onReferLayerChanged(set); });
    }
}

void OrvPaintView::changeLayerTagColor(IOrvLayerOrGroup* item, int color)
{
    if (!readyFor("changeLayerTagColor"))
        return;
    postItemJob(QStringLiteral("OrvPaintView::changeLayerTagColor"), item,
                [this, color](LayerOrGroupItem* live, const Envelope& e) {
                    OrvGLView::changeLayerTagColor(e.key, e.userId, e.frameId, live, color, true);
                });
}

void OrvPaintView::setLayerVisibleInAllFrames(IOrvLayerOrGroup* item)
{
    if (!readyFor("setLayerVisibleInAllFrames"))
        return;
    postItemJob(QStringLiteral("OrvPaintView::setLayerVisibleInAllFrames"), item,
                [this](LayerOrGroupItem* live, const Envelope& e) {
                    OrvGLView::setLayerVisibleInAllFrames(e.key, live->getId(), live->isVisible(), true);
                });
}
