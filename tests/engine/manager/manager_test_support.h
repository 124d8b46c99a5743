#pragma once

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "gl_fixture.h"
#include "layer_test_support.h"
#include "LayerAction.pb.h"

#include <gtest/gtest.h>
#include <google/protobuf/any.pb.h>

#include <QString>

#include <future>
#include <memory>
#include <string>

namespace orv::test {

// A paint context (fake view, test thread as render thread) with an action
// manager and an auto-save manager on a fresh undo data folder. Fragments
// built while it lives join its live set and are freed with it.
class UndoHarness : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Waits until every IO job posted so far has run.
    void drainIo();
    // Holds the IO thread until the returned promise is set.
    std::shared_ptr<std::promise<void>> blockIo();
    QString dataPath(const QString& name) const;
    void writeDataFile(const QString& name, const QByteArray& bytes = "data");
    bool dataFileExists(const QString& name) const;

    LayerTreeHarness h;
    PaintContext* context = nullptr;
    std::unique_ptr<ActionManager> manager;
    std::unique_ptr<AutoSaveManager> saver;
    QString undoDir;
};

// A packed fragment action taken apart: the envelope (when there is one)
// and the record as short text.
struct Unpacked {
    bool wrapped = false;
    PaintMsg envelope;
    std::string type;
    std::string text;
};
Unpacked unpack(const google::protobuf::Any& packed);

// The fragment's record of the given type (default when it holds another).
template <class Record>
Record recordOf(const ActionFragment* f)
{
    Record r;
    EXPECT_TRUE(f && f->action);
    if (!f || !f->action)
        return r;
    f->visitAction([&r](const google::protobuf::Any& a) { return a.UnpackTo(&r); });
    return r;
}

// "l t r b", or "none" for an empty rect.
QString rectText(const OrvRect& r);

// "1 2h 3": numbers in list order, h for a hidden fragment.
QString numbers(const std::vector<ActionFragment*>& list);

} // namespace orv::test
