#include "DraftEntity.h"
#include "DraftPackage.h"
#include "EnginePaths.h"
#include "PaintContext.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "gl_fixture.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <future>
#include <memory>

namespace {

// A paint context needs a current GL context, so the export's wait for
// the open draft's IO thread is tested here.
class DraftPackageOpenDraftTest : public orv::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(m_root.isValid());
        orv::paths::setWorkRootPath(m_root.path());
        orv::paths::createWorkFolders();
        m_services = draftLoadServices();
    }
    void TearDown() override { draftLoadServices() = m_services; }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    DraftLoadServices m_services;
    QTemporaryDir m_root{orv::test::workDir() + QStringLiteral("/pkg-open-XXXXXX")};
};

TEST_F(DraftPackageOpenDraftTest, ExportWaitsForTheWritesQueuedForTheOpenDraft)
{
    NewDraftParams params;
    params.title = QStringLiteral("open");
    params.width = 64;
    params.height = 64;
    std::unique_ptr<DraftEntity> draft(DraftEntity::createNew(params));
    ASSERT_TRUE(draft);
    writeFile(draft->getPath() + QStringLiteral("/paint.dat"), QByteArrayLiteral("p"));
    PaintContext context;
    draft->paintContext = &context;

    // The queued write may only go ahead once the export has asked whether
    // the context is the current view's, that is, right before it waits.
    const QByteArray late(5000, 'L');
    const QString latePath = draft->getPath() + QStringLiteral("/layers/late");
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    context.ioThread->post([opened, latePath, late] {
        opened.wait();
        writeFile(latePath, late);
    });
    bool asked = false;
    draftLoadServices().isCurrentPaintContext = [&](const PaintContext* c) {
        if (c == &context && !asked) {
            asked = true;
            gate.set_value();
        }
        return c == &context;
    };
    const QString package = m_root.filePath(QStringLiteral("open.orv"));
    ASSERT_TRUE(orv::package::exportDraft({draft.get()}, package, false));
    const QString unpacked = m_root.filePath(QStringLiteral("unpacked"));
    ASSERT_TRUE(FileHelper::unzipFile(package, unpacked));
    EXPECT_TRUE(FileHelper::readAll(unpacked + QLatin1Char('/') + draft->getId()).contains(late));

    // An IO thread that drops the wait fails the export.
    context.ioThread->stopAcceptNewAndClear();
    const QString dropped = m_root.filePath(QStringLiteral("dropped.orv"));
    EXPECT_FALSE(orv::package::exportDraft({draft.get()}, dropped, false));
    EXPECT_FALSE(QFileInfo::exists(dropped));
    draft->paintContext = nullptr;
}

} // namespace
