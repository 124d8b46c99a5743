// Whole sessions as the main program drives them: the view comes from the
// engine's factory in a real window, and the host creates a draft, opens it,
// edits, saves, closes and reopens it through the view interface alone. The
// tests read the view's state only to compare it.
#include "view_session_fixture.h"

namespace {

QString describe(const TreeState& state)
{
    QStringList out;
    for (const ItemState& s : state)
        out << QStringLiteral("%1 in %2: record %3, pixels %4, mask %5")
                   .arg(s.id, s.parentId)
                   .arg(qHash(s.record))
                   .arg(qHash(s.pixels))
                   .arg(qHash(s.maskPixels));
    return out.join('\n');
}

TEST_F(ViewSessionTest, AWholeSessionSurvivesSaveCloseAndReopenWithItsUndoHistory)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("session"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->calls().join('\n').toStdString();

    // The tree: base, a group with a mask holding a layer and the layer
    // clipped to it, a hidden layer and a locked one; blend modes and
    // opacities on the way.
    QList<IOrvLayerOrGroup*> tree = items();
    ASSERT_EQ(tree.size(), 1);
    IOrvLayerOrGroup* base = tree[0];
    paint->createLayer();
    paint->createLayer();
    ASSERT_TRUE(settleJobs());
    tree = items();
    ASSERT_EQ(tree.size(), 3);
    IOrvLayerOrGroup* clipBase = tree[1];
    IOrvLayerOrGroup* clipped = tree[2];
    activate(clipBase);
    stroke(10, 60, 20);
    activate(clipped);
    stroke(20, 80, 24);
    paint->setLayerClipMask(clipped);
    paint->moveItemsToNewGroup({clipBase, clipped});
    ASSERT_TRUE(settleJobs());
    IOrvLayerOrGroup* group = clipped->getParent();
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->isGroup());
    paint->addLayerMask(group);
    paint->setLayerBlendMode(clipBase, Layer_BlendMode(2), false, true);
    paint->setLayerAlpha(clipped, 0.6f, true);
    paint->createLayer();
    ASSERT_TRUE(settleJobs());
    IOrvLayerOrGroup* hidden = activeItem();
    ASSERT_NE(hidden, nullptr);
    stroke(5, 50, 40);
    paint->setLayerVisible(hidden, false);
    paint->createLayer();
    ASSERT_TRUE(settleJobs());
    IOrvLayerOrGroup* locked = activeItem();
    stroke(30, 90, 50);
    paint->setLayerLock(locked, true);
    paint->setLayerAlpha(base, 0.8f, true);
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(clipped->getClipMask() != 0);
    ASSERT_TRUE(group->getHasMask());
    ASSERT_FALSE(hidden->isVisible());
    ASSERT_TRUE(locked->isLock());

    // The last strokes, on several layers, each with the tree before it.
    std::vector<TreeState> before;
    for (auto [item, y] : {std::pair{base, 10.0f}, std::pair{clipBase, 30.0f}, std::pair{base, 56.0f}}) {
        activate(item);
        before.push_back(treeState());
        stroke(4, 92, y);
    }
    ASSERT_TRUE(settleJobs());
    const TreeState saved = treeState();
    const QByteArray savedComposite = composite();
    ASSERT_FALSE(savedComposite.isEmpty());

    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_EQ(open(draft), 0) << callback->calls().join('\n').toStdString();
    ASSERT_TRUE(settleJobs());
    const TreeState reopened = treeState();
    EXPECT_TRUE(reopened == saved) << "saved:\n" << describe(saved).toStdString() << "\nreopened:\n"
                                   << describe(reopened).toStdString();
    EXPECT_EQ(composite(), savedComposite);

    // Undo steps back through the last strokes, redo comes forward again.
    // A step counts once a frame was rendered after it: the view refuses
    // the next one before that.
    auto step = [this](bool undo, const TreeState& expected) {
        // The view refuses a step while an edit's record is still being saved.
        if (!QTest::qWaitFor([&] { return view->context->actionManager->unSavedActionCount->load() == 0; }, 10000))
            return false;
        const int64_t previous = view->mLastUndoRedoNano.load();
        undo ? paint->undo() : paint->redo();
        return QTest::qWaitFor([&] {
            const int64_t at = view->mLastUndoRedoNano.load();
            return at != previous && view->lastRenderNs >= at && treeState() == expected;
        }, kWaitMs);
    };
    for (int i = int(before.size()) - 1; i >= 0; --i)
        EXPECT_TRUE(step(true, before[size_t(i)])) << "undo of stroke " << i;
    for (size_t i = 1; i < before.size(); ++i)
        EXPECT_TRUE(step(false, before[i])) << "redo to stroke " << i;
    EXPECT_TRUE(step(false, saved)) << "redo of the last stroke";
    EXPECT_EQ(composite(), savedComposite);
    ASSERT_TRUE(closeAndDrop());
}

