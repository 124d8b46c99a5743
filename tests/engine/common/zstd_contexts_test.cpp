// The zstd contexts at the end of a process: a child (this binary again,
// running ZstdContextsChild.Run) packs and reads layer files on the layer
// file pools' threads and on its own, and exits while the pools' threads
// still live. By the last step of its exit every context is freed, so a
// sanitizer build's leak check, which runs then, finds none of them.
#include "DraftIOHelpder.h"
#include "LayerFilePool.h"
#include "LayerFilePrefetch.h"

#include "layer_file_test_util.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr char kChildDir[] = "ORV_ZSTD_CONTEXTS_CHILD_DIR";

void reportContextsAtExit()
{
    std::fprintf(stderr, "[zstd contexts] at the last exit step: %d\n", DraftIOHelpder::liveZstdContexts());
}

TEST(ZstdContextsChild, Run)
{
    const QString dir = qEnvironmentVariable(kChildDir);
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the child of ZstdContexts";
    // Registered before anything of the engine's, so it runs after all of it.
    std::atexit(reportContextsAtExit);

    // A section of several frames packs them on the layer file pool.
    const int w = 1024, h = 2048;
    orv::test::Picture picture(w, h, 4);
    orv::test::fillNoise(picture, 0, 0, w, h, 7);
    int code = 0;
    const int64_t bound = DraftIOHelpder::packBound(DraftIOHelpder::kCurrentVersion, picture.size(), &code, h);
    ASSERT_EQ(code, 0);
    std::vector<char> packed(static_cast<size_t>(bound));
    int64_t packedSize = 0;
    ASSERT_EQ(DraftIOHelpder::packSection(DraftIOHelpder::kCurrentVersion,
                                          reinterpret_cast<const char*>(picture.bytes.data()), picture.size(), h,
                                          packed.data(), bound, &packedSize, runOnLayerFilePool),
              0);

    // Files read ahead are unpacked on the reading pool.
    std::vector<QString> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(QDir(dir).filePath(QStringLiteral("layer%1").arg(i)));
        DraftIOHelpder io;
        ASSERT_TRUE(io.openForWrite(paths.back(), DraftIOHelpder::kCurrentVersion, 64, 32, true, false, false));
        ASSERT_EQ(io.writeNextSection(reinterpret_cast<const char*>(picture.bytes.data()), 64 * 32 * 4, 0, 0, 64, 32),
                  0);
        io.finishWrite();
    }
    LayerFilePrefetch prefetch(paths, 3, nullptr);
    for (const QString& path : paths) {
        std::unique_ptr<DecodedLayerFile> file = prefetch.take(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->sections.size(), size_t(1));
    }
    std::fprintf(stderr, "[zstd contexts] after the work: %d\n", DraftIOHelpder::liveZstdContexts());
}

TEST(ZstdContexts, AreAllFreedBeforeTheProcessEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildDir), dir.path());
    child.setProcessEnvironment(env);
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=ZstdContextsChild.Run")});
    child.start();
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("LeakSanitizer"))) << errors.toStdString();

    const auto contexts = [&](const char* when) {
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("\\[zstd contexts\\] %1: (\\d+)").arg(QLatin1String(when)))
                  .match(errors);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    // The work took contexts on several threads ...
    EXPECT_GE(contexts("after the work"), 2) << errors.toStdString();
    // ... and none is left when the leak check would look.
    EXPECT_EQ(contexts("at the last exit step"), 0) << errors.toStdString();
}

} // namespace
