// The view as the program builds it: the host's canvas item constructs it on
// the render thread and nothing else installs its undo machinery. The tests
// stand in only for what is not built yet: the draft opener (canvas, layer,
// undo folder) and the brush library.
#include "ActionFragment.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "BrushModel.pb.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "UndoDataFiles.h"
#include "ViewSeams.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "fake_services.h"
#include "quick_fixture.h"
#include "stroke_test_brush.h"
#include "test_env.h"
#include "view_fixture.h"
#include "view_test_support.h"

#include <QLoggingCategory>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using orv::test::runOnRenderThread;

class StateCallback : public orv::test::RecordingCallback {
public:
    void onUndoRedoStateChanged(bool canUndo, bool canRedo) override
    {
        QMutexLocker lock(&m_mutex);
        m_last = {canUndo, canRedo};
        m_told = true;
    }
    bool lastIs(bool canUndo, bool canRedo)
    {
        QMutexLocker lock(&m_mutex);
        return m_told && m_last == std::make_pair(canUndo, canRedo);
    }

private:
    QMutex m_mutex;
    std::pair<bool, bool> m_last{false, false};
    bool m_told = false;
};

// Raised when the view's teardown traces its wait for the IO thread.
std::atomic<bool> s_drainTraced{false};
QtMessageHandler s_previousHandler = nullptr;
void watchTeardownTrace(QtMsgType type, const QMessageLogContext& where, const QString& text)
{
    if (text.contains(QLatin1String("[DrawCloseTrace] io.drain.begin")))
        s_drainTraced = true;
    if (s_previousHandler)
        s_previousHandler(type, where, text);
}

// --- The view's function members, read from its class declarations ---