// The draft outlives the view that had it open: once the view is gone the
// draft no longer names the view's paint context, and exporting it as a
// package (the home, the market and the cloud desk do) works.
TEST_F(ViewSessionTest, AClosedViewLetsGoOfItsDraftWhichStillExports)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("let go"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->calls().join('\n').toStdString();
    stroke(10, 60, 20);
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(save());
    ASSERT_NE(draft->paintContext, nullptr);
    ASSERT_TRUE(closeAndDrop());
    EXPECT_EQ(draft->paintContext, nullptr);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    EXPECT_TRUE(orv::package::exportDraft({draft}, out.filePath(QStringLiteral("let-go.orv")), false));
}

TEST_F(ViewSessionTest, ACanvasResizeIsSavedAndReopenedAtTheNewSize)
{
    constexpr int kNewW = 64;
    constexpr int kNewH = 48;
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("resize"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0);
    stroke(4, 90, 20);

    // The canvas-size slots of the tool mode are not built yet: the tool is
    // chosen through the interface, and the frame is applied as the end of
    // that mode applies it.
    paint->setCurrentToolId(TOOL_ID_Change_Canvas);
    ASSERT_TRUE(settleJobs());
    bool applied = false;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] {
        view->resizeRect[0] = 0;
        view->resizeRect[1] = 0;
        view->resizeRect[2] = float(kNewW);
        view->resizeRect[3] = float(kNewH);
        applied = view->applyChangeCanvas();
    }));
    ASSERT_TRUE(applied);
    paint->setCurrentToolId(TOOL_ID_Brush);
    ASSERT_TRUE(settleJobs());
    ASSERT_EQ(view->canvasWidth, kNewW);
    ASSERT_EQ(view->canvasHeight, kNewH);
    const TreeState resized = treeState();
    const QByteArray resizedComposite = composite();
    ASSERT_FALSE(resized.empty());
    EXPECT_EQ(resized.front().pixels.size(), kNewW * kNewH * 4);

    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_EQ(open(draft), 0);
    EXPECT_EQ(draft->getCanvasWidth(), kNewW);
    EXPECT_EQ(draft->getCanvasHeight(), kNewH);
    EXPECT_EQ(view->canvasWidth, kNewW);
    EXPECT_EQ(view->canvasHeight, kNewH);
    ASSERT_TRUE(settleJobs());
    EXPECT_TRUE(treeState() == resized);
    EXPECT_EQ(composite(), resizedComposite);
    ASSERT_TRUE(closeAndDrop());
}

TEST_F(ViewSessionTest, AClonedDraftOpensWithThePixelsOfTheSavedOriginal)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("original"));
    ASSERT_EQ(open(draft), 0);
    stroke(4, 90, 20);
    stroke(10, 60, 44);
    ASSERT_TRUE(settleJobs());
    const TreeState original = treeState();
    const QByteArray originalComposite = composite();
    paint->cloneDraft(QStringLiteral("the copy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback->calls().contains("showInfo:保存完毕"); }, kWaitMs))
        << callback->calls().join('\n').toStdString();
    EXPECT_TRUE(callback->calls().contains("showWaiting:正在另存草稿!"));
    ASSERT_TRUE(closeAndDrop());

    DraftEntity* copy = nullptr;
    for (OrvDraft* d : DraftManager::getInstance()->getRootFolder()->subDrafts()) {
        if (d->getName() == QStringLiteral("the copy"))
            copy = dynamic_cast<DraftEntity*>(d);
    }
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getId(), draft->getId());
    startView();
    ASSERT_EQ(open(copy), 0);
    ASSERT_TRUE(settleJobs());
    const TreeState cloned = treeState();
    ASSERT_EQ(cloned.size(), original.size());
    for (size_t i = 0; i < cloned.size(); ++i) {
        EXPECT_EQ(cloned[i].pixels, original[i].pixels) << "item " << i;
        EXPECT_EQ(cloned[i].maskPixels, original[i].maskPixels) << "item " << i;
    }
    EXPECT_EQ(composite(), originalComposite);
    ASSERT_TRUE(closeAndDrop());
}

