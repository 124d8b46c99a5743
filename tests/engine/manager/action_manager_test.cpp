#include "manager_test_support.h"

#include "ComposeAction.pb.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "test_case_name.h"

#include <QFile>
#include <QStringList>

namespace {

using orv::test::numbers;

ClearLayerAction clearRecord()
{
    ClearLayerAction clear;
    clear.set_layerid("L1");
    return clear;
}

class ActionManagerTest : public orv::test::UndoHarness {
protected:
    ActionFragment* push(int32_t key = 0)
    {
        return manager->addPackedAction(key, 1, 0, clearRecord(), nullptr, false);
    }
    ActionFragment* pushNotUndoable(int32_t key = 0)
    {
        auto* f = new ActionFragment(nullptr, manager->nextActionNumber(), nullptr);
        manager->addActionFragment(key, f, false, false);
        return f;
    }
    // A composed head filed directly, not through endCompose.
    ActionFragment* pushHead(int32_t count)
    {
        Action head;
        head.set_actiontype(PasteContent);
        head.set_realactioncount(count);
        auto packed = packActionToAny(head, true, {1, 0, 0});
        return manager->addAction(0, packed.get(), nullptr, false);
    }

    // Runs a script of space-separated steps on key 0:
    //   p push, n push not undoable, u undo, r redo, x mark newest undo step
    //   deleted, b begin compose, eK end compose with extra count K, hK head
    //   of K filed directly, s+/s- suspend undo, d+ open a delay group, d- and
    //   dR close and commit it (dR renumbers).
    void run(const QString& script)
    {
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            const QChar op = step[0];
            const QString arg = step.mid(1);
            if (op == 'p')
                push();
            else if (op == 'n')
                pushNotUndoable();
            else if (op == 'u')
                manager->popUndo(0);
            else if (op == 'r')
                manager->popRedo(0);
            else if (op == 'x')
                manager->listsOf(0)->undo.back()->hasDelete = true;
            else if (op == 'b')
                manager->beginCompose(0);
            else if (op == 'e')
                manager->endCompose(0, 1, PasteContent, arg.toInt(), true);
            else if (op == 'h')
                pushHead(arg.toInt());
            else if (op == 's')
                manager->suspendUndo = arg == "+";
            else if (op == 'd' && arg == "+")
                manager->setDelayGroupOpen(true);
            else if (op == 'd') {
                DelayGroup* group = manager->topDelayGroup();
                manager->setDelayGroupOpen(false);
                manager->commitDelayGroup(group, arg == "R");
            } else
                ADD_FAILURE() << "unknown step " << step.toStdString();
        }
    }
    QString dump(int32_t key = 0)
    {
        const KeyActionLists& l = *manager->listsOf(key);
        return QStringLiteral("U[%1] R[%2] N[%3] A[%4] v%5 cu%6 cr%7")
            .arg(numbers(l.undo), numbers(l.redo), numbers(l.notUndoable), numbers(l.all))
            .arg(l.visibleCount)
            .arg(int(manager->canUndo(key)))
            .arg(int(manager->canRedo(key)));
    }
};

struct ScriptCase {
    const char* name;
    const char* script;
    const char* lists;
};

