#include "AssertsManager.h"

#include "../paint_engine/log_capture.h"
#include "api/OrvEngine.h"
#include "test_env.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray fixtureBytes(const char* relative)
{
    QFile f(orv::test::sourceDir() + QStringLiteral("/" ORV_FIXTURE_DIR "/") + QString::fromLatin1(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

AssertsManager* reader() { return AssertsManager::getInstance(); }

} // namespace

TEST(AssertsManager, NormalizePath)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"cms/rgb/", ":/orveng/cms/rgb/"},
        {"/brushpkgs/pkg0/textures/", ":/orveng/brushpkgs/pkg0/textures/"},
        {"tex//shape//1.png", ":/orveng/tex/shape/1.png"},
        {":/orveng/tex//shape/1.png", ":/orveng/tex//shape/1.png"},
        {":/Orveng/x", ":/orveng/:/Orveng/x"},
    };
    for (const Case& c : cases) {
        QString path = QString::fromLatin1(c.in);
        AssertsManager::normalizePath(path);
        EXPECT_EQ(path, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(AssertsManager, EncipheredFoldersAreStoredEncipheredAndReadPlain)
{
    const QByteArray plain = fixtureBytes("shaders/fixture/brush.vsh");
    ASSERT_FALSE(plain.isEmpty());
    const QByteArray stored = AssertsManager::readRaw(QStringLiteral("shaders/fixture/brush.vsh"));
    EXPECT_EQ(stored.size() % 16, 0);
    EXPECT_NE(stored, plain);
    EXPECT_EQ(AssertsManager::readDecrypted(QStringLiteral("shaders/fixture/brush.vsh")), plain);
    EXPECT_EQ(AssertsManager::decrypt(QByteArray()), QByteArray());
    // Plain folders are stored as they are.
    EXPECT_EQ(AssertsManager::readRaw(QStringLiteral("drawable/fixture/small.png")), fixtureBytes("drawable/fixture/small.png"));
}

TEST(AssertsManager, ImagesAreDecipheredByFolderAndFitIntoBounds)
{
    struct Case {
        const char* path;
        int maxW;
        int maxH;
        QSize size;
    } cases[] = {
        {"tex/fixture/wide.png", -1, -1, {400, 200}},
        {"tex/fixture/wide.png", 100, 100, {100, 50}},
        {"drawable/fixture/tall.png", 100, 100, {50, 100}},
        {"drawable/fixture/small.png", 100, 100, {80, 60}},
        {"drawable/fixture/tall.png", 0, 100, {200, 400}},
        {"tex/fixture/wide.png", 100, -5, {400, 200}},
    };
    for (const Case& c : cases) {
        const QImage image = reader()->readImage(QString::fromLatin1(c.path), c.maxW, c.maxH);
        EXPECT_EQ(image.size(), c.size) << c.path << " " << c.maxW << "x" << c.maxH;
    }
    EXPECT_EQ(reader()->readImage(QStringLiteral("tex/fixture/wide.png"), -1, -1).pixel(5, 5), qRgb(200, 10, 10));
}

TEST(AssertsManager, JsonIsDecipheredAndParsed)
{
    const QJsonDocument doc = reader()->readJson(QStringLiteral("brushpkgs/pkg0/fixture/setting"));
    ASSERT_TRUE(doc.isObject());
    EXPECT_EQ(doc[QStringLiteral("name")].toString(), QStringLiteral("pencil"));
    EXPECT_TRUE(reader()->readJson(QStringLiteral("brushpkgs/pkg0/fixture/broken")).isNull());
    EXPECT_TRUE(reader()->readJson(QStringLiteral("brushpkgs/pkg0/fixture/none")).isNull());
}

TEST(AssertsManager, ListsOwnFilesBeforeSubFolders)
{
    EXPECT_EQ(AssertsManager::listFiles(QStringLiteral("shaders/fixture/")),
              (QStringList{QStringLiteral(":/orveng/shaders/fixture/brush.vsh"),
                           QStringLiteral(":/orveng/shaders/fixture/blends/normal.fsh")}));
    EXPECT_EQ(AssertsManager::listFileNames(QStringLiteral("shaders/fixture")),
              (QStringList{QStringLiteral("brush.vsh"), QStringLiteral("normal.fsh")}));
    EXPECT_TRUE(AssertsManager::listFiles(QStringLiteral("no/such/folder")).isEmpty());
}

TEST(AssertsManager, RefusesPathsOutsideItsTree)
{
    LogCapture log;
    for (const char* path : {"../outside", ":/orveng/../qt-project.org/x", "tex/../../x", ":/orveng/.."}) {
        EXPECT_TRUE(AssertsManager::readRaw(QString::fromLatin1(path)).isEmpty()) << path;
        EXPECT_TRUE(AssertsManager::read(QString::fromLatin1(path)).isEmpty()) << path;
        EXPECT_TRUE(reader()->readImage(QString::fromLatin1(path), -1, -1).isNull()) << path;
        EXPECT_TRUE(AssertsManager::listFiles(QString::fromLatin1(path)).isEmpty()) << path;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("outside its tree")));
}

TEST(AssertsManager, MissingAndUndecipherableEntriesFailClearly)
{
    LogCapture log;
    EXPECT_TRUE(AssertsManager::readDecrypted(QStringLiteral("shaders/fixture/none.fsh")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("missing resource")));
    // A plain entry is no cipher text.
    EXPECT_TRUE(AssertsManager::readDecrypted(QStringLiteral("drawable/fixture/small.png")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("cannot decipher")));
    EXPECT_TRUE(reader()->readImage(QStringLiteral("tex/fixture/none.png"), 10, 10).isNull());
}

TEST(AssertsManager, PlainReadStepsOutOfTheHostsMemoryHandling)
{
    int suspended = 0;
    int restored = 0;
    OrvEngine::setCloseNewHandlerCallback([&] { ++suspended; }, [&] { ++restored; });
    const QByteArray data = AssertsManager::read(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1"));
    EXPECT_FALSE(data.isEmpty());
    EXPECT_EQ(suspended, 1);
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(AssertsManager::read(QStringLiteral("cms/rgb/none")).isEmpty());
    EXPECT_EQ(suspended, 1); // nothing to read, nothing handed off
    OrvEngine::setCloseNewHandlerCallback({}, {});
}
