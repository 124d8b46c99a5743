#include "tree_edit_fixture.h"

#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "ViewTransform.h"

#include <sstream>

namespace orv::test {
namespace {

QByteArray canvasBytes(OrvCanvas* canvas)
{
    if (!canvas)
        return {};
    QByteArray out(canvas->getDataSize(nullptr), Qt::Uninitialized);
    if (!canvas->getRectData(out.data(), out.size(), nullptr))
        return QByteArray("<unreadable>");
    return out;
}

void collect(LayerOrGroupItem* node, TreeSnapshot& out)
{
    for (int i = 0; i < node->children.size(); ++i) {
        LayerOrGroupItem* child = node->children[i];
        ItemSnapshot snap;
        snap.id = child->getId();
        snap.parentId = node->isRoot() ? QString() : node->getId();
        snap.index = i;
        snap.group = child->isGroup();
        LayerInfo record = child->getLayerInfo();
        record.clear_children();
        record.clear_imagedata();
        snap.record = record.SerializeAsString();
        if (child->isGroup()) {
            if (child->groupHasMask())
                snap.mask = canvasBytes(child->getGroupMaskCanvas());
        } else {
            snap.pixels = canvasBytes(child->getLayerCanvas(false));
            if (child->layerHasMask())
                snap.mask = canvasBytes(child->getLayerCanvas(true));
        }
        out.items.push_back(std::move(snap));
        collect(child, out);
    }
}

} // namespace

bool ItemSnapshot::operator==(const ItemSnapshot& o) const
{
    return id == o.id && parentId == o.parentId && index == o.index && group == o.group && record == o.record &&
           pixels == o.pixels && mask == o.mask;
}

bool TreeSnapshot::operator==(const TreeSnapshot& o) const { return items == o.items && activeId == o.activeId; }

std::string TreeSnapshot::differenceFrom(const TreeSnapshot& o) const
{
    std::ostringstream s;
    auto line = [](const TreeSnapshot& t) {
        std::string out;
        for (const ItemSnapshot& i : t.items)
            out += (i.parentId.isEmpty() ? std::string() : i.parentId.toStdString() + "/") + i.id.toStdString() +
                   (i.group ? "(g) " : " ");
        return out;
    };
    s << "tree: [" << line(*this) << "] vs [" << line(o) << "]";
    if (activeId != o.activeId)
        s << "; active " << activeId.toStdString() << " vs " << o.activeId.toStdString();
    for (size_t i = 0; i < items.size() && i < o.items.size(); ++i) {
        const ItemSnapshot& a = items[i];
        const ItemSnapshot& b = o.items[i];
        if (a.id != b.id)
            continue;
        if (a.record != b.record) {
            LayerInfo ra, rb;
            ra.ParseFromString(a.record);
            rb.ParseFromString(b.record);
            s << "; record of " << a.id.toStdString() << ": {" << ra.ShortDebugString() << "} vs {"
              << rb.ShortDebugString() << "}";
        }
        if (a.pixels != b.pixels)
            s << "; pixels of " << a.id.toStdString() << " differ";
        if (a.mask != b.mask)
            s << "; mask of " << a.id.toStdString() << " differs";
    }
    return s.str();
}

void TreeEditTest::SetUp()
{
    UndoViewTest::SetUp();
    if (HasFatalFailure())
        return;
    onRender([this] {
        LayerOrGroupItem* root = view->context->layerManager->getRootItem(0);
        ASSERT_NE(root, nullptr);
        layer->layer->getCanvas(false)->clear();
        layer->layer->getCanvas(false)->fillColor(0xff2040a0u);
        layer->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
        NewGroupParams g;
        g.parent = root;
        g.index = 1;
        g.id = QStringLiteral("g1");
        LayerOrGroupItem* group = view->context->layerManager->createGroup(g);
        ASSERT_NE(group, nullptr);
        ASSERT_NE(addFilledLayer(QStringLiteral("l2"), group, 0, 0xc0ff0000u, OrvRect(2, 2, 20, 14)), nullptr);
        ASSERT_NE(addFilledLayer(QStringLiteral("l3"), group, 1, 0x8000ff00u, OrvRect(8, 6, 28, 20)), nullptr);
        LayerOrGroupItem* top = addFilledLayer(QStringLiteral("l4"), root, 2, 0x600000ffu, OrvRect(4, 10, 30, 22));
        ASSERT_NE(top, nullptr);
        view->context->layerManager->setActiveItem(0, top);
    });
}

LayerOrGroupItem* TreeEditTest::addFilledLayer(const QString& id, LayerOrGroupItem* parent, int index, uint32_t argb,
                                               const OrvRect& rect)
{
    NewLayerParams p;
    p.parent = parent;
    p.index = index;
    p.id = id;
    LayerOrGroupItem* made = view->context->layerManager->createLayer(p);
    if (!made || !made->layer)
        return nullptr;
    // Fill a scratch canvas and copy only the rect, so the layer differs by region.
    OrvCanvas* canvas = made->layer->getCanvas(false);
    QByteArray pixels(canvas->getDataSize(&rect), Qt::Uninitialized);
    const uint8_t a = uint8_t(argb >> 24), r = uint8_t(argb >> 16), g = uint8_t(argb >> 8), b = uint8_t(argb);
    for (int i = 0; i + 3 < pixels.size(); i += 4) {
        // Premultiplied RGBA.
        pixels[i] = char(r * a / 255);
        pixels[i + 1] = char(g * a / 255);
        pixels[i + 2] = char(b * a / 255);
        pixels[i + 3] = char(a);
    }
    if (!canvas->setRectData(pixels.constData(), pixels.size(), &rect))
        return nullptr;
    made->layer->unionContentRect(rect, false);
    return made;
}

LayerOrGroupItem* TreeEditTest::item(const QString& id)
{
    LayerOrGroupItem* found = view->context->layerManager->getItemById(0, id, false);
    if (!found || !LayerItemRegistry::isLayerOrGroupValid(view->context, found))
        return nullptr;
    return found;
}

void TreeEditTest::enableComposition()
{
    if (!brushLibraryReplaced) {
        savedBrushLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &compositionBrushes; };
        brushLibraryReplaced = true;
    }
    PaintEngine::getInstance()->brushByKey.clear();
    compositionPen.brush = &compositionBrush;
    compositionBrushes.firstOfType[1] = &compositionPen;
    view->context->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0, 0);
    view->draftLoaded = true;
}

void TreeEditTest::TearDown()
{
    UndoViewTest::TearDown();
    if (brushLibraryReplaced) {
        engineServices().brushLibrary = savedBrushLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }
}

TreeSnapshot TreeEditTest::snapshot(int key)
{
    TreeSnapshot out;
    onRender([&] {
        LayerManager* layers = view->context->layerManager;
        if (LayerOrGroupItem* root = layers->getRootItem(key))
            collect(root, out);
        if (LayerOrGroupItem* active = layers->getActiveItem(key))
            out.activeId = active->getId();
    });
    return out;
}

} // namespace orv::test