class ActionManagerScript : public ActionManagerTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ActionManagerScript, ListsAfterTheScript)
{
    run(QString::fromUtf8(GetParam().script));
    EXPECT_EQ(dump().toStdString(), GetParam().lists) << "script: " << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ActionManagerScript,
    ::testing::Values(
        ScriptCase{"three_pushes", "p p p", "U[1 2 3] R[] N[] A[1 2 3] v3 cu1 cr0"},
        ScriptCase{"two_undos", "p p p u u", "U[1] R[3 2] N[] A[1 2 3] v3 cu1 cr1"},
        ScriptCase{"undo_then_redo", "p p u r", "U[1 2] R[] N[] A[1 2] v2 cu1 cr0"},
        ScriptCase{"new_step_discards_redo", "p p p u u u p", "U[4] R[] N[] A[1 2 3 4] v1 cu1 cr0"},
        ScriptCase{"not_undoable", "n p", "U[2] R[] N[1] A[1 2] v1 cu1 cr0"},
        ScriptCase{"suspended_undo_keeps_redo", "p u s+ p s-", "U[] R[1] N[2] A[1 2] v1 cu0 cr1"},
        ScriptCase{"deleted_newest_blocks_undo", "p p x", "U[1 2] R[] N[] A[1 2] v2 cu0 cr0"},
        ScriptCase{"deleted_older_step", "p x p", "U[1 2] R[] N[] A[1 2] v2 cu1 cr0"},
        ScriptCase{"compose", "b p p p e0", "U[1h 2h 3h 4] R[] N[] A[1h 2h 3h 4] v1 cu1 cr0"},
        ScriptCase{"compose_undo", "b p p p e0 u", "U[] R[3h 2h 1h 4] N[] A[1h 2h 3h 4] v1 cu0 cr1"},
        ScriptCase{"compose_undo_redo", "b p p p e0 u r", "U[1h 2h 3h 4] R[] N[] A[1h 2h 3h 4] v1 cu1 cr0"},
        ScriptCase{"compose_member_not_undoable", "b p n p e1",
                   "U[1h 3h 4] R[] N[2h] A[1h 2h 3h 4] v1 cu1 cr0"},
        ScriptCase{"compose_member_not_undoable_undo", "b p n p e1 u",
                   "U[] R[3h 2h 1h 4] N[] A[1h 2h 3h 4] v1 cu0 cr1"},
        ScriptCase{"compose_member_not_undoable_undo_redo", "b p n p e1 u r",
                   "U[1h 2h 3h 4] R[] N[] A[1h 2h 3h 4] v1 cu1 cr0"},
        ScriptCase{"compose_after_plain_steps", "p b p p e0 u", "U[1] R[3h 2h 4] N[] A[1 2h 3h 4] v2 cu1 cr1"},
        ScriptCase{"discarded_composed_redo", "b p p e0 u p", "U[4] R[] N[] A[1h 2h 3 4] v1 cu1 cr0"},
        ScriptCase{"end_without_begin", "p e0", "U[1] R[] N[] A[1] v1 cu1 cr0"},
        ScriptCase{"count_beyond_the_list", "b p p e2 u", "U[] R[2h 1h 3] N[] A[1h 2h 3] v1 cu0 cr1"},
        ScriptCase{"head_filed_directly", "p p p h3", "U[1h 2h 3h 4] R[] N[] A[1h 2h 3h 4] v1 cu1 cr0"},
        ScriptCase{"head_filed_directly_member_elsewhere", "p n p h3",
                   "U[1h 3h 4] R[] N[2] A[1h 2 3h 4] v1 cu1 cr0"},
        ScriptCase{"head_stops_at_hidden", "b p e0 h2", "U[1h 2h 3] R[] N[] A[1h 2h 3] v1 cu1 cr0"},
        ScriptCase{"delay_group_open", "d+ p p", "U[] R[] N[] A[] v0 cu0 cr0"},
        ScriptCase{"delay_group_committed", "d+ p p d-", "U[1 2] R[] N[] A[1 2] v2 cu1 cr0"},
        ScriptCase{"delay_group_renumbered", "p d+ p p dR", "U[1 4 5] R[] N[] A[1 4 5] v3 cu1 cr0"},
        ScriptCase{"delay_group_not_undoable_entry", "d+ n d-", "U[1] R[] N[] A[1] v1 cu1 cr0"},
        ScriptCase{"delay_inside_compose", "b d+ p p d- e0", "U[1h 2h 3] R[] N[] A[1h 2h 3] v1 cu1 cr0"}),
    orv::test::CaseName());

TEST_F(ActionManagerTest, ComposedUndoAndRedoSetTheMembersAsSubFragments)
{
    run("b p p p e0");
    ActionFragment* head = manager->popUndo(0);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->getRealActionCount(), 3);
    EXPECT_EQ(numbers(head->subActionFragments), "3h 2h 1h");
    ASSERT_EQ(manager->popRedo(0), head);
    EXPECT_EQ(numbers(head->subActionFragments), "1h 2h 3h");
}

