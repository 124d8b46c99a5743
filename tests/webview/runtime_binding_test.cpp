// Loading, binding and starting the runtime: once only, on the GUI thread,
// with the entry points every web view relies on.
#include "webview_test_support.h"

#include "LivicoreApi.h"
#include "RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <thread>

using namespace orv::webview;
using namespace orv::webview::test;

namespace {

QStringList missingEntryPoints(const LivicoreApi& api)
{
    QStringList missing;
#define ORV_COLLECT_MISSING(name) if (!api.name) missing << QStringLiteral(#name);
    ORV_LIVICORE_API_NAMES(ORV_COLLECT_MISSING)
    ORV_LIVICORE_QSV_NAMES(ORV_COLLECT_MISSING)
#undef ORV_COLLECT_MISSING
    return missing;
}

TEST(RuntimeBinding, InitializeExtractsLoadsAndStartsTheRuntimeOnce)
{
    RuntimeSandbox sandbox;
    const QByteArray runtime = sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_FULL));

    WebRuntimeBinder binder(sandbox.source());
    ASSERT_TRUE(binder.initialize()) << binder.lastError();
    EXPECT_TRUE(binder.isInitialized());
    ASSERT_NE(binder.lastError(), nullptr);
    EXPECT_STREQ(binder.lastError(), "");

    // The folder is named by the manifest's own bytes.
    EXPECT_EQ(readFile(sandbox.cacheHome() + "/OrvWebView/" + sha256Hex(sandbox.manifest()) + "/" + runtimeFileName()),
              runtime);
    EXPECT_EQ(fakeRuntimeCalls(binder), "qsv_start_runtime\n");
    EXPECT_EQ(missingEntryPoints(binder.api()), QStringList());
}

TEST(RuntimeBinding, SecondCallReturnsAtOnceWithoutDiskOrRuntime)
{
    RuntimeSandbox sandbox;
    sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_FULL));
    WebRuntimeBinder binder(sandbox.source());
    ASSERT_TRUE(binder.initialize()) << binder.lastError();

    ASSERT_TRUE(QDir(sandbox.cacheHome() + "/OrvWebView").removeRecursively());
    QFile::remove(sandbox.sourceRoot() + "/manifest.json");
    EXPECT_TRUE(binder.initialize());
    EXPECT_STREQ(binder.lastError(), "");
    EXPECT_FALSE(QDir(sandbox.cacheHome() + "/OrvWebView").exists());
    EXPECT_EQ(fakeRuntimeCalls(binder), "qsv_start_runtime\n");
}

struct MissingExportCase {
    const char* name;
    const char* runtime; // inside the build tree
    const char* missing;
};

void PrintTo(const MissingExportCase& c, std::ostream* os) { *os << c.name; }

class MissingExportTest : public ::testing::TestWithParam<MissingExportCase> {};

TEST_P(MissingExportTest, RuntimeIsLoadedButRefusedAndNeverStarted)
{
    RuntimeSandbox sandbox;
    sandbox.useRuntime(orv::test::builtFile(GetParam().runtime));
    WebRuntimeBinder binder(sandbox.source());
    EXPECT_FALSE(binder.initialize());
    EXPECT_STREQ(binder.lastError(), "The bundled VedaDizi runtime is missing required API exports");
    EXPECT_FALSE(binder.isInitialized());
    EXPECT_NE(binder.runtimeModule(), nullptr);
    EXPECT_EQ(missingEntryPoints(binder.api()), QStringList{GetParam().missing});
    EXPECT_EQ(fakeRuntimeCalls(binder), "");

    // A retry finds the same module and fails the same way.
    EXPECT_FALSE(binder.initialize());
    EXPECT_STREQ(binder.lastError(), "The bundled VedaDizi runtime is missing required API exports");
}

INSTANTIATE_TEST_SUITE_P(Runtimes, MissingExportTest,
                         ::testing::Values(MissingExportCase{"run_js", ORV_FAKE_RUNTIME_NO_RUNJS, "mbRunJs"},
                                           MissingExportCase{"start", ORV_FAKE_RUNTIME_NO_START,
                                                             "qsv_start_runtime"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RuntimeBinding, RuntimeWithoutAnOptionalExportStartsWithThatEntryNull)
{
    RuntimeSandbox sandbox;
    sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_NO_GOBACK));
    WebRuntimeBinder binder(sandbox.source());
    ASSERT_TRUE(binder.initialize()) << binder.lastError();
    EXPECT_EQ(missingEntryPoints(binder.api()), QStringList{"mbGoBack"});
    EXPECT_EQ(fakeRuntimeCalls(binder), "qsv_start_runtime\n");
}

TEST(RuntimeBinding, OffTheGuiThreadFailsWithoutTouchingAnythingAndTheGuiThreadStillSucceeds)
{
    RuntimeSandbox sandbox;
    sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_FULL));
    WebRuntimeBinder binder(sandbox.source());

    bool result = true;
    std::thread worker([&] { result = binder.initialize(); });
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_STREQ(binder.lastError(),
                 "rovuziv_initialize must run on the GUI thread after QGuiApplication construction");
    EXPECT_FALSE(QDir(sandbox.cacheHome() + "/OrvWebView").exists());
    EXPECT_EQ(binder.runtimeModule(), nullptr);

    EXPECT_TRUE(binder.initialize()) << binder.lastError();
    EXPECT_STREQ(binder.lastError(), "");
}

TEST(RuntimeBinding, LoadFailureNamesThePath)
{
    RuntimeSandbox sandbox;
    // Bytes that pass the digest check but are no shared object.
    const QByteArray junk("not a shared object");
    ASSERT_TRUE(writeFile(sandbox.sourceRoot() + "/" + runtimeFileName(), junk));
    sandbox.writeManifest(manifestJson({{runtimeFileName(), sha256Hex(junk)}}));

    WebRuntimeBinder binder(sandbox.source());
    EXPECT_FALSE(binder.initialize());
    const QString path = QDir::toNativeSeparators(sandbox.cacheFolder() + "/" + runtimeFileName());
    EXPECT_TRUE(QString::fromUtf8(binder.lastError()).startsWith("Cannot load " + path + " ("))
        << binder.lastError();
    EXPECT_EQ(binder.runtimeModule(), nullptr);
    // The checked file stays for the next try.
    EXPECT_EQ(readFile(sandbox.cacheFolder() + "/" + runtimeFileName()), junk);
}

} // namespace