// The code of a header without its comments and the contents of its string
// and character literals, which could hold braces or slashes.
QString seamScanCode(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c == '/' && next == '/') {
            while (i < text.size() && text.at(i) != '\n')
                ++i;
            out += '\n';
        } else if (c == '/' && next == '*') {
            i += 2;
            while (i + 1 < text.size() && !(text.at(i) == '*' && text.at(i + 1) == '/'))
                ++i;
            ++i;
            out += ' ';
        } else if (c == '"' || c == '\'') {
            out += c;
            for (++i; i < text.size() && text.at(i) != c; ++i) {
                if (text.at(i) == '\\')
                    ++i;
            }
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// The index just past the '>' that closes the '<' at open; -1 when none.
int seamScanTemplateEnd(const QString& code, int open)
{
    int depth = 0;
    for (int i = open; i < code.size(); ++i) {
        if (code.at(i) == '<')
            ++depth;
        else if (code.at(i) == '>' && --depth == 0)
            return i + 1;
    }
    return -1;
}

// The hooks that the declaration of the class or structure scopeName holds:
// its std::function data members, the std::function references its static
// accessors hand out ("name()"), and with pointers its plain pointer data
// members. Each is named by its path inside the declaration: "member", or
// through the structures that hold it, each by the member that keeps it
// ("instance.member", "accessor().member"), or by its name when nothing in
// the declaration keeps it ("Struct::member").
QStringList declaredFunctionMembers(const QString& headerPath, const QString& scopeName, bool pointers = false)
{
    QFile file(headerPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString code = seamScanCode(QString::fromUtf8(file.readAll()));
    const QRegularExpression scopeStart(
        QStringLiteral("\\b(?:class|struct)\\s+%1\\b[^;{()]*\\{").arg(scopeName));
    const QRegularExpressionMatch start = scopeStart.match(code);
    if (!start.hasMatch())
        return {};
    // Every scope inside the declaration: a named structure or class, or
    // anything else (a function body, an initialiser). A structure closed
    // with "} name;" is kept inline as name.
    struct Scope {
        QString name;
    };
    struct Found {
        QStringList structures; // outermost first
        QString member;
    };
    QList<Scope> scopes;
    QList<Found> found;
    QMap<QString, QString> inlineInstances;
    const QRegularExpression namedScope(QStringLiteral("\\b(?:struct|class)\\s+(\\w+)\\b[^;{}()]*$"));
    const QRegularExpression inlineInstance(QStringLiteral("^\\s*(\\w+)\\s*;"));
    const QRegularExpression memberName(QStringLiteral("^\\s*(\\w+)\\s*[;={]"));
    const QRegularExpression accessorName(QStringLiteral("^\\s*&\\s*(\\w+)\\s*\\(\\s*\\)\\s*;"));
    const QRegularExpression pointerMember(
        QStringLiteral("^\\s*(?:(?:public|protected|private)\\s*:)?\\s*(?:const\\s+)?[\\w:]+\\s*\\*\\s*(\\w+)"
                       "\\s*(?:=\\s*nullptr\\s*|\\{\\s*(?:nullptr)?\\s*\\}\\s*)?$"));
    const QString function = QStringLiteral("std::function<");
    const auto inStructures = [&] {
        return std::all_of(scopes.begin(), scopes.end(), [](const Scope& s) { return !s.name.isEmpty(); });
    };
    const auto structurePath = [&] {
        QStringList path;
        for (const Scope& s : scopes)
            path << s.name;
        return path;
    };
    int statement = start.capturedEnd();
    int i = start.capturedEnd();
    for (; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == '{') {
            const QRegularExpressionMatch named = namedScope.match(code.mid(statement, i - statement));
            scopes.append({named.hasMatch() ? named.captured(1) : QString()});
            statement = i + 1;
        } else if (c == '}') {
            if (scopes.isEmpty())
                break; // the declaration ends
            const Scope closed = scopes.takeLast();
            if (!closed.name.isEmpty()) {
                const QRegularExpressionMatch inlined = inlineInstance.match(code.mid(i + 1, 200));
                if (inlined.hasMatch())
                    inlineInstances.insert(closed.name, inlined.captured(1));
            }
            statement = i + 1;
        } else if (c == ';') {
            if (pointers && scopes.isEmpty()) {
                const QRegularExpressionMatch pointer = pointerMember.match(code.mid(statement, i - statement));
                if (pointer.hasMatch())
                    found.append({{}, pointer.captured(1)});
            }
            statement = i + 1;
        } else if (code.mid(i, function.size()) == function) {
            // A data member or a static accessor's reference: not a template
            // argument, a parameter or a function's return value.
            int before = i - 1;
            while (before >= 0 && code.at(before).isSpace())
                --before;
            const QChar previous = before >= 0 ? code.at(before) : QChar();
            const int end = seamScanTemplateEnd(code, i + function.size() - 1);
            if (end < 0)
                break;
            const bool declared = previous != '<' && previous != ',' && previous != '(' && inStructures();
            const QRegularExpressionMatch name = memberName.match(code.mid(end, 200));
            const QRegularExpressionMatch accessor = accessorName.match(code.mid(end, 200));
            if (declared && name.hasMatch())
                found.append({structurePath(), name.captured(1)});
            else if (declared && accessor.hasMatch())
                found.append({structurePath(), accessor.captured(1) + QStringLiteral("()")});
            i = end - 1;
        }
    }
    // Structures kept by name elsewhere in the declaration: "Struct name;",
    // or a static accessor "static Struct& name();".
    const QString body = code.mid(start.capturedEnd(), i - start.capturedEnd());
    const auto keeperOf = [&](const QString& structure) {
        if (inlineInstances.contains(structure))
            return inlineInstances.value(structure);
        const QRegularExpression kept(
            QStringLiteral("\\b%1\\s*&?\\s+(\\w+)\\s*(\\(\\s*\\))?\\s*[;={]").arg(structure));
        const QRegularExpressionMatch keeper = kept.match(body);
        return keeper.hasMatch() ? keeper.captured(1) + keeper.captured(2).remove(QLatin1Char(' ')) : QString();
    };
    QStringList out;
    for (const Found& f : found) {
        QString path;
        for (const QString& structure : f.structures) {
            const QString keeper = keeperOf(structure);
            path += keeper.isEmpty() ? structure + QStringLiteral("::") : keeper + QLatin1Char('.');
        }
        out << path + f.member;
    }
    return out;
}

// Every hook declared in the view's classes, in the structures through which
// other subsystems reach the view and the engine, and in the canvas item is a
// seam in the seam list or named as none; so a hook is checked once it is
// declared.
TEST(ViewSeamList, EveryFunctionMemberOfTheViewIsASeamOrNamedAsNone)
{
    struct Declaration {
        const char* header;
        const char* scope;
        const char* prefix; // how the seam lists name the declaration's members
        bool pointers;      // its plain pointer members are hooks too
        int atLeast;        // hooks the reader must find
    };
    const Declaration declarations[] = {
        {"engine/paint/view/OrvGLView.h", "OrvGLView", "OrvGLView::", false, 40},
        {"engine/paint/view/OrvPaintView.h", "OrvPaintView", "OrvPaintView::", false, 8},
        {"engine/layer/LayerManager.h", "LayerManager", "LayerManager::", false, 3},
        {"engine/manager/ActionManager.h", "ActionManager", "ActionManager::", false, 4},
        {"engine/EngineServices.h", "EngineServices", "engineServices().", false, 11},
        {"engine/paint/nodes/OrvBrushPreview.h", "BrushPreviewLinks", "OrvBrushPreview::links().", false, 3},
        {"engine/PaintContext.h", "PaintContext", "PaintContext::", true, 12},
        {"src/paint/OrvPaintView.h", "OrvPaintView", "orv::app::OrvPaintView::", false, 10},
    };
    std::set<std::string> declared;
    for (const Declaration& d : declarations) {
        const QString path = orv::test::sourceDir() + QLatin1Char('/') + QLatin1String(d.header);
        const QStringList members = declaredFunctionMembers(path, QLatin1String(d.scope), d.pointers);
        // The reader found the declaration and its hooks.
        ASSERT_GE(members.size(), d.atLeast) << d.header << ": " << members.join(' ').toStdString();
        for (const QString& member : members) {
            const std::string name = std::string(d.prefix) + member.toStdString();
            declared.insert(name);
            int namedBy = 0;
            for (const orv::seams::Seam& seam : orv::seams::kSeams)
                namedBy += orv::seams::namesMember(seam.name, name) ? 1 : 0;
            for (const orv::seams::NotSeam& none : orv::seams::kNotSeams)
                namedBy += none.name == name ? 1 : 0;
            EXPECT_EQ(namedBy, 1) << name << " is a hook the seam lists must name once";
        }
    }
    // What is named as no hook is declared.
    for (const orv::seams::NotSeam& none : orv::seams::kNotSeams)
        EXPECT_EQ(declared.count(std::string(none.name)), 1u) << std::string(none.name);
    // The reader finds the members of kept structures, inline, by name or by
    // accessor, of structures, of nested structures, static accessors and
    // the context's pointers.
    for (const char* name :
         {"OrvGLView::pickColorHost.showSnapshot", "OrvGLView::resizeLinks.dp2px",
          "OrvPaintView::specialStateEnds.shapeEdit", "LayerManager::activeChangedCallback",
          "engineServices().colorSpaceManager", "OrvBrushPreview::links().nowMs", "PaintContext::animDataManager",
          "orv::app::OrvPaintView::laterHooks().animTrackManager",
          "orv::app::OrvPaintView::currentReferImagesItem()"})
        EXPECT_EQ(declared.count(name), 1u) << name;
}

class ProductionViewTest : public orv::test::QuickTest {
protected:
    static constexpr int kW = 96;
    static constexpr int kH = 64;
    static constexpr int kWaitMs = 10000;

    void SetUp() override
    {
        // The brush library is not built yet: strokes draw with a round brush.
        PaintEngine::getInstance()->brushByKey.clear();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        brush = orv::test::roundBrush(8);
        brush.set_color(int32_t(0xFF00FF00u));
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;

        QuickTest::SetUp();
        window()->resize(192, 128);
        host = std::make_unique<orv::test::ViewHostItem>(&callback);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(showAndWaitForFrame());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, kWaitMs));
        view = host->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, kWaitMs));

        orv::paths::setWorkRoot(orv::test::workDir() + "/production-view");
        FileHelper::deletePath(orv::paths::undoCacheDir());
    }
    void TearDown() override
    {
        host.reset();
        QuickTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    // Render thread: what the draft opener will do for a new draft. With a
    // draft id the view's auto-save manager gets that draft's undo folder.
    void openCanvas(const QString& draftId)
    {
        PaintContext* c = view->context;
        if (!draftId.isEmpty()) {
            undoDir = orv::undo::getOrCreateDraftUndoRedoDirPath(draftId);
            ASSERT_FALSE(undoDir.isEmpty());
            ASSERT_NE(c->autoSaveManager, nullptr);
            c->autoSaveManager->setUndoDataDir(undoDir);
        }
        ASSERT_TRUE(view->setCanvasTargetsSize(kW, kH));
        NewLayerParams p;
        p.key = 0;
        item = c->layerManager->createLayer(p);
        ASSERT_NE(item, nullptr);
        item->layer->getCanvas(false)->fillColor(0xFF804020u);
        item->layer->getCanvas(false)->setContentRect(OrvRect(0, 0, float(kW), float(kH)), true);
        orv::test::readyDraftForBrush(view, item, kW, kH);
    }

    // Render thread: one pen stroke across the canvas.
    void penStroke() { orv::test::penStrokeOn(view, 10, 80, 30, 8); }

    QByteArray layerPixels()
    {
        QByteArray bytes(kW * kH * 4, 0);
        EXPECT_TRUE(runOnRenderThread(view, [&] {
            item->layer->getCanvas(false)->getTextureData(bytes.data(), bytes.size(), 0, 0, kW, kH);
        }));
        return bytes;
    }

    std::vector<ActionFragment*> undoList()
    {
        std::vector<ActionFragment*> list;
        runOnRenderThread(view, [&] {
            ActionManager* m = view->context->actionManager;
            if (const KeyActionLists* lists = m ? m->listsOf(0) : nullptr)
                list = lists->undo;
        });
        return list;
    }

    bool ioIdle()
    {
        ActionManager* m = view->context->actionManager;
        return m && m->unSavedActionCount->load() == 0;
    }

    Brush brush;
    FakeBrushWraper pen;
    orv::test::PaintingBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    StateCallback callback; // outlives the window and so the view
    std::unique_ptr<orv::test::ViewHostItem> host;
    orv::test::TestView* view = nullptr;
    LayerOrGroupItem* item = nullptr;
    QString undoDir;
    std::unique_ptr<DraftEntity> openedDraft; // outlives the view, which refers to it
};

