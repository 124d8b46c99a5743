// Two processes filling one cache folder at once end with one good copy.
#include "webview_test_support.h"

#include "RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

using namespace orv::webview;
using namespace orv::webview::test;

namespace {

const char kChildSource[] = "ORV_WEBVIEW_CHILD_SOURCE";
const char kChildCache[] = "ORV_WEBVIEW_CHILD_CACHE";

// Runs only in the processes the test below starts.
TEST(RuntimeExtractionChild, InitializesFromTheParentsSandbox)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kChildSource));
    qputenv("XDG_CACHE_HOME", qgetenv(kChildCache));
    RuntimeSource source;
    source.root = qEnvironmentVariable(kChildSource);
    WebRuntimeBinder binder(source);
    ASSERT_TRUE(binder.initialize()) << binder.lastError();
}

TEST(RuntimeExtractionProcesses, TwoProcessesAtOnceLeaveOneGoodCopy)
{
    RuntimeSandbox sandbox;
    const QByteArray runtime = sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_FULL));
    // A large second file keeps both processes busy in the folder together.
    QByteArray large(32 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < large.size(); i += 4096)
        large[i] = char(i / 4096);
    ASSERT_TRUE(writeFile(sandbox.sourceRoot() + "/large.bin", large));
    sandbox.writeManifest(manifestJson({{runtimeFileName(), sha256Hex(runtime)}, {"large.bin", sha256Hex(large)}}));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildSource, sandbox.sourceRoot());
    env.insert(kChildCache, sandbox.cacheHome());
    QProcess children[2];
    for (QProcess& child : children) {
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=RuntimeExtractionChild.*"});
    }
    for (QProcess& child : children) {
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    }

    EXPECT_EQ(readFile(sandbox.cacheFolder() + "/" + runtimeFileName()), runtime);
    EXPECT_EQ(readFile(sandbox.cacheFolder() + "/large.bin"), large);
    QStringList expected{runtimeFileName(), "large.bin"};
    expected.sort();
    QStringList left = QDir(sandbox.cacheFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, expected);
}

} // namespace