TEST_F(ActionManagerTest, TakeLastComposedGathersMembersWithoutRedo)
{
    run("p b p p e0");
    ActionFragment* head = manager->takeLastComposed(0);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->number, 4);
    EXPECT_EQ(numbers(head->subActionFragments), "3h 2h");
    EXPECT_EQ(dump(), "U[1] R[] N[] A[1 2h 3h 4] v1 cu1 cr0");
}

TEST_F(ActionManagerTest, TakeLastComposedStopsAtAMissingNumber)
{
    run("p p h3"); // head 3 counts three members, only two exist
    ActionFragment* head = manager->takeLastComposed(0);
    EXPECT_EQ(numbers(head->subActionFragments), "2h 1h");
    EXPECT_EQ(dump(), "U[] R[] N[] A[1h 2h 3] v0 cu0 cr0");
    EXPECT_EQ(manager->takeLastComposed(0), nullptr);
}

TEST_F(ActionManagerTest, EndComposeCountsOnlyStepsThatReachedUndo)
{
    manager->beginCompose(0);
    push();
    pushNotUndoable();
    push();
    ActionFragment* head = manager->endCompose(0, 1, PotFillAction, 1, true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->getRealActionCount(), 3); // two on undo plus the extra one
    EXPECT_FALSE(manager->hideNewFragments);
    EXPECT_FALSE(manager->skipHidePredecessors);
}

TEST_F(ActionManagerTest, DelayGroupsHoldFragmentsOfEveryKey)
{
    manager->ensureCanvasKey(1);
    manager->setDelayGroupOpen(true);
    ActionFragment* a = push(0);
    ActionFragment* b = push(1);
    EXPECT_TRUE(a->isDelayAction);
    EXPECT_TRUE(b->isDelayAction);
    DelayGroup* group = manager->topDelayGroup();
    ASSERT_EQ(group->size(), 2u);
    manager->setDelayGroupOpen(false);
    EXPECT_EQ(manager->topDelayGroup(), nullptr);
    EXPECT_EQ(manager->getLastActionNumber(), 0);
    manager->commitDelayGroup(group, false);
    EXPECT_FALSE(a->isDelayAction);
    EXPECT_EQ(numbers(manager->listsOf(0)->undo), "1");
    EXPECT_EQ(numbers(manager->listsOf(1)->undo), "2");
    EXPECT_EQ(manager->getLastActionNumber(), 2);
}

TEST_F(ActionManagerTest, APushForAKeyWithoutListsIsFiledNowhere)
{
    ActionFragment* lost = push(5);
    EXPECT_EQ(manager->listsOf(5), nullptr);
    EXPECT_EQ(lost->number, 1);
    EXPECT_EQ(manager->popUndo(5), nullptr);
    EXPECT_FALSE(manager->canUndo(5));
    push(0);
    EXPECT_EQ(dump(), "U[2] R[] N[] A[2] v1 cu1 cr0");
}

TEST_F(ActionManagerTest, NoticesFollowEveryListChange)
{
    int notices = 0;
    int replayMarks = 0;
    manager->onUndoRedoChanged = [&notices] { ++notices; };
    manager->takeReplayMarker = [&replayMarks] { ++replayMarks; };
    run("p p u r n");
    EXPECT_EQ(notices, 4); // two undoable pushes, one undo, one redo
    EXPECT_EQ(replayMarks, 3);
    EXPECT_TRUE(manager->modified);
}

TEST_F(ActionManagerTest, LastActionNumberOverAllKeys)
{
    manager->ensureCanvasKey(1);
    EXPECT_EQ(manager->getLastActionNumber(), 0);
    push(1);
    push(1);
    push(0);
    EXPECT_EQ(manager->getLastActionNumber(), 3);
}