TEST_F(ProductionViewTest, ConstructionCreatesTheUndoMachinery)
{
    bool made = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        PaintContext* c = view->context;
        made = c->actionManager && c->autoSaveManager && c->actionManager->paintContext == c
            && bool(c->actionManager->onUndoRedoChanged) && !c->autoSaveManager->isStopped();
    }));
    EXPECT_TRUE(made);
}

TEST_F(ProductionViewTest, EverySeamWhoseOwnerExistsIsInstalled)
{
    // A new blank draft through the draft opener, which installs its hooks.
    NewDraftParams params;
    params.width = kW;
    params.height = kH;
    openedDraft.reset(DraftEntity::createNew(params));
    ASSERT_NE(openedDraft, nullptr);
    view->context->draft = openedDraft.get();
    openedDraft->paintContext = view->context;
    auto opened = std::make_shared<std::atomic<bool>>(false);
    OrvGLView* v = view;
    view->context->ioThread->post([v, opened] {
        v->initDraft_called_by_iothread();
        *opened = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->load(); }, 60000));
    ASSERT_TRUE(view->draftLoaded) << view->context->errorMessage.toStdString();
    bool checked = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        for (const orv::seams::Seam& seam : orv::seams::kSeams) {
            const std::string name(seam.name);
            EXPECT_EQ(seam.wired, !seam.installer.empty()) << name;
            EXPECT_FALSE(seam.owner.empty()) << name;
            // The test view stands in for OrvPaintView, whose own hooks the
            // engine interface's screen test checks on the real view; the
            // library's and the program's hooks are checked where they load.
            const bool elsewhere = seam.installer == orv::seams::kLibraryLoad
                || seam.installer.substr(0, 14) == "OrvPaintView::" || seam.name.substr(0, 10) == "orv::app::";
            if (seam.wired && !elsewhere) {
                EXPECT_TRUE(orv::seams::isInstalled(*view, seam.name)) << name << " is wired but empty";
            }
        }
        checked = true;
    }));
    EXPECT_TRUE(checked);
}