// A shape still open when the draft is saved under another name goes into
// the copy, as it would on leaving the shape tool.
TEST_F(ViewSessionTest, ACloneTakesTheShapeLeftOpen)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("open shape"));
    ASSERT_EQ(open(draft), 0);
    ASSERT_TRUE(settleJobs());
    const TreeState blank = treeState();
    ASSERT_FALSE(blank.empty());
    paint->setCurrentToolId(TOOL_ID_Shape);
    paint->setShapeParams(ShapeType(Line), -1);
    ASSERT_TRUE(settleJobs());
    auto send = [&](int action, float x, float y) {
        paint->handleAllocatedEvent(orv::test::penEventAt(view, action, x, y, 0.6f));
    };
    send(ORV_ACTION_PRESS, 10, 20);
    for (int i = 1; i <= 8; ++i)
        send(ORV_ACTION_MOVE, 10 + 7.5f * float(i), 20 + 3.0f * float(i));
    send(ORV_ACTION_RELEASE, 70, 44);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool open = false;
        orv::test::runOnRenderThread(view, [&] {
            open = view->getRenderAssist(0)->mode == RenderAssist::ModeShapeEditing
                && view->shapeModuleState()->isShapeOpen();
        });
        return open;
    }, kWaitMs));

    paint->cloneDraft(QStringLiteral("the shape's copy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback->calls().contains("showInfo:保存完毕"); }, kWaitMs))
        << callback->calls().join('\n').toStdString();
    ASSERT_TRUE(closeAndDrop());

    DraftEntity* copy = nullptr;
    for (OrvDraft* d : DraftManager::getInstance()->getRootFolder()->subDrafts()) {
        if (d->getName() == QStringLiteral("the shape's copy"))
            copy = dynamic_cast<DraftEntity*>(d);
    }
    ASSERT_NE(copy, nullptr);
    startView();
    ASSERT_EQ(open(copy), 0);
    ASSERT_TRUE(settleJobs());
    const TreeState cloned = treeState();
    ASSERT_EQ(cloned.size(), blank.size());
    EXPECT_NE(cloned.front().pixels, blank.front().pixels) << "the line is missing from the copy";
    ASSERT_TRUE(closeAndDrop());
}

// A draft whose records cannot be read tells the host that its layer files
// are left to rescue it from; with none left, or after another failure,
// there is nothing to restore.
TEST_F(ViewSessionTest, AFailedOpeningSaysWhetherTheDraftCanBeRescued)
{
    struct Case {
        const char* name;
        bool garbleRecords;
        bool removeLayers;
        int code;
    };
    const Case cases[] = {
        {"records unreadable, layers kept", true, false, 3},
        {"records unreadable, no layer left", true, true, 5},
        {"no memory for the canvas", false, false, 5},
    };
    const auto savedReserve = OrvGLView::reserveMemory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startView();
        DraftEntity* draft = newDraft(QString::fromLatin1(c.name));
        ASSERT_EQ(open(draft), 0);
        stroke(4, 90, 20);
        ASSERT_TRUE(save());
        ASSERT_TRUE(closeAndDrop());
        const QString layers = draft->getFilePath(QStringLiteral("layers"));
        ASSERT_FALSE(QDir(layers).entryList(QDir::Files).isEmpty());
        if (c.garbleRecords) {
            for (const char* name : {"paint.dat", "paint_as.dat"}) {
                QFile file(draft->getFilePath(QString::fromLatin1(name)));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("\xff\xff\xff\xff not a record");
            }
        } else {
            OrvGLView::reserveMemory = [](int64_t, int) { return false; };
        }
        if (c.removeLayers)
            ASSERT_TRUE(QDir(layers).removeRecursively());
        startView();
        const int code = open(draft);
        OrvGLView::reserveMemory = savedReserve;
        EXPECT_EQ(code, c.code) << callback->callsOf("onInitDraft").join('\n').toStdString();
    }
}

