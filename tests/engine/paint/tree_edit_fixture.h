#pragma once

#include "fake_services.h"
#include "undo_fixture.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class LayerOrGroupItem;

namespace orv::test {

// One node of a layer tree as a test compares it: place, record (without
// children and image data) and every byte of its canvases.
struct ItemSnapshot {
    QString id;
    QString parentId; // empty: the root
    int index = 0;    // in its parent, 0 the bottom
    bool group = false;
    std::string record;
    QByteArray pixels; // a layer's pixels
    QByteArray mask;   // a layer's or group's mask, when it has one
    bool operator==(const ItemSnapshot& other) const;
};

struct TreeSnapshot {
    std::vector<ItemSnapshot> items; // preorder
    QString activeId;
    bool operator==(const TreeSnapshot& other) const;
    bool operator!=(const TreeSnapshot& other) const { return !(*this == other); }
    // Where two snapshots part, for failure messages.
    std::string differenceFrom(const TreeSnapshot& other) const;
};

// A view with a small tree on key 0 (children bottom first):
//   l1, g1 { l2, l3 }, l4
// each layer filled with its own colour over part of the canvas, l4 active.
class TreeEditTest : public UndoViewTest {
protected:
    void SetUp() override;

    TreeSnapshot snapshot(int key = 0);
    // The registered item of key 0; call on the render thread.
    LayerOrGroupItem* item(const QString& id);
    // Adds a layer under parent (null: the root) at index, filled with argb
    // over the rect; render thread.
    LayerOrGroupItem* addFilledLayer(const QString& id, LayerOrGroupItem* parent, int index, uint32_t argb,
                                     const OrvRect& rect);

public:
    // item() for the case tables, which are not members; render thread.
    LayerOrGroupItem* caseItem(const QString& id) { return item(id); }

    // Lets the view compose frames as with an open draft: a loaded draft,
    // the canvas transform and a current brush. Render thread; the brush
    // library goes back in TearDown.
    void enableComposition();
    void TearDown() override;
    Brush compositionBrush;
    FakeBrushWraper compositionPen;
    FakeBrushLibrary compositionBrushes;
    std::function<BrushLibrary*()> savedBrushLibrary;
    bool brushLibraryReplaced = false;
};

// One edit of the layer tree, done, undone and redone by the table test.
struct TreeEditCase {
    std::string name; // a test-name-safe word
    // Optional; prepares the tree on the render thread before the "before" snapshot.
    std::function<void(TreeEditTest&, OrvGLView&)> setup;
    // The edit on the render thread, with recording on; true when made.
    std::function<bool(TreeEditTest&, OrvGLView&)> edit;
};

// The cases of each family of edits, each in its own file.
std::vector<TreeEditCase> insertEditCases();
std::vector<TreeEditCase> copyDeleteEditCases();
std::vector<TreeEditCase> moveEditCases();
std::vector<TreeEditCase> mergeEditCases();
std::vector<TreeEditCase> attributeEditCases();

} // namespace orv::test
