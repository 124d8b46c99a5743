#include "gl_fixture.h"
#include "layer_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using orv::test::LayerTreeHarness;
using orv::test::dumpTree;

// Sets the clip type and group id of the named nodes.
void setClips(LayerTreeHarness& t, std::initializer_list<std::tuple<const char*, int, int>> clips)
{
    for (const auto& [id, type, group] : clips) {
        LayerOrGroupItem* node = t.find(QString::fromUtf8(id));
        node->setClipMaskType(type);
        node->setClipMaskGroupId(group);
    }
}

class LayerClipTest : public orv::test::GLTest {
public:
    // Bottom to top: a, b, c, group g holding x and y, d.
    void SetUp() override
    {
        h.layer("a");
        h.layer("b");
        h.layer("c");
        LayerOrGroupItem* g = h.group("g");
        h.layer("x", g);
        h.layer("y", g);
        h.layer("d");
        h.manager->setActiveItem(0, h.find("d"));
        setClips(h, {{"a", 0, 0}, {"b", 0, 0}, {"c", 0, 0}, {"g", 0, 0}, {"x", 0, 0}, {"y", 0, 0}, {"d", 0, 0}});
    }

    void fixRoot(bool groupsAsLayers) { h.manager->fixClipMasks({h.manager->getRootItem(0)}, groupsAsLayers); }
    void fixGroup() { h.manager->fixClipMasks({h.find("g")}, false); }

    LayerTreeHarness h;
};

struct ClipStep {
    const char* what;
    std::function<void(LayerClipTest&)> edit;
    const char* expected;
};

#define DUMP(d, y, x, g, c, b, a)                                                                      \
    "d \"图层0\" 0 clip=" d " *\n"                                                                    \
    "g \"图层组0\" 29 clip=" g "\n"                                                                   \
    "  y \"图层0\" 0 clip=" y "\n"                                                                    \
    "  x \"图层0\" 0 clip=" x "\n"                                                                    \
    "c \"图层0\" 0 clip=" c "\n"                                                                      \
    "b \"图层0\" 0 clip=" b "\n"                                                                      \
    "a \"图层0\" 0 clip=" a