// Which ending each tool state gets, and whether the brush is chosen after.
TEST_F(ViewSessionTest, EndSpecialStateEndsEachStateItsOwnWay)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("states"));
    ASSERT_EQ(open(draft), 0);
    struct Case {
        int mode;
        bool installed;
        const char* ending; // the seam expected to run, empty for none
        bool brushAfter;
    };
    const Case cases[] = {
        {RenderAssist::ModeLayerSelection, true, "", true}, // left by the view itself
        {RenderAssist::ModeLiquefy, true, "liquefy", true},
        {RenderAssist::ModeShapeEditing, true, "shapeEdit", true},
        {RenderAssist::ModeLayerFilter, true, "", true},
        {RenderAssist::ModeGradientEditing, true, "gradientFill", false},
        {RenderAssist::ModeNormal, true, "", false}, // no transform open: nothing to end
        {RenderAssist::ModeLiquefy, false, "", false}, // no liquefy tool to end it: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.installed);
        QStringList ran;
        int toolAfter = -1;
        ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] {
            view->resetToolId(TOOL_ID_Eraser);
            OrvPaintView::SpecialStateEnds& ends = view->specialStateEnds;
            ends = {};
            if (c.installed) {
                auto note = [&ran](const char* name) {
                    return [&ran, name](int key) {
                        EXPECT_EQ(key, 0);
                        ran << QLatin1String(name);
                    };
                };
                ends.liquefy = note("liquefy");
                ends.shapeEdit = note("shapeEdit");
                ends.gradientFill = note("gradientFill");
            }
            view->getRenderAssist(0)->mode = c.mode;
            view->endSpecialState();
            toolAfter = view->currentToolId;
            if (c.mode == RenderAssist::ModeLayerSelection)
                EXPECT_EQ(view->getRenderAssist(0)->mode, RenderAssist::ModeNormal);
            view->getRenderAssist(0)->mode = RenderAssist::ModeNormal;
            ends = {};
        }));
        EXPECT_EQ(ran, *c.ending ? QStringList{QLatin1String(c.ending)} : QStringList{});
        EXPECT_EQ(toolAfter, c.brushAfter ? int(TOOL_ID_Brush) : int(TOOL_ID_Eraser));
    }
    ASSERT_TRUE(closeAndDrop());
}

// --- The slots' edge cases ---

TEST_F(ViewSessionTest, ASecondOpenDraftIsRefusedAndChangesNothing)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("twice"));
    DraftEntity* other = newDraft(QStringLiteral("other"));
    ASSERT_TRUE(draft && other);
    ASSERT_TRUE(paint->openDraft(draft));
    EXPECT_FALSE(paint->openDraft(other)); // while the first is loading
    ASSERT_TRUE(waitForCall("onInitDraft"));
    ASSERT_EQ(callback->callsOf("onInitDraft").constFirst(), QStringLiteral("onInitDraft:0 "));
    const TreeState opened = treeState();

    EXPECT_FALSE(paint->openDraft(other)); // once it is open
    EXPECT_FALSE(paint->openDraft(draft));
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(callback->callsOf("onInitDraft").size(), 1);
    EXPECT_EQ(view->context->draft, draft);
    EXPECT_TRUE(treeState() == opened);
    EXPECT_EQ(other->paintContext, nullptr);
    // What the opening installs is in place.
    int checked = 0;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] {
        for (const orv::seams::Seam& seam : orv::seams::kSeams) {
            if (seam.installer == orv::seams::kPaintViewOpenDraft) {
                EXPECT_TRUE(orv::seams::isInstalled(*view, seam.name)) << std::string(seam.name);
                ++checked;
            }
        }
    }));
    EXPECT_GT(checked, 0);
}

TEST_F(ViewSessionTest, TwoSavesInQuickSuccessionRunOneSave)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("save twice"));
    ASSERT_EQ(open(draft), 0);
    stroke(4, 90, 20);
    const std::function<void()> release = holdIoThread();
    paint->save();
    paint->save();
    EXPECT_TRUE(view->mSaving.load());
    release();
    ASSERT_TRUE(waitForCall("onDraftSaveOver"));
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(callback->callsOf("onDraftSaveOver"), QStringList({"onDraftSaveOver:true "}));
    EXPECT_EQ(callback->calls().count("showWaiting:正在保存"), 1);
    EXPECT_TRUE(callback->calls().contains("showInfo:保存完毕"));
    EXPECT_FALSE(view->mSaving.load());
}

