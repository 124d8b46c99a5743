// The engine as the program loads it: the shared library with the services
// its parts install as it is loaded.
#include "OrvColorSpaceManager.h"
#include "OrvEngine.h"
#include "paint/view/OrvPaintCallback.h"
#include "paint/view/ViewSeams.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <gtest/gtest.h>

TEST(EngineLibrary, PaletteOfAnImageComesFromTheImagingPart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            image.setPixel(x, y, qRgb(20, 40, 220));
    const QString path = dir.filePath(QStringLiteral("two.png"));
    ASSERT_TRUE(image.save(path));
    const QList<unsigned int> colours = OrvEngine::extractColorsFromImage(path, 4);
    ASSERT_FALSE(colours.isEmpty());
    bool red = false, blue = false;
    for (unsigned int c : colours) {
        red = red || (qRed(c) > 150 && qBlue(c) < 80);
        blue = blue || (qBlue(c) > 150 && qRed(c) < 80);
    }
    EXPECT_TRUE(red && blue);
}

TEST(EngineLibrary, EngineSettingsGoToTheEngineDatabase)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // As the program starts: the work root first, then the engine.
    OrvEngine::setWorkRootPath(root.path());
    OrvEngine::setUser(7, 0, QStringLiteral("n"), QStringLiteral("r"));
    OrvEngine::clearShaderCrashFlag();
    const QString file = QDir(root.path()).filePath(QStringLiteral("db/orvina_eng5.db"));
    ASSERT_TRUE(QFile::exists(file));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT v FROM tb_kv WHERE k = 'shader_pre_init'")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("clear"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

TEST(EngineLibrary, ColourSpacesComeFromTheColourPart)
{
    EXPECT_NE(OrvColorSpaceManager::get(), nullptr);
}

// Every hook the library's parts install as it is loaded is in place before
// the program calls into it.
TEST(EngineLibrary, TheHooksItsPartsInstallAreInPlaceOnceLoaded)
{
    int checked = 0;
    for (const orv::seams::Seam& seam : orv::seams::kSeams) {
        if (seam.installer != orv::seams::kLibraryLoad)
            continue;
        EXPECT_TRUE(orv::seams::isInstalledByLibraryLoad(seam.name)) << std::string(seam.name);
        ++checked;
    }
    EXPECT_GE(checked, 15);
}

// The main program binds the frame listener's registration by name at run
// time; the library exports it, and without a current view it refuses.
TEST(EngineLibrary, TheFrameListenerRegistrationIsExportedByName)
{
    auto* registerListener = reinterpret_cast<OrvSetLegacyFrameEventCallbackV2Fn*>(
        dlsym(RTLD_DEFAULT, "orvSetLegacyFrameEventCallbackV2"));
    ASSERT_NE(registerListener, nullptr);
    int notAView = 0;
    EXPECT_FALSE(registerListener(nullptr, nullptr));
    EXPECT_FALSE(registerListener(reinterpret_cast<OrvPaint*>(&notAView), nullptr));
}
