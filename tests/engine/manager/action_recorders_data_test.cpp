#include "manager_test_support.h"

#include "ActionRecorders.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "OrvCanvas.h"
#include "UndoDataPixels.h"

#include <QFile>

#include <functional>
#include <memory>

namespace {

constexpr int kSize = 16;

// Distinct bytes per canvas (seed) and per position, so a shifted row, a
// swapped plane or a wrong rect shows.
QByteArray canvasPattern(const OrvCanvas& canvas, int seed)
{
    QByteArray bytes(int(canvas.getDataSize(nullptr)), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + seed * 31) % 253);
    return bytes;
}

QString rawRectText(const OrvRect& r)
{
    return QString("%1 %2 %3 %4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

class RecorderData : public orv::test::UndoHarness {
protected:
    void SetUp() override
    {
        UndoHarness::SetUp();
        rec = std::make_unique<ActionRecorders>(*manager);
        l1 = h.layer("L1");
        l2 = h.layer("L2");
        g1 = h.group("G1");
        ASSERT_TRUE(l1->layer->createMask());
        ASSERT_TRUE(g1->group->createMask(context, kSize, kSize));
        paintAll();
    }
    void paintAll()
    {
        paint(*l1->layer->getCanvas(false), 1, OrvRect(2, 2, 10, 10));
        paint(*l1->layer->getCanvas(true), 2, OrvRect(0, 4, 8, 12));
        paint(*l2->layer->getCanvas(false), 3, OrvRect(5, 5, 6, 6));
        paint(*g1->group->maskCanvas, 4, OrvRect(1, 1, 15, 15));
    }
    void TearDown() override
    {
        rec.reset();
        UndoHarness::TearDown();
    }
    void paint(OrvCanvas& canvas, int seed, const OrvRect& content)
    {
        const QByteArray bytes = canvasPattern(canvas, seed);
        ASSERT_TRUE(canvas.setRectData(bytes.constData(), bytes.size(), nullptr));
        canvas.contentRect = content;
    }
    static QByteArray read(OrvCanvas& canvas, const OrvRect* r)
    {
        QByteArray out(int(canvas.getDataSize(r)), Qt::Uninitialized);
        EXPECT_TRUE(canvas.getRectData(out.data(), out.size(), r));
        return out;
    }
    // The edit itself: every plane loses its pixels.
    void wipeAll()
    {
        for (OrvCanvas* c : {l1->layer->getCanvas(false), l1->layer->getCanvas(true), l2->layer->getCanvas(false),
                             g1->group->maskCanvas})
            c->fillColor(0x00000000u);
    }
    QByteArray fileBytes(const QString& name)
    {
        QFile f(dataPath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }

public: // the table rows reach in
    std::unique_ptr<ActionRecorders> rec;
    LayerOrGroupItem* l1 = nullptr;
    LayerOrGroupItem* l2 = nullptr;
    LayerOrGroupItem* g1 = nullptr;
};

// One-plane edits: the recorder's fragment, the plane the caller saves and
// the rect it saves (none: the whole canvas).
struct OnePlaneRow {
    const char* name;
    std::function<ActionFragment*(RecorderData&)> record;
    std::function<OrvCanvas*(RecorderData&)> plane;
    bool wholeCanvas;
};

TEST_F(RecorderData, OnePlaneEditsSaveThePlaneAsItWasBeforeTheEdit)
{
    const OrvRect r(2, 3, 12, 7);
    const std::vector<OnePlaneRow> rows = {
        {"clearLayer", [](RecorderData& t) { return t.rec->addClearLayerAction(0, 1, 0, t.l1, false); },
         [](RecorderData& t) { return t.l1->layer->getCanvas(false); }, true},
        {"clearLayerMask", [r](RecorderData& t) { return t.rec->addClearLayerMaskAction("L1", r, 0, 1, 0, false); },
         [](RecorderData& t) { return t.l1->layer->getCanvas(true); }, false},
        {"groupMaskFilter", [r](RecorderData& t) {
             return t.rec->addFilterAction(0, 1, 0, t.g1, 1, google::protobuf::Any(), false, r, false, true); },
         [](RecorderData& t) { return t.g1->group->maskCanvas; }, false},
        {"paintPot", [r](RecorderData& t) {
             PaintPotAction fill;
             fill.set_layerid("L2");
             return t.rec->addPaintPotAction(0, 1, 0, fill, r, false); },
         [](RecorderData& t) { return t.l2->layer->getCanvas(false); }, false},
    };
    for (const OnePlaneRow& row : rows) {
        SCOPED_TRACE(row.name);
        paintAll();
        OrvCanvas* plane = row.plane(*this);
        ActionFragment* f = row.record(*this);
        ASSERT_NE(f, nullptr);
        const OrvRect* saved = row.wholeCanvas ? nullptr : &f->rect;
        const QByteArray before = read(*plane, saved);
        const OrvRect content = plane->contentRect;
        ASSERT_TRUE(rec->savePreEditData(f, *plane, saved));
        wipeAll();
        drainIo();

        EXPECT_EQ(fileBytes(f->getDataFileName()), before);
        EXPECT_EQ(rawRectText(f->preBoundRect), rawRectText(content));
        // And it goes back into the edited plane.
        const orv::undo::LoadResult loaded =
            orv::undo::loadPaintDataAndSetTextureData(*saver, f->getDataFileName(), *plane, saved);
        ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
        EXPECT_EQ(read(*plane, saved), before);
    }
}

TEST_F(RecorderData, SeveralItemsSaveEveryPlaneInItemOrder)
{
    DeformationArgs args;
    args.type = 2;
    args.rect = OrvRect(1, 1, 9, 5);
    const ActionRecorders::Items items = {g1, l1, l2};
    ActionFragment* f = rec->addDeformationMultiLayersAction(0, 1, 0, items, args);
    const std::vector<OrvCanvas*> planes = {g1->group->maskCanvas, l1->layer->getCanvas(false),
                                            l1->layer->getCanvas(true), l2->layer->getCanvas(false)};
    std::vector<QByteArray> before;
    for (OrvCanvas* plane : planes)
        before.push_back(read(*plane, &f->rect));

    ASSERT_TRUE(rec->savePreEditPlanes(f, items, f->rect));
    wipeAll();
    drainIo();

    EXPECT_EQ(f->preDataCount, 4);
    const QStringList names = f->getPreDataFileNames();
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names[0], QString("%1.0.dat").arg(f->number));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fileBytes(names[i]), before[size_t(i)]);
    }
    QStringList rects;
    for (const OrvRect& r : f->preBoundRectList)
        rects << rawRectText(r);
    EXPECT_EQ(rects.join(" | "), "1 1 15 15 | 2 2 10 10 | 0 4 8 12 | 5 5 6 6");
}

TEST_F(RecorderData, ItemsThatAreGoneTakeNoPlane)
{
    h.manager->deleteItem(l1);
    ActionFragment* f = rec->addLiquefyActionOfRun(0, 1, 0, 1, 0, "L2", {"L1", "L2"}, OrvRect(0, 0, 4, 4), false);
    const QByteArray before = read(*l2->layer->getCanvas(false), &f->rect);
    ASSERT_TRUE(rec->savePreEditPlanes(f, {l1, l2}, f->rect));
    drainIo();
    EXPECT_EQ(f->preDataCount, 1);
    EXPECT_EQ(fileBytes(f->getPreDataFileNames().value(0)), before);
}

} // namespace
