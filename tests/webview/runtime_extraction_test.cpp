// Extracting the carried runtime into the cache folder: digests, unsafe
// manifest paths, damaged caches, the lock and failing writes.
#include "webview_test_support.h"

#include "RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLockFile>

using namespace orv::webview;
using namespace orv::webview::test;

namespace {

struct BadManifestCase {
    const char* name;
    // "@NAME@" is the runtime's file name, "@DIGEST@" its real digest.
    QByteArray manifest;
    // "@NAME@" as above, "@RUNTIME@" the native path the runtime would load from.
    QString error;
    bool runtimeExtracted = false;     // an earlier, good entry stays in place
    bool unlistedRuntimeInCache = false; // a runtime nobody checked already sits in the folder
};

const BadManifestCase kBadManifests[] = {
    {"parent_step", R"({"files":[{"path":"../@NAME@","sha256":"@DIGEST@"}]})", "Invalid embedded runtime path"},
    {"inner_parent_step", R"({"files":[{"path":"sub/../@NAME@","sha256":"@DIGEST@"}]})",
     "Invalid embedded runtime path"},
    {"absolute", R"({"files":[{"path":"/tmp/@NAME@","sha256":"@DIGEST@"}]})", "Invalid embedded runtime path"},
    {"drive_letter", R"({"files":[{"path":"C:@NAME@","sha256":"@DIGEST@"}]})", "Invalid embedded runtime path"},
    {"empty_path", R"({"files":[{"path":"","sha256":"@DIGEST@"}]})", "Invalid embedded runtime path"},
    {"entry_not_object", R"({"files":[5]})", "Invalid embedded runtime path"},
    {"bad_entry_after_good", R"({"files":[{"path":"@NAME@","sha256":"@DIGEST@"},{"path":"../x","sha256":"00"}]})",
     "Invalid embedded runtime path", true},
    {"upper_case_digest", R"({"files":[{"path":"@NAME@","sha256":"@UPPER@"}]})",
     "Embedded runtime checksum mismatch: @NAME@"},
    {"wrong_digest", R"({"files":[{"path":"@NAME@","sha256":"@WRONG@"}]})",
     "Embedded runtime checksum mismatch: @NAME@"},
    {"missing_resource", R"({"files":[{"path":"absent.so","sha256":"@DIGEST@"}]})",
     "Missing embedded runtime file: absent.so"},
    {"not_json", R"({"files":[{"path":"@NAME@")", "Cannot load @RUNTIME@ (not listed in the runtime manifest)",
     false, true},
    {"no_files_array", R"({"engine":"test"})", "Cannot load @RUNTIME@ (not listed in the runtime manifest)", false,
     true},
};

void PrintTo(const BadManifestCase& c, std::ostream* os) { *os << c.name; }

class BadManifestTest : public ::testing::TestWithParam<BadManifestCase> {};

TEST_P(BadManifestTest, FailsWithItsMessageAndLoadsNothing)
{
    const BadManifestCase& c = GetParam();
    RuntimeSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    const QByteArray runtime = sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_FULL));
    const QByteArray digest = sha256Hex(runtime);
    QByteArray manifest = c.manifest;
    manifest.replace("@NAME@", runtimeFileName().toUtf8())
        .replace("@DIGEST@", digest)
        .replace("@UPPER@", digest.toUpper())
        .replace("@WRONG@", sha256Hex("other bytes"));
    sandbox.writeManifest(manifest);
    const QString target = sandbox.cacheFolder() + "/" + runtimeFileName();
    if (c.unlistedRuntimeInCache) {
        ASSERT_TRUE(QDir().mkpath(sandbox.cacheFolder()));
        ASSERT_TRUE(writeFile(target, runtime));
    }

    WebRuntimeBinder binder(sandbox.source());
    EXPECT_FALSE(binder.initialize());

    QString expected = c.error;
    expected.replace("@NAME@", runtimeFileName()).replace("@RUNTIME@", QDir::toNativeSeparators(target));
    EXPECT_EQ(QString::fromUtf8(binder.lastError()), expected);
    EXPECT_FALSE(binder.isInitialized());
    EXPECT_EQ(binder.runtimeModule(), nullptr);
    EXPECT_EQ(QFile::exists(target), c.runtimeExtracted || c.unlistedRuntimeInCache);
    // Nothing lands beside the cache folder, whatever the paths said.
    EXPECT_EQ(QDir(sandbox.cacheHome() + "/OrvWebView").entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Manifests, BadManifestTest, ::testing::ValuesIn(kBadManifests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RuntimeExtraction, MissingManifestIsReported)
{
    RuntimeSandbox sandbox;
    WebRuntimeBinder binder(sandbox.source());
    EXPECT_FALSE(binder.initialize());
    EXPECT_STREQ(binder.lastError(), "Embedded runtime manifest is missing");
    EXPECT_FALSE(QDir(sandbox.cacheHome() + "/OrvWebView").exists());
}

TEST(RuntimeExtraction, SafePathsAreOnlyPlainRelativeOnes)
{
    EXPECT_TRUE(isSafeRuntimePath("livicore.so"));
    EXPECT_TRUE(isSafeRuntimePath("sub/dir/file.bin"));
    for (const char* path : {"", "..", "../a", "a/..", "a/../b", "/a", "\\a", "C:a", "a:b", "..\\a"})
        EXPECT_FALSE(isSafeRuntimePath(path)) << path;
}

struct DamagedCacheCase {
    const char* name;
    QByteArray (*damage)(const QByteArray&);
};

const DamagedCacheCase kDamagedCaches[] = {
    {"truncated", [](const QByteArray& b) { return b.left(b.size() / 2); }},
    {"one_byte_altered",
     [](const QByteArray& b) {
         QByteArray d = b;
         d[d.size() / 2] = char(d[d.size() / 2] ^ 0x5a);
         return d;
     }},
    {"empty", [](const QByteArray&) { return QByteArray(); }},
};

void PrintTo(const DamagedCacheCase& c, std::ostream* os) { *os << c.name; }

class DamagedCacheTest : public ::testing::TestWithParam<DamagedCacheCase> {};

TEST_P(DamagedCacheTest, IsReplacedFromTheResourceBeforeLoading)
{
    RuntimeSandbox sandbox;
    const QByteArray runtime = sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_FULL));
    const QString target = sandbox.cacheFolder() + "/" + runtimeFileName();
    ASSERT_TRUE(QDir().mkpath(sandbox.cacheFolder()));
    ASSERT_TRUE(writeFile(target, GetParam().damage(runtime)));

    WebRuntimeBinder binder(sandbox.source());
    ASSERT_TRUE(binder.initialize()) << binder.lastError();
    EXPECT_EQ(readFile(target), runtime);
    EXPECT_EQ(fakeRuntimeCalls(binder), "qsv_start_runtime\n");
}

