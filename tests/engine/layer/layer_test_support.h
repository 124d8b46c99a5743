#pragma once

#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "PaintContextLinks.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orv::test {

// The canvas view as the layer code sees it: the test thread is the render
// thread, queued jobs wait until runJobs(), and the active node and the
// collapse hook go to the layer manager.
class FakeLayerView : public PaintViewLink {
public:
    uint32_t renderThreadId() const override { return renderThread; }
    void queueEvent(const std::function<void()>& job, const QString& name, bool) override;
    LayerOrGroupItem* activeItem() override;
    void activateAncestor(LayerOrGroupItem* item) override;
    int runJobs();

    uint32_t renderThread = 0;
    LayerManager* manager = nullptr;
    QStringList jobNames;
    int layerListNotices = 0;

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_jobs;
};

// A paint context with its fake view and a layer manager on 16 x 16 canvases
// of key 0.
struct LayerTreeHarness {
    LayerTreeHarness();
    ~LayerTreeHarness();

    LayerOrGroupItem* layer(const QString& id, LayerOrGroupItem* parent = nullptr, int index = -1);
    LayerOrGroupItem* group(const QString& id, LayerOrGroupItem* parent = nullptr, int index = -1);
    LayerOrGroupItem* find(const QString& id);

    FakeLayerView view;
    std::unique_ptr<PaintContext> context;
    std::unique_ptr<LayerManager> manager;
    LayerCanvasState state{16, 16, 0};
};

// One line per node of the key's tree in pre-order, indented by depth:
// id "name" blend clip=type/group [flags], flags V hidden, L locked,
// M mask, * active.
QString dumpTree(LayerManager& manager, int key);

} // namespace orv::test