TEST_F(ActionManagerTest, ANewStepDeletesTheDiscardedRedoFilesOnTheIOThread)
{
    run("p p p");
    drainIo(); // the session's first number emptied the folder
    for (const char* name : {"1.dat", "2.dat", "2.0.dat", "3.dat", "3.0.dat"})
        writeDataFile(name);
    run("u u");
    auto gate = blockIo();
    push();
    EXPECT_TRUE(dataFileExists("3.dat")); // not inline
    EXPECT_EQ(manager->unSavedActionCount->load(), 1);
    gate->set_value();
    drainIo();
    EXPECT_EQ(manager->unSavedActionCount->load(), 0);
    EXPECT_TRUE(dataFileExists("1.dat"));
    for (const char* name : {"2.dat", "2.0.dat", "3.dat", "3.0.dat"})
        EXPECT_FALSE(dataFileExists(name)) << name;
}

TEST_F(ActionManagerTest, ComposedMembersLoseTheirFilesWithTheirHead)
{
    run("b p p e0");
    drainIo();
    for (const char* name : {"1.dat", "2.dat", "2.0.dat"})
        writeDataFile(name);
    run("u p");
    drainIo();
    for (const char* name : {"1.dat", "2.dat", "2.0.dat"})
        EXPECT_FALSE(dataFileExists(name)) << name;
}

TEST_F(ActionManagerTest, ClearAllDeletesUndoAndRedoFilesButNotTheRecords)
{
    run("p n p u");
    drainIo();
    for (const char* name : {"1.dat", "2.dat", "3.dat"})
        writeDataFile(name);
    manager->clearAllWithFiles();
    drainIo();
    EXPECT_FALSE(dataFileExists("1.dat"));
    EXPECT_FALSE(dataFileExists("3.dat"));
    EXPECT_TRUE(dataFileExists("2.dat")); // not-undoable lists lose no files
    EXPECT_EQ(dump(), "U[] R[] N[] A[1 2 3] v0 cu0 cr0");
    manager->reset();
    EXPECT_EQ(dump(), "U[] R[] N[] A[] v0 cu0 cr0");
}

TEST_F(ActionManagerTest, StoppedAutoSaveKeepsTheFiles)
{
    run("p u");
    drainIo();
    writeDataFile("1.dat");
    saver->stop();
    push();
    drainIo();
    EXPECT_TRUE(dataFileExists("1.dat"));
    EXPECT_EQ(dump(), "U[2] R[] N[] A[1 2] v1 cu1 cr0");
}

TEST_F(ActionManagerTest, ResetLeavesPendingIOJobsCounted)
{
    run("p u");
    drainIo();
    auto gate = blockIo();
    push(); // posts the deletion of step 1's files
    EXPECT_EQ(manager->unSavedActionCount->load(), 1);
    manager->reset();
    EXPECT_EQ(manager->unSavedActionCount->load(), 1);
    gate->set_value();
    drainIo();
    EXPECT_EQ(manager->unSavedActionCount->load(), 0);
}

