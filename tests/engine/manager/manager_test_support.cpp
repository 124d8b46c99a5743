#include "manager_test_support.h"

#include "ActionKind.h"
#include "EnginePaths.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "test_env.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv::test {
namespace {
PaintContext* g_current = nullptr;
PaintContext* currentContext()
{
    return g_current;
}
} // namespace

void UndoHarness::SetUp()
{
    GLTest::SetUp();
    context = h.context.get();
    g_current = context;
    ActionFragment::setOwnerSource(&currentContext);
    orv::paths::setWorkRoot(workDir() + "/undo-manager");
    FileHelper::deletePath(orv::paths::undoCacheDir());
    undoDir = orv::undo::getOrCreateDraftUndoRedoDirPath("draft");
    manager = std::make_unique<ActionManager>(context);
    saver = std::make_unique<AutoSaveManager>(context->ioThread, manager.get(), undoDir);
    context->actionManager = manager.get();
    context->autoSaveManager = saver.get();
    manager->ensureCanvasKey(0);
}

void UndoHarness::TearDown()
{
    drainIo();
    ActionFragment::deleteAllOfContext(context);
    ActionFragment::setOwnerSource(nullptr);
    g_current = nullptr;
    context->autoSaveManager = nullptr;
    context->actionManager = nullptr;
    saver.reset();
    manager.reset();
}

void UndoHarness::drainIo()
{
    // The test thread is the render thread, which runOnIOThreadAndWait refuses.
    std::promise<void> done;
    context->ioThread->post([&done] { done.set_value(); });
    done.get_future().wait();
}

std::shared_ptr<std::promise<void>> UndoHarness::blockIo()
{
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    context->ioThread->post([opened] { opened.wait(); });
    return gate;
}

QString UndoHarness::dataPath(const QString& name) const
{
    return QDir(undoDir).filePath(name);
}

void UndoHarness::writeDataFile(const QString& name, const QByteArray& bytes)
{
    QFile f(dataPath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

bool UndoHarness::dataFileExists(const QString& name) const
{
    return QFileInfo(dataPath(name)).isFile();
}

QString numbers(const std::vector<ActionFragment*>& list)
{
    QStringList parts;
    for (const ActionFragment* f : list)
        parts << QString::number(f->number) + (f->hidden ? "h" : "");
    return parts.join(' ');
}

Unpacked unpack(const google::protobuf::Any& packed)
{
    Unpacked out;
    google::protobuf::Any inner = packed;
    if (packed.Is<PaintMsg>()) {
        out.wrapped = packed.UnpackTo(&out.envelope);
        inner = out.envelope.msg();
    }
    out.type = std::string(orv::action::fullNameOfTypeUrl(inner.type_url()));
    const google::protobuf::Descriptor* d = orv::action::descriptorOfPacked(inner);
    if (d) {
        std::unique_ptr<google::protobuf::Message> m(
            google::protobuf::MessageFactory::generated_factory()->GetPrototype(d)->New());
        if (m->ParseFromString(inner.value()))
            out.text = m->ShortDebugString();
    }
    return out;
}

QString rectText(const OrvRect& r)
{
    if (r.isEmpty())
        return "none";
    return QString("%1 %2 %3 %4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

} // namespace orv::test