TEST_F(LayerClipTest, ScriptOfRepairs)
{
    const std::vector<ClipStep> script = {
        {"an unnumbered stack gets one group id",
         [](LayerClipTest& f) {
             setClips(f.h, {{"a", 3, 0}, {"b", 2, 0}, {"c", 1, 0}});
             f.fixRoot(false);
         },
         DUMP("0/0", "0/0", "0/0", "0/0", "1/1", "2/1", "3/1")},
        {"a lone base with nothing clipped above it is reset",
         [](LayerClipTest& f) {
             setClips(f.h, {{"b", 0, 0}, {"c", 0, 0}});
             f.fixRoot(false);
         },
         DUMP("0/0", "0/0", "0/0", "0/0", "0/0", "0/0", "0/0")},
        {"numbered middle member at the top of its parent becomes its top",
         [](LayerClipTest& f) {
             setClips(f.h, {{"x", 3, 1}, {"y", 2, 1}});
             f.fixGroup();
         },
         DUMP("0/0", "1/1", "3/1", "0/0", "0/0", "0/0", "0/0")},
        {"an unnumbered stack ending in a middle member is reset as a whole",
         [](LayerClipTest& f) {
             setClips(f.h, {{"x", 3, 0}, {"y", 2, 0}});
             f.fixGroup();
         },
         DUMP("0/0", "0/0", "0/0", "0/0", "0/0", "0/0", "0/0")},
        {"two stacks are numbered from the bottom and a base ends the stack below",
         [](LayerClipTest& f) {
             setClips(f.h, {{"a", 3, 0}, {"b", 1, 0}, {"c", 3, 0}, {"g", 2, 0}, {"d", 1, 0}});
             f.fixRoot(true);
         },
         DUMP("1/2", "0/0", "0/0", "2/2", "3/2", "1/1", "3/1")},
        {"an unclipped node under clipped ones becomes their base",
         [](LayerClipTest& f) {
             setClips(f.h, {{"a", 0, 0}, {"b", 2, 0}, {"c", 1, 0}, {"g", 0, 0}, {"d", 0, 0}});
             f.fixRoot(false);
         },
         DUMP("0/0", "0/0", "0/0", "0/0", "1/1", "2/1", "3/1")},
        {"an unclipped node right after an open stack closes it as its top",
         [](LayerClipTest& f) {
             setClips(f.h, {{"a", 3, 0}, {"b", 2, 0}, {"c", 0, 0}});
             f.fixRoot(false);
         },
         DUMP("0/0", "0/0", "0/0", "0/0", "1/1", "2/1", "3/1")},
        {"groups taking part keep a stack they are the base of",
         [](LayerClipTest& f) {
             setClips(f.h, {{"a", 0, 0}, {"b", 0, 0}, {"c", 0, 0}, {"g", 3, 1}, {"d", 1, 1}});
             f.fixRoot(true);
         },
         DUMP("1/1", "0/0", "0/0", "3/1", "0/0", "0/0", "0/0")},
        {"without groups taking part a clipped layer above a group is reset",
         [](LayerClipTest& f) { f.fixRoot(false); },
         DUMP("0/0", "0/0", "0/0", "3/1", "0/0", "0/0", "0/0")},
        {"a middle member under a group closes its stack",
         [](LayerClipTest& f) {
             setClips(f.h, {{"b", 3, 1}, {"c", 2, 1}, {"g", 0, 0}, {"d", 0, 0}});
             f.fixRoot(false);
         },
         DUMP("0/0", "0/0", "0/0", "0/0", "1/1", "3/1", "0/0")},
        {"a group marked -2 stays out of the pass",
         [](LayerClipTest& f) {
             setClips(f.h, {{"b", 0, 0}, {"c", 3, 1}, {"g", 0, -2}, {"d", 2, 1}});
             f.fixRoot(true);
         },
         DUMP("1/1", "0/0", "0/0", "0/-2", "3/1", "0/0", "0/0")},
    };
    for (const ClipStep& step : script) {
        step.edit(*this);
        EXPECT_EQ(dumpTree(*h.manager, 0).toStdString(), std::string(step.expected)) << "after: " << step.what;
    }
}

TEST_F(LayerClipTest, SelectionMustTakeWholeStacks)
{
    // a-b one stack at the root, x-y one inside g; g and d a stack of groups.
    setClips(h, {{"a", 3, 1}, {"b", 1, 1}, {"x", 3, 1}, {"y", 1, 1}, {"g", 3, 2}, {"d", 1, 2}});
    struct Case {
        std::vector<const char*> ids;
        bool groupsAsLayers;
        bool closed;
    };
    const std::vector<Case> cases = {
        {{"a", "c"}, false, false}, // the base without its clipped layer
        {{"b", "c"}, false, false}, // the clipped layer without its base
        {{"a", "b"}, false, true},
        {{"b"}, false, true},       // a single node is not refused for itself
        {{"g"}, false, true},       // a single group with whole stacks inside
        {{"g", "y"}, false, true},  // y is inside g already
        {{"x", "c"}, false, false},
        {{"g", "c"}, false, true},  // groups do not take part
        {{"g", "c"}, true, false},  // now g needs d
        {{"g", "d"}, true, true},
    };
    for (const Case& c : cases) {
        LayerManager::ItemList nodes;
        QStringList names;
        for (const char* id : c.ids) {
            nodes.append(h.find(QString::fromUtf8(id)));
            names.append(QString::fromUtf8(id));
        }
        EXPECT_EQ(h.manager->isClipSelectionClosed(nodes, c.groupsAsLayers, false), c.closed)
            << names.join(u',').toStdString() << " groupsAsLayers " << c.groupsAsLayers;
    }
}

} // namespace