TEST_F(ActionManagerTest, TheFirstNumberOfASessionEmptiesTheDraftFolder)
{
    // Files left by an earlier session whose numbering restarts.
    writeDataFile("1.dat", "stale");
    writeDataFile("7.0.dat", "stale");
    ActionFragment* first = push();
    ASSERT_EQ(first->number, 1);
    ASSERT_TRUE(saver->saveData_writeAsync(first, dataPath("1.dat"), "fresh"));
    drainIo();
    EXPECT_FALSE(dataFileExists("7.0.dat"));
    EXPECT_EQ(saver->getPaintData(dataPath("1.dat")).bytes, "fresh");
    QFile file(dataPath("1.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "fresh");
}

TEST_F(ActionManagerTest, ARestoredNumberingKeepsTheFolder)
{
    writeDataFile("7.dat", "kept");
    manager->actionNumber = 7; // as a reopened history sets it
    EXPECT_EQ(push()->number, 8);
    drainIo();
    EXPECT_TRUE(dataFileExists("7.dat"));
}

TEST_F(ActionManagerTest, LiveFragmentsAreFreedWithTheirContext)
{
    run("p p n");
    EXPECT_EQ(context->liveActionFragments.size(), 3u);
    ActionFragment::deleteAllOfContext(context);
    EXPECT_TRUE(context->liveActionFragments.empty());
    manager->reset(); // the lists held the freed pointers
    ActionFragment::setOwnerSource(nullptr);
    ActionFragment orphan(nullptr, 1, nullptr);
    EXPECT_EQ(orphan.owner, nullptr);
    EXPECT_TRUE(context->liveActionFragments.empty());
}

// The liquefy and brushed-filter stacks behave alike.
struct ToolStack {
    const char* name;
    ActionFragment* (*add)(ActionManager&);
    ActionFragment* (ActionManager::*popUndo)();
    ActionFragment* (ActionManager::*popRedo)();
    bool (ActionManager::*canUndo)() const;
    void (ActionManager::*clear)();
    std::vector<ActionFragment*> ActionManager::*undo;
    std::vector<ActionFragment*> ActionManager::*redo;
    std::function<void()> ActionManager::*changed;
};

class ActionManagerToolStack : public ActionManagerTest, public ::testing::WithParamInterface<ToolStack> {};

TEST_P(ActionManagerToolStack, UndoRedoAndClear)
{
    const ToolStack& s = GetParam();
    ActionManager& m = *manager;
    int changes = 0;
    m.*s.changed = [&changes] { ++changes; };
    s.add(m);
    s.add(m);
    drainIo();
    writeDataFile("1.dat");
    writeDataFile("2.dat");
    writeDataFile("2.0.dat");
    EXPECT_TRUE((m.*s.canUndo)());
    ASSERT_EQ((m.*s.popUndo)()->number, 2);
    EXPECT_EQ(numbers(m.*s.undo), "1");
    EXPECT_EQ(numbers(m.*s.redo), "2");
    EXPECT_EQ((m.*s.popRedo)()->number, 2);
    EXPECT_EQ((m.*s.popRedo)(), nullptr);
    (m.*s.popUndo)();
    s.add(m); // discards 2 and its files
    drainIo();
    EXPECT_FALSE(dataFileExists("2.dat"));
    EXPECT_FALSE(dataFileExists("2.0.dat"));
    EXPECT_EQ(numbers(m.*s.undo), "1 3");
    EXPECT_TRUE((m.*s.redo).empty());
    (m.*s.undo).back()->hasDelete = true;
    EXPECT_FALSE((m.*s.canUndo)());
    EXPECT_EQ(changes, 6); // three adds and the three pops that moved a step
    (m.*s.clear)();
    drainIo();
    EXPECT_FALSE(dataFileExists("1.dat"));
    EXPECT_TRUE((m.*s.undo).empty());
    EXPECT_EQ(dump(), "U[] R[] N[] A[] v0 cu0 cr0"); // the key lists never saw them
    EXPECT_FALSE(m.modified);
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, ActionManagerToolStack,
    ::testing::Values(
        ToolStack{"liquefy", [](ActionManager& m) { return m.addLiquefyAction(LiquefyReset(), nullptr); },
                  &ActionManager::popLiquefyUndo, &ActionManager::popLiquefyRedo, &ActionManager::canLiquefyUndo,
                  &ActionManager::clearLiquefy, &ActionManager::liquefyUndo, &ActionManager::liquefyRedo,
                  &ActionManager::onLiquefyChanged},
        ToolStack{"filter_draw", [](ActionManager& m) { return m.addFilterDrawAction(DrawLine(), nullptr); },
                  &ActionManager::popFilterDrawUndo, &ActionManager::popFilterDrawRedo,
                  &ActionManager::canFilterDrawUndo, &ActionManager::clearFilterDraw, &ActionManager::filterDrawUndo,
                  &ActionManager::filterDrawRedo, &ActionManager::onFilterDrawChanged}),
    orv::test::CaseName());

TEST_F(ActionManagerTest, LiquefyRecordsKeepTheirFilesOnClear)
{
    auto* record = new ActionFragment(nullptr, manager->nextActionNumber(), nullptr);
    manager->pushLiquefyFragment(record, false);
    drainIo();
    writeDataFile("1.dat");
    EXPECT_EQ(numbers(manager->liquefyRecords), "1");
    EXPECT_TRUE(manager->liquefyUndo.empty());
    manager->clearLiquefy();
    drainIo();
    EXPECT_TRUE(manager->liquefyRecords.empty());
    EXPECT_TRUE(dataFileExists("1.dat"));
}

} // namespace
