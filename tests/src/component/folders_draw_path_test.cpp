// The configuration folder and its small files: save-file writes that leave
// the old file whole on failure, backups, user text files, image copies and
// the names that cannot leave the folder.
#include "component/DrawPath.h"
#include "folders_support.h"
#include "main/QmlRegistration.h"

#include <QDateTime>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <mutex>
#include <sys/resource.h>

namespace {

using orv::app::DrawPath;
using orv::test::DataRootSandbox;
using orv::test::LogCapture;
using orv::test::PermissionsApply;
using orv::test::readBytes;
using orv::test::writeBytes;

constexpr qint64 k32MiB = 32LL * 1024 * 1024;

class DrawPathFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sandbox.isValid()); }

    QString configFile(const QString& name) const { return sandbox.config() + QLatin1Char('/') + name; }
    QStringList configEntries() const
    {
        return QDir(sandbox.config()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    DataRootSandbox sandbox;
    DrawPath paths;
};

// Restores a folder's permissions however the test ends.
struct ModeGuard {
    QString path;
    QFileDevice::Permissions saved;
    ModeGuard(const QString& p, QFileDevice::Permissions now) : path(p), saved(QFile::permissions(p))
    {
        QFile::setPermissions(path, now);
    }
    ~ModeGuard() { QFile::setPermissions(path, saved); }
};

constexpr QFileDevice::Permissions kReadOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup;

TEST_F(DrawPathFiles, FoldersAreMadeOneLevelBelowTheCurrentRoot)
{
    EXPECT_EQ(paths.getColorCardPath(), sandbox.config() + "/colorCard");
    EXPECT_FALSE(QFileInfo::exists(sandbox.config())) << "the colour card path creates nothing";

    EXPECT_EQ(paths.getUserPath(), sandbox.config());
    EXPECT_TRUE(QFileInfo(sandbox.config()).isDir());
    EXPECT_EQ(paths.getCopyPath(), sandbox.config() + "/copy");
    EXPECT_TRUE(QFileInfo(sandbox.config() + "/copy").isDir());

    // A moved root takes effect at once; a root that is not there is not made.
    QTemporaryDir other;
    const QString missingRoot = other.path() + "/not/there";
    SettingsHelper::instance()->setRootDir(missingRoot);
    EXPECT_EQ(paths.getUserPath(), missingRoot + "/config");
    EXPECT_FALSE(QFileInfo::exists(missingRoot));
    EXPECT_FALSE(paths.write("toolbar.json", "[]"));
}

TEST_F(DrawPathFiles, ReadingAFileNeverWrittenIsEmptyAndSilent)
{
    LogCapture log;
    EXPECT_EQ(paths.read("toolbar.json"), QString());
    EXPECT_TRUE(log.all().isEmpty());
}

TEST_F(DrawPathFiles, WriteThenReadGivesTheTextBackAndLogsTheSize)
{
    const QString text = QStringLiteral("{\"name\":\"我的主题\",\"items\":[1,2,3]}");
    const QByteArray utf8 = text.toUtf8();
    LogCapture log;
    ASSERT_TRUE(paths.write("shortcut.json", text));
    EXPECT_EQ(readBytes(configFile("shortcut.json")), utf8);
    EXPECT_EQ(paths.read("shortcut.json"), text);

    const QString line = QStringLiteral("[ConfigFile] write_success path= %1 bytes= %2")
                             .arg(configFile("shortcut.json"))
                             .arg(utf8.size());
    EXPECT_EQ(log.startingWith("[ConfigFile] write_success"), QStringList{line});
    EXPECT_EQ(log.typeOf("[ConfigFile] write_success"), QtInfoMsg);

    // A second write replaces the whole file and leaves no save file behind.
    ASSERT_TRUE(paths.write("shortcut.json", "[]"));
    EXPECT_EQ(paths.read("shortcut.json"), "[]");
    EXPECT_EQ(configEntries(), QStringList{"shortcut.json"});
}

TEST_F(DrawPathFiles, EmptyNamesAreRefusedWithTheirLogLine)
{
    LogCapture log;
    EXPECT_FALSE(paths.write(QString(), "x"));
    EXPECT_EQ(paths.read(QString()), QString());
    EXPECT_EQ(paths.backup(QString(), "r"), QString());
    EXPECT_EQ(log.startingWith("[ConfigFile] write_rejected reason=empty_filename").size(), 1);
    EXPECT_EQ(log.startingWith("[ConfigFile] read_rejected reason=empty_filename").size(), 1);
    EXPECT_EQ(log.startingWith("[ConfigFile] backup_rejected reason=empty_filename").size(), 1);
    EXPECT_EQ(log.typeOf("[ConfigFile] write_rejected"), QtWarningMsg);
}

// Names that would reach outside the configuration folder, or name the
// folder itself.
const char* const kUnsafeNames[] = {
    "..", ".", "../escaped.json", "..\\escaped.json", "sub/escaped.json", "sub\\escaped.json",
    "/escaped.json", "\\escaped.json", "copy/../../escaped.json", "a/..", "./x.json",
};

class DrawPathUnsafeName : public DrawPathFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(DrawPathUnsafeName, IsRefusedAndTouchesNothingOutsideTheFolder)
{
    const QString name = QString::fromUtf8(GetParam());
    // Files the name would reach if it were followed.
    ASSERT_TRUE(writeBytes(sandbox.root() + "/escaped.json", "outside"));
    ASSERT_TRUE(writeBytes(sandbox.config() + "/sub/escaped.json", "inside-sub"));
    ASSERT_TRUE(writeBytes(sandbox.config() + "/x.json", "plain"));

    LogCapture log;
    EXPECT_FALSE(paths.write(name, "overwritten"));
    EXPECT_EQ(paths.read(name), QString());
    EXPECT_EQ(paths.backup(name, "r"), QString());
    EXPECT_EQ(log.startingWith("[ConfigFile] write_rejected reason=unsafe_filename").size(), 1);
    EXPECT_EQ(log.startingWith("[ConfigFile] read_rejected reason=unsafe_filename").size(), 1);
    EXPECT_EQ(log.startingWith("[ConfigFile] backup_rejected reason=unsafe_filename").size(), 1);

    EXPECT_EQ(readBytes(sandbox.root() + "/escaped.json"), "outside");
    EXPECT_EQ(readBytes(sandbox.config() + "/sub/escaped.json"), "inside-sub");
    EXPECT_EQ(readBytes(sandbox.config() + "/x.json"), "plain");
    EXPECT_EQ(QDir(sandbox.root()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no file next to the folder";
    EXPECT_EQ(QDir(sandbox.config()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.json"})
        << "no backup or save file left behind";
}

INSTANTIATE_TEST_SUITE_P(ConfigNames, DrawPathUnsafeName, ::testing::ValuesIn(kUnsafeNames));

TEST_F(DrawPathFiles, NamesWithDotsButNoSeparatorStayUsable)
{
    for (const QString& name : {QStringLiteral("a..b.json"), QStringLiteral(".hidden"), QStringLiteral("...")}) {
        EXPECT_TRUE(paths.write(name, name)) << name.toStdString();
        EXPECT_EQ(paths.read(name), name);
    }
}

TEST_F(DrawPathFiles, ThemeConfigIsCappedAt32MiBInclusiveOtherFilesAreNot)
{
    ASSERT_TRUE(paths.write("personal_themes.json", "old"));
    const QString atCap(int(k32MiB), QLatin1Char('a'));
    const QString overCap = atCap + QLatin1Char('b');

    LogCapture log;
    EXPECT_FALSE(paths.write("personal_themes.json", overCap));
    const QString line = QStringLiteral("[ConfigFile] write_rejected reason=theme_config_too_large path= %1 bytes= %2")
                             .arg(configFile("personal_themes.json"))
                             .arg(k32MiB + 1);
    EXPECT_EQ(log.startingWith("[ConfigFile] write_rejected"), QStringList{line});
    EXPECT_EQ(readBytes(configFile("personal_themes.json")), "old");

    // The cap counts UTF-8 bytes, not characters.
    const QString wideOverCap = QString(int(k32MiB / 3), QChar(0x4E3B)) + QStringLiteral("abc");
    ASSERT_EQ(wideOverCap.toUtf8().size(), k32MiB + 1);
    EXPECT_FALSE(paths.write("personal_themes.json", wideOverCap));

    EXPECT_TRUE(paths.write("personal_themes.json", atCap));
    EXPECT_EQ(QFileInfo(configFile("personal_themes.json")).size(), k32MiB);
    EXPECT_TRUE(paths.write("gradientMap.json", overCap));
    EXPECT_EQ(QFileInfo(configFile("gradientMap.json")).size(), k32MiB + 1);
}

TEST_F(DrawPathFiles, WriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile)
{
    ASSERT_TRUE(paths.write("quick_menu.json", "old content"));
    ModeGuard readOnly(sandbox.config(), kReadOnlyDir);
    PermissionsApply applied;
    ASSERT_TRUE(applied.ok());
    ASSERT_FALSE(QFile(configFile("probe")).open(QIODevice::WriteOnly)) << "the folder must refuse new files";

    LogCapture log;
    EXPECT_FALSE(paths.write("quick_menu.json", "new content"));
    const QStringList failed = log.startingWith("[ConfigFile] write_open_failed");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().startsWith(QStringLiteral("[ConfigFile] write_open_failed path= %1 bytes= 11 error= ")
                                              .arg(configFile("quick_menu.json"))))
        << failed.first().toStdString();
    EXPECT_EQ(paths.read("quick_menu.json"), "old content");
    EXPECT_EQ(configEntries(), QStringList{"quick_menu.json"});
}

TEST_F(DrawPathFiles, AShortWriteIsCancelledAndKeepsTheOldFile)
{
    ASSERT_TRUE(paths.write("toolbar.json", "old toolbar"));
    const QString big(4 * 1024 * 1024, QLatin1Char('z'));

    // The file size limit makes the write come up short; the signal it would
    // raise is ignored so the write just fails.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    LogCapture log;
    const bool written = paths.write("toolbar.json", big);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    const QStringList failed = log.startingWith("[ConfigFile] write_");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().startsWith("[ConfigFile] write_data_failed")
                || failed.first().startsWith("[ConfigFile] write_commit_failed"))
        << failed.first().toStdString();
    EXPECT_EQ(paths.read("toolbar.json"), "old toolbar");
    EXPECT_EQ(configEntries(), QStringList{"toolbar.json"}) << "the save file is removed";
}

TEST_F(DrawPathFiles, AFolderStandingWhereTheFileShouldBeIsLeftAlone)
{
    ASSERT_TRUE(QDir().mkpath(configFile("brush_shortcut.json")));
    ASSERT_TRUE(writeBytes(configFile("brush_shortcut.json") + "/inside", "kept"));

    LogCapture log;
    EXPECT_FALSE(paths.write("brush_shortcut.json", "{}"));
    const QStringList written = log.startingWith("[ConfigFile] write_");
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.first().startsWith("[ConfigFile] write_open_failed")) << written.first().toStdString();
    EXPECT_EQ(readBytes(configFile("brush_shortcut.json") + "/inside"), "kept");
    EXPECT_EQ(configEntries(), QStringList{"brush_shortcut.json"});

    // Reading a folder is an open failure, reported as empty.
    EXPECT_EQ(paths.read("brush_shortcut.json"), QString());
    const QStringList read = log.startingWith("[ConfigFile] read_open_failed");
    ASSERT_EQ(read.size(), 1);
    EXPECT_TRUE(read.first().startsWith(
        QStringLiteral("[ConfigFile] read_open_failed path= %1 error= ").arg(configFile("brush_shortcut.json"))))
        << read.first().toStdString();
}

TEST_F(DrawPathFiles, BackupCopiesBesideTheSourceNamedByReasonAndTime)
{
    ASSERT_TRUE(paths.write("shortcut_presets.json", "presets v1"));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    LogCapture log;
    const QString copy = paths.backup("shortcut_presets.json", "invalid");
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const QRegularExpression shape(
        QStringLiteral("^%1\\.invalid\\.(\\d+)\\.bak$").arg(QRegularExpression::escape(configFile("shortcut_presets.json"))));
    const auto match = shape.match(copy);
    ASSERT_TRUE(match.hasMatch()) << copy.toStdString();
    EXPECT_GE(match.captured(1).toLongLong(), before);
    EXPECT_LE(match.captured(1).toLongLong(), after);
    EXPECT_EQ(readBytes(copy), "presets v1");
    EXPECT_EQ(log.startingWith("[ConfigFile] backup_created"),
              QStringList{QStringLiteral("[ConfigFile] backup_created sourcePath= %1 backupPath= %2")
                              .arg(configFile("shortcut_presets.json"), copy)});
    EXPECT_EQ(log.typeOf("[ConfigFile] backup_created"), QtWarningMsg);

    // The reason defaults to "backup"; a missing source gives nothing.
    EXPECT_TRUE(paths.backup("shortcut_presets.json", QString()).contains(".backup."));
    EXPECT_EQ(paths.backup("never_written.json", "r"), QString());
}

TEST_F(DrawPathFiles, ABackupNeverOverwritesAnEarlierOne)
{
    ASSERT_TRUE(paths.write("colorCard", "cards"));
    // An earlier backup made in the same millisecond as the one asked for now.
    constexpr qint64 now = 1767225600123;
    paths.setClock([] { return now; });
    const QString earlier = QStringLiteral("%1.same.%2.bak").arg(configFile("colorCard")).arg(now);
    ASSERT_TRUE(writeBytes(earlier, "earlier"));

    LogCapture log;
    EXPECT_EQ(paths.backup("colorCard", "same"), QString());
    EXPECT_EQ(log.startingWith("[ConfigFile] backup_failed"),
              QStringList{QStringLiteral("[ConfigFile] backup_failed sourcePath= %1 backupPath= %2")
                              .arg(configFile("colorCard"), earlier)});
    EXPECT_EQ(readBytes(earlier), "earlier");
    EXPECT_EQ(readBytes(configFile("colorCard")), "cards");
    EXPECT_TRUE(log.startingWith("[ConfigFile] backup_created").isEmpty());

    // A millisecond on, the name is free again.
    paths.setClock([] { return now + 1; });
    const QString later = paths.backup("colorCard", "same");
    EXPECT_EQ(later, QStringLiteral("%1.same.%2.bak").arg(configFile("colorCard")).arg(now + 1));
    EXPECT_EQ(readBytes(later), "cards");
}

TEST_F(DrawPathFiles, ABackupReasonCannotLeadOutOfTheFolder)
{
    ASSERT_TRUE(paths.write("toolbar.json", "t"));
    for (const QString& reason : {QStringLiteral("../../x"), QStringLiteral("a/b"), QStringLiteral("a\\b")}) {
        EXPECT_EQ(paths.backup("toolbar.json", reason), QString()) << reason.toStdString();
    }
    EXPECT_EQ(configEntries(), QStringList{"toolbar.json"});
    EXPECT_EQ(QDir(sandbox.root()).entryList(QDir::Files).size(), 0);
}

TEST_F(DrawPathFiles, UserTextFilesRoundTripAndReportTheirState)
{
    const QString path = sandbox.root() + "/picked/theme.json";
    const QUrl url = QUrl::fromLocalFile(path);

    QVariantMap missing = paths.readTextFile(url);
    EXPECT_EQ(missing, (QVariantMap{{"ok", true}, {"exists", false}, {"text", QString()}}));

    // The folder does not exist: the save file cannot be opened.
    QVariantMap failed = paths.writeTextFile(url, "x");
    EXPECT_FALSE(failed.value("ok").toBool());
    EXPECT_FALSE(failed.value("error").toString().isEmpty());

    ASSERT_TRUE(QDir().mkpath(sandbox.root() + "/picked"));
    const QString text = QStringLiteral("{\"主题\": 1}");
    EXPECT_EQ(paths.writeTextFile(url, text), (QVariantMap{{"ok", true}}));
    EXPECT_EQ(paths.readTextFile(url), (QVariantMap{{"ok", true}, {"exists", true}, {"text", text}}));
}

TEST_F(DrawPathFiles, UserTextFilesMustBeLocal)
{
    const QVariantMap expected{{"ok", false}, {"error", "Please select a local file."}};
    for (const QUrl& url : {QUrl("https://example.org/theme.json"), QUrl(), QUrl("qrc:/theme.json")}) {
        EXPECT_EQ(paths.readTextFile(url), expected) << url.toString().toStdString();
        EXPECT_EQ(paths.writeTextFile(url, "x"), expected) << url.toString().toStdString();
    }
}

TEST_F(DrawPathFiles, AUserTextFileIsReadUpTo32MiBInclusive)
{
    const QString atCap = sandbox.root() + "/at.json";
    const QString overCap = sandbox.root() + "/over.json";
    QByteArray data(int(k32MiB), 'q');
    ASSERT_TRUE(writeBytes(atCap, data));
    data.append('r');
    ASSERT_TRUE(writeBytes(overCap, data));

    const QVariantMap ok = paths.readTextFile(QUrl::fromLocalFile(atCap));
    EXPECT_TRUE(ok.value("ok").toBool());
    EXPECT_EQ(ok.value("text").toString().size(), k32MiB);
    EXPECT_EQ(paths.readTextFile(QUrl::fromLocalFile(overCap)),
              (QVariantMap{{"ok", false}, {"exists", true}, {"error", "The theme file exceeds 32 MB."}}));
}

TEST_F(DrawPathFiles, AUserTextFileThatCannotBeOpenedGivesTheFileError)
{
    const QString folder = sandbox.root() + "/a-folder";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QVariantMap result = paths.readTextFile(QUrl::fromLocalFile(folder));
    EXPECT_FALSE(result.value("ok").toBool());
    EXPECT_TRUE(result.value("exists").toBool());
    EXPECT_FALSE(result.value("error").toString().isEmpty());

    // A failed write leaves the picked file as it was.
    const QString file = sandbox.root() + "/locked/theme.json";
    ASSERT_TRUE(writeBytes(file, "before"));
    ModeGuard readOnly(sandbox.root() + "/locked", kReadOnlyDir);
    PermissionsApply applied;
    ASSERT_TRUE(applied.ok());
    const QVariantMap written = paths.writeTextFile(QUrl::fromLocalFile(file), "after");
    EXPECT_FALSE(written.value("ok").toBool());
    EXPECT_FALSE(written.value("error").toString().isEmpty());
    EXPECT_EQ(readBytes(file), "before");
}

TEST_F(DrawPathFiles, CopyImagePathCopiesIntoTheCopyFolderAndReturnsItsUrl)
{
    const QString source = sandbox.root() + "/pictures/cat.png";
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 128));
    QDir().mkpath(sandbox.root() + "/pictures");
    ASSERT_TRUE(image.save(source));

    for (const QString& given : {QUrl::fromLocalFile(source).toString(), source}) {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString url = paths.copyImagePath(given);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(QUrl(url).isLocalFile()) << url.toStdString();
        const QFileInfo copy(QUrl(url).toLocalFile());
        EXPECT_EQ(copy.absolutePath(), sandbox.config() + "/copy");
        EXPECT_EQ(copy.suffix(), "png");
        EXPECT_GE(copy.completeBaseName().toLongLong(), before);
        EXPECT_LE(copy.completeBaseName().toLongLong(), after);
        EXPECT_EQ(url, "file://" + copy.absoluteFilePath());
        EXPECT_EQ(readBytes(copy.absoluteFilePath()), readBytes(source));
        // Two copies within one millisecond would share a name.
        ASSERT_TRUE(QTest::qWaitFor([after] { return QDateTime::currentMSecsSinceEpoch() > after; }, 5000));
    }
    EXPECT_EQ(paths.copyImagePath(sandbox.root() + "/pictures/missing.png"), QString());
    EXPECT_EQ(paths.copyImagePath(QString()), QString());
}