TEST_F(ViewSessionTest, CloseDuringASaveIsRefusedAndTheViewStaysUsable)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("close during save"));
    ASSERT_EQ(open(draft), 0);
    stroke(4, 90, 20);
    const std::function<void()> release = holdIoThread();
    paint->save();
    paint->close();
    ASSERT_TRUE(waitForCall("onCloseOver"));
    EXPECT_EQ(callback->callsOf("onCloseOver"), QStringList({"onCloseOver:false 当前状态不可以关闭草稿"}));
    EXPECT_FALSE(view->closing.load());
    release();
    ASSERT_TRUE(waitForCall("onDraftSaveOver"));
    EXPECT_EQ(callback->callsOf("onDraftSaveOver"), QStringList({"onDraftSaveOver:true "}));
    stroke(4, 90, 40); // still usable
    EXPECT_TRUE(closeAndDrop());
}

TEST_F(ViewSessionTest, CloseBeforeOpeningFinishedCancelsAndRecyclesTheNewDraft)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("cancelled"));
    ASSERT_NE(draft, nullptr);
    const std::function<void()> release = holdIoThread();
    const int64_t before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(paint->openDraft(draft));
    paint->close();
    EXPECT_FALSE(view->closing.load());
    release();
    ASSERT_TRUE(waitForCall("onInitDraft"));
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(callback->callsOf("onInitDraft"), QStringList({"onInitDraft:2 "}));
    EXPECT_TRUE(callback->callsOf("onCloseOver").isEmpty());
    const int64_t recycled = draft->getRecycleTime();
    EXPECT_GE(recycled, before - kExpiredAgeMs);
    EXPECT_LE(recycled, QDateTime::currentMSecsSinceEpoch() - kExpiredAgeMs);
    EXPECT_EQ(draft->getParentFolder(), DraftManager::getInstance()->getRecyclebinRoot());
}

// A new draft closed with no action recorded since it opened is recycled;
// one with a stroke is kept.
TEST_F(ViewSessionTest, ClosingANewDraftRecyclesItOnlyWhenUntouched)
{
    for (bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "touched" : "untouched");
        startView();
        DraftEntity* draft = newDraft(QStringLiteral("new"));
        ASSERT_EQ(open(draft), 0);
        if (touched) {
            stroke(4, 90, 20);
            ASSERT_TRUE(save());
        }
        const QString undoDir = orv::undo::getDraftUndoRedoDirPath(draft);
        ASSERT_TRUE(closeAndDrop());
        if (touched) {
            EXPECT_EQ(draft->getRecycleTime(), 0);
            EXPECT_TRUE(QFileInfo(draft->getPath()).isDir());
        } else {
            EXPECT_LE(draft->getRecycleTime(), QDateTime::currentMSecsSinceEpoch() - kExpiredAgeMs);
            EXPECT_FALSE(QFileInfo::exists(undoDir)) << undoDir.toStdString();
        }
        EXPECT_FALSE(draft->isNewDraft);
    }
}

QMap<QString, QByteArray> folderFiles(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out.insert(QDir(folder).relativeFilePath(path), f.readAll());
    }
    return out;
}

TEST_F(ViewSessionTest, DiscardPutsTheRestorePointBackAtClose)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("discard"));
    ASSERT_EQ(open(draft), 0);
    stroke(4, 90, 20);
    ASSERT_TRUE(save());
    ASSERT_TRUE(settleIo());
    const QMap<QString, QByteArray> atSave = folderFiles(draft->getPath());
    ASSERT_FALSE(atSave.isEmpty());

    // What a later auto-save would have written into the folder.
    stroke(4, 90, 40);
    QFile later(draft->getFilePath(QStringLiteral("layers/later")));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.write("later");
    later.close();
    QFile info(draft->getFilePath(QStringLiteral("info")));
    ASSERT_TRUE(info.open(QIODevice::Append));
    info.write("x");
    info.close();

    paint->discard();
    EXPECT_TRUE(view->mDiscardOnClose.load());
    ASSERT_TRUE(closeAndDrop());
    const QMap<QString, QByteArray> restored = folderFiles(draft->getPath());
    auto names = [](const QMap<QString, QByteArray>& files) {
        return QStringList(files.keys()).join(' ').toStdString();
    };
    EXPECT_EQ(names(restored), names(atSave));
    for (auto it = atSave.cbegin(); it != atSave.cend(); ++it)
        EXPECT_TRUE(restored.value(it.key()) == it.value()) << it.key().toStdString();
}