TEST_F(ProductionViewTest, TheSeamListNamesEveryHookOfTheView)
{
    std::set<std::string> listed;
    for (const orv::seams::Seam& seam : orv::seams::kSeams)
        listed.insert(std::string(seam.name));
    for (const char* name :
         {"OrvGLView::onionLayerUnits", "OrvGLView::installLegacyFrameModel", "OrvGLView::draftReplayState",
          "OrvGLView::onWigglyDrawCleared", "OrvBrushPreview::links().lastSetBrush",
          "OrvBrushPreview::links().managerStrokeBrush", "OrvGLView::gifFramesProvider",
          "FileHelper::setRecordPathResolver", "engineServices().extractImageColors", "OrvGLView::paintInterface",
          "OrvGLView::toolBrushLookup", "OrvGLView::maxLayerCount", "OrvGLView::draftKind",
          "OrvGLView::frameEditInProgress", "OrvGLView::quietFrameEdit", "OrvGLView::onModified",
          "ActionManager::takeReplayMarker", "ActionManager::onUndoRedoChanged", "ActionFragment::setOwnerSource"})
        EXPECT_EQ(listed.count(name), 1u) << name;
}

TEST_F(ProductionViewTest, AStrokeIsRecordedAndUndone)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] { openCanvas(QStringLiteral("production")); }));
    ASSERT_NE(item, nullptr);
    const QByteArray before = layerPixels();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(); }));
    const QByteArray after = layerPixels();
    ASSERT_NE(after, before);

    const std::vector<ActionFragment*> steps = undoList();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps.front()->owner, view->context);
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.lastIs(true, false); }, kWaitMs));
    // The pre-edit pixels reach their file on the IO thread.
    const QString preEdit = QDir(undoDir).filePath(steps.front()->getDataFileName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ioIdle() && QFileInfo(preEdit).isFile(); }, kWaitMs));

    bool undone = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] { undone = view->undo(0, false, false, false, false); }));
    EXPECT_TRUE(undone);
    EXPECT_TRUE(QTest::qWaitFor([&] { return layerPixels() == before; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.lastIs(false, true); }, kWaitMs));
    EXPECT_TRUE(undoList().empty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return ioIdle(); }, kWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->redo(0, false, false, false, false); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return layerPixels() == after; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.lastIs(true, false); }, kWaitMs));
}

