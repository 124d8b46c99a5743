#include "layer_test_support.h"

#include "CommonHelpers.h"
#include "LayerItemRegistry.h"

namespace orv::test {

void FakeLayerView::queueEvent(const std::function<void()>& job, const QString& name, bool)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(job);
    jobNames.append(name);
}

LayerOrGroupItem* FakeLayerView::activeItem()
{
    return manager ? manager->activeItems.value(0) : nullptr;
}

void FakeLayerView::activateAncestor(LayerOrGroupItem* item)
{
    if (!manager)
        return;
    manager->onGroupCollapsed(item);
}

int FakeLayerView::runJobs()
{
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        jobs.swap(m_jobs);
    }
    for (auto& job : jobs)
        job();
    return int(jobs.size());
}

LayerTreeHarness::LayerTreeHarness()
    : context(std::make_unique<PaintContext>())
{
    view.renderThread = currentThreadId();
    context->view = &view;
    manager = std::make_unique<LayerManager>(context.get());
    manager->canvasState = [this] { return state; };
    manager->notifyUpdateLayerList = [this] { ++view.layerListNotices; };
    view.manager = manager.get();
    context->layerManager = manager.get();
}

LayerTreeHarness::~LayerTreeHarness()
{
    view.manager = nullptr;
    manager.reset();
    LayerItemRegistry::clearLayerItemRegistry(context.get());
    context->view = nullptr;
}

LayerOrGroupItem* LayerTreeHarness::layer(const QString& id, LayerOrGroupItem* parent, int index)
{
    NewLayerParams p;
    p.key = state.canvasKey;
    p.parent = parent;
    p.index = index;
    p.id = id;
    return manager->createLayer(p);
}

LayerOrGroupItem* LayerTreeHarness::group(const QString& id, LayerOrGroupItem* parent, int index)
{
    NewGroupParams p;
    p.key = state.canvasKey;
    p.parent = parent;
    p.index = index;
    p.id = id;
    return manager->createGroup(p);
}

LayerOrGroupItem* LayerTreeHarness::find(const QString& id)
{
    return manager->getItemById(state.canvasKey, id, true);
}

namespace {
void dumpNode(LayerManager& manager, LayerOrGroupItem* item, int depth, QStringList& lines)
{
    if (!LayerItemRegistry::isLayerOrGroupValid(manager.context, item))
        return;
    if (!item->isRoot()) {
        QString flags;
        if (!item->isVisible())
            flags += u'V';
        if (item->isLock())
            flags += u'L';
        if (item->hasMask())
            flags += u'M';
        if (manager.activeItems.value(0) == item)
            flags += u'*';
        lines.append(QStringLiteral("%1%2 \"%3\" %4 clip=%5/%6%7")
                         .arg(QString(depth * 2, u' '), item->getId(), item->getName())
                         .arg(item->getBlendType())
                         .arg(item->getClipMask())
                         .arg(item->getClipMaskGroupId())
                         .arg(flags.isEmpty() ? QString() : u' ' + flags));
        ++depth;
    }
    // Top of the stack first, as the layer list shows it.
    for (int i = item->children.size() - 1; i >= 0; --i)
        dumpNode(manager, item->children.at(i), depth, lines);
}
} // namespace

QString dumpTree(LayerManager& manager, int key)
{
    QStringList lines;
    dumpNode(manager, manager.rootItems.value(key), 0, lines);
    return lines.join(u'\n');
}

} // namespace orv::test