TEST_F(ViewSessionTest, ANewDraftFromAPsdFileNeedsSavingBeforeAnyEdit)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("psd"));
    ASSERT_EQ(open(draft), 0);
    ASSERT_TRUE(draft->isNewDraft);
    // The PSD import itself is not what is tested here: only the source.
    draft->createFromPsdPath = root->path() + QStringLiteral("/picture.psd");
    EXPECT_EQ(paint->needSave(), 1);
    draft->createFromPsdPath.clear();
    stroke(4, 90, 20);
    EXPECT_GE(paint->needSave(), 1);
    EXPECT_TRUE(closeAndDrop());
}

TEST_F(ViewSessionTest, RepeatedScrollCallsKeepOneWaitingJob)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("scroll"));
    ASSERT_EQ(open(draft), 0);
    ASSERT_TRUE(settleJobs());

    // The render thread is held inside a job, so nothing runs meanwhile; no
    // events are served until it is let go.
    auto gate = std::make_shared<QSemaphore>(0);
    auto started = std::make_shared<std::atomic<bool>>(false);
    view->queueEvent([gate, started] {
        *started = true;
        gate->acquire();
    }, QStringLiteral("hold"), false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!started->load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(started->load());
    const int waiting = view->jobCount();
    paint->setScrollValue(0.2f, 0.3f);
    paint->setScrollValue(0.8f, 0.9f);
    paint->setScrollValue(0.5f, 0.5f);
    const int after = view->jobCount();
    gate->release();
    EXPECT_EQ(after, waiting + 1);
    ASSERT_TRUE(settleJobs());
    EXPECT_EQ(view->jobCount(), 0);
    ASSERT_TRUE(closeAndDrop());
}

// Once a draft is open the screen gives the view the draft's own colour
// space. Nothing changed by that: no auto-save pass comes of it however long
// the draft stays open, and going back leaves its records as they were. A
// colour space that does change is an edit the pass writes.
TEST_F(ViewSessionTest, AnOpeningAndGoingBackWriteNothingUnlessSomethingChanged)
{
    startView();
    DraftEntity* made = newDraft(QStringLiteral("older"));
    ASSERT_EQ(open(made), 0);
    stroke(4, 90, 20);
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());
    const QString id = made->getId();
    const QString paintAs = made->getFilePath(QStringLiteral("paint_as.dat"));
    const QByteArray saved = FileHelper::readAll(paintAs);
    const QDateTime savedAt = QFileInfo(paintAs).lastModified();
    ASSERT_FALSE(saved.isEmpty());

    // The program started again.
    DraftManager::getInstance()->forgetTree();
    DraftManager::getInstance()->getRootFolder();
    auto* older = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->getDraftById(id));
    ASSERT_NE(older, nullptr);
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "another colour space" : "its own colour space");
        startView();
        ASSERT_EQ(open(older), 0);
        const QString own = older->getColorSpace();
        ASSERT_FALSE(own.isEmpty());
        paint->setColorSpace(change ? QStringLiteral("Display P3") : own);
        ASSERT_TRUE(settleJobs());
        if (!change)
            EXPECT_EQ(paint->needSave(), 0);
        // An auto-save pass two minutes after the opening.
        bool recordsPass = false;
        ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] {
            const int64_t later = QDateTime::currentMSecsSinceEpoch() + 120000;
            view->saveClockMs = [later] { return later; };
            view->autoSaveDraftImpl();
            recordsPass = view->lastProtoSaveAt.load() == later;
            view->saveClockMs = {};
        }));
        ASSERT_TRUE(settleIo());
        EXPECT_EQ(recordsPass, change);
        ASSERT_TRUE(closeAndDrop());
        if (change) {
            EXPECT_NE(FileHelper::readAll(paintAs), saved);
        } else {
            EXPECT_EQ(FileHelper::readAll(paintAs), saved);
            EXPECT_EQ(QFileInfo(paintAs).lastModified(), savedAt);
        }
    }
}


} // namespace