TEST_F(ProductionViewTest, TeardownStopsSavingAndWaitsForIoBeforeFreeingSteps)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] { openCanvas(QStringLiteral("teardown")); }));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(); }));
    const std::vector<ActionFragment*> steps = undoList();
    ASSERT_EQ(steps.size(), 1u);
    ActionFragment* step = steps.front();
    PaintContext* context = view->context;

    // An IO job held until the teardown has stopped the auto-save manager;
    // the teardown must wait for it before it frees the steps.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    // Shared with the job, which may outlive a failed test.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto stepAlive = std::make_shared<std::atomic<bool>>(false);
    context->ioThread->post([ran, stepAlive, opened, context, step] {
        opened.wait();
        std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
        *stepAlive = context->liveActionFragments.count(step) == 1;
        *ran = true;
    });
    // The render thread is blocked in the teardown while the test thread
    // may be held in a scene-graph sync: open the gate from a third thread
    // once the teardown traces its wait for the IO thread. The saver lives
    // until the held job has run. The deadline only ends a failing run.
    const AutoSaveManager* saver = context->autoSaveManager;
    s_drainTraced = false;
    const QtMessageHandler previous = qInstallMessageHandler(&watchTeardownTrace);
    s_previousHandler = previous;
    // The teardown trace is off unless asked for.
    QLoggingCategory::setFilterRules(QStringLiteral("orv.trace.close.info=true"));
    std::atomic<bool> stopSeen{false};
    std::atomic<bool> drainSeen{false};
    std::thread opener([saver, gate, &stopSeen, &drainSeen] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!s_drainTraced.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        drainSeen = s_drainTraced.load();
        stopSeen = drainSeen && saver->isStopped();
        gate->set_value();
    });
    view = nullptr;
    host.reset();
    const bool torn = QTest::qWaitFor([&] { return ran->load(); }, 30000);
    opener.join();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    ASSERT_TRUE(torn);
    EXPECT_TRUE(drainSeen);
    EXPECT_TRUE(stopSeen);
    EXPECT_TRUE(stepAlive->load());
}

TEST_F(ProductionViewTest, BeforeADraftFolderIsNamedNoUndoFileIsWritten)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] { openCanvas(QString()); }));
    ASSERT_NE(item, nullptr);
    const QString stray = QDir::current().filePath(QStringLiteral("1.dat"));
    ASSERT_FALSE(QFileInfo::exists(stray));
    int32_t recorded = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        penStroke();
        const ActionManager* m = view->context->actionManager;
        recorded = m ? m->actionNumber.load() : 0;
    }));
    EXPECT_EQ(recorded, 1); // the step was numbered, so its pixels were offered
    ASSERT_TRUE(QTest::qWaitFor([&] { return ioIdle(); }, kWaitMs));
    // A relative name would have landed in the working directory.
    EXPECT_FALSE(QFileInfo::exists(stray));
}

} // namespace