INSTANTIATE_TEST_SUITE_P(Caches, DamagedCacheTest, ::testing::ValuesIn(kDamagedCaches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RuntimeExtraction, IntactCacheIsNotRewritten)
{
    RuntimeSandbox sandbox;
    const QByteArray runtime = sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_FULL));
    const QString target = sandbox.cacheFolder() + "/" + runtimeFileName();
    ASSERT_TRUE(QDir().mkpath(sandbox.cacheFolder()));
    ASSERT_TRUE(writeFile(target, runtime));
    // The resource no longer matches, so any rewrite from it would fail.
    ASSERT_TRUE(writeFile(sandbox.sourceRoot() + "/" + runtimeFileName(), "changed"));

    WebRuntimeBinder binder(sandbox.source());
    EXPECT_TRUE(binder.initialize()) << binder.lastError();
    EXPECT_EQ(readFile(target), runtime);
}

TEST(RuntimeExtraction, WaitsForTheLockThenFailsAndRetriesLater)
{
    RuntimeSandbox sandbox;
    sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_FULL));
    ASSERT_TRUE(QDir().mkpath(sandbox.cacheFolder()));
    QLockFile holder(sandbox.cacheFolder() + "/.extract.lock");
    ASSERT_TRUE(holder.tryLock(0));

    WebRuntimeBinder binder(sandbox.source(200));
    EXPECT_FALSE(binder.initialize());
    EXPECT_EQ(QString::fromUtf8(binder.lastError()), "Could not lock runtime cache: " + sandbox.cacheFolder());
    EXPECT_FALSE(QFile::exists(sandbox.cacheFolder() + "/" + runtimeFileName()));

    holder.unlock();
    EXPECT_TRUE(binder.initialize()) << binder.lastError();
    EXPECT_STREQ(binder.lastError(), "");
}

TEST(RuntimeExtraction, UncreatableCacheFolderIsReported)
{
    RuntimeSandbox sandbox;
    sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_FULL));
    // A plain file where the cache home should be a folder.
    const QString blocked = sandbox.cacheHome() + "/blocked";
    ASSERT_TRUE(writeFile(blocked, "not a folder"));
    qputenv("XDG_CACHE_HOME", blocked.toLocal8Bit());

    WebRuntimeBinder binder(sandbox.source());
    EXPECT_FALSE(binder.initialize());
    const QString folder = blocked + "/OrvWebView/" + QString::fromLatin1(sha256Hex(sandbox.manifest()));
    EXPECT_EQ(QString::fromUtf8(binder.lastError()), "Cannot create runtime cache: " + folder);
    EXPECT_EQ(readFile(blocked), "not a folder");
}

TEST(RuntimeExtraction, FailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    RuntimeSandbox sandbox;
    sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_FULL));
    // A folder in the runtime's place cannot be replaced by a file.
    const QString target = sandbox.cacheFolder() + "/" + runtimeFileName();
    ASSERT_TRUE(QDir().mkpath(target));

    WebRuntimeBinder binder(sandbox.source());
    EXPECT_FALSE(binder.initialize());
    EXPECT_EQ(QString::fromUtf8(binder.lastError()), "Cannot extract runtime file: " + target);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(QDir(sandbox.cacheFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(binder.runtimeModule(), nullptr);
}

TEST(RuntimeExtraction, NestedPathsAreExtractedIntoSubfolders)
{
    RuntimeSandbox sandbox;
    const QByteArray runtime = sandbox.useRuntime(orv::test::builtFile(ORV_FAKE_RUNTIME_FULL));
    ASSERT_TRUE(QDir().mkpath(sandbox.sourceRoot() + "/data/sub"));
    ASSERT_TRUE(writeFile(sandbox.sourceRoot() + "/data/sub/extra.bin", "extra"));
    sandbox.writeManifest(
        manifestJson({{runtimeFileName(), sha256Hex(runtime)}, {"data/sub/extra.bin", sha256Hex("extra")}}));

    WebRuntimeBinder binder(sandbox.source());
    ASSERT_TRUE(binder.initialize()) << binder.lastError();
    EXPECT_EQ(readFile(sandbox.cacheFolder() + "/data/sub/extra.bin"), "extra");
}

} // namespace
