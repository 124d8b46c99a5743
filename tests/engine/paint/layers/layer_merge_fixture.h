#pragma once

#include "tree_edit_fixture.h"

#include <QByteArray>

#include <cstdint>

class LayerOrGroupItem;

namespace orv::test {

// The small tree of TreeEditTest with composition enabled and the
// background hidden, so the composite holds the layers alone.
class MergeViewTest : public TreeEditTest {
protected:
    void SetUp() override;

    // Every byte of the tree's composite (premultiplied RGBA, GL rows).
    QByteArray composite();
    // Hides or shows the fixture's l1, g1 and l4; render thread.
    void showFixtureItems(bool shown);
    // Gives the layer a mask of value over rect (reveal elsewhere); render thread.
    void paintMask(LayerOrGroupItem* item, const OrvRect& rect, uint8_t value);
    void setBlend(LayerOrGroupItem* item, int mode);
};

// Largest difference of one channel between two equal-sized images; 256
// when the sizes differ.
int maxChannelDifference(const QByteArray& a, const QByteArray& b);

} // namespace orv::test