TEST_F(DrawPathFiles, AFailedImageCopyGivesNoUrl)
{
    const QString source = sandbox.root() + "/dog.jpg";
    ASSERT_TRUE(writeBytes(source, "jpeg bytes"));
    const QString copyFolder = paths.getCopyPath();
    ModeGuard readOnly(copyFolder, kReadOnlyDir);
    PermissionsApply applied;
    ASSERT_TRUE(applied.ok());

    LogCapture log;
    EXPECT_EQ(paths.copyImagePath(QUrl::fromLocalFile(source).toString()), QString());
    EXPECT_EQ(log.startingWith(QStringLiteral("复制失败")).size(), 1);
    EXPECT_TRUE(QDir(copyFolder).isEmpty());
}

TEST_F(DrawPathFiles, UuidsAreBareAndFresh)
{
    const QString a = paths.createUuid();
    const QString b = paths.createUuid();
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    EXPECT_TRUE(shape.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(shape.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
}

TEST_F(DrawPathFiles, FileExistStripsTheFileSchemeWhereverItStands)
{
    const QString file = sandbox.root() + "/present.txt";
    ASSERT_TRUE(writeBytes(file, "x"));
    struct Case {
        QString given;
        bool exists;
    };
    const Case cases[] = {
        {file, true},
        {"file://" + file, true},
        {sandbox.root() + "/file://present.txt", true},
        {sandbox.root(), true},
        {sandbox.root() + "/absent.txt", false},
        {"file://" + sandbox.root() + "/absent.txt", false},
        {QString(), false},
        {"file://", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths.fileExist(c.given), c.exists) << c.given.toStdString();
}

TEST_F(DrawPathFiles, QmlCreatesItsOwnInstanceAndCallsTheSlots)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import orvina 1.0
        QtObject {
            property DrawPath paths: DrawPath {}
            function save(text) { return paths.write("toolbar.json", text) }
            function load() { return paths.read("toolbar.json") }
        }
    )", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    QVariant saved;
    ASSERT_TRUE(QMetaObject::invokeMethod(object.get(), "save", Q_RETURN_ARG(QVariant, saved),
                                          Q_ARG(QVariant, QStringLiteral("[\"brush\"]"))));
    EXPECT_TRUE(saved.toBool());
    QVariant loaded;
    ASSERT_TRUE(QMetaObject::invokeMethod(object.get(), "load", Q_RETURN_ARG(QVariant, loaded)));
    EXPECT_EQ(loaded.toString(), "[\"brush\"]");
}

} // namespace
