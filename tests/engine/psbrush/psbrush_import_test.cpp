// Photoshop brush files into the brush library: packages per brush set,
// the images in the texture folder under their digests, brushes that could
// not be made named, and damaged files that import nothing.
#include "AbrLoad.h"
#include "BrushShareHelper.h"
#include "EnginePaths.h"
#include "FileHelper.h"
#include "abr_test_writer.h"
#include "brush_manager_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using namespace orv::test::abr;
using namespace orv::test::brushmgr;

namespace {

using Errors = QList<QPair<QString, QString>>;

class AbrImportTest : public BrushManagerTest {
protected:
    void SetUp() override
    {
        BrushManagerTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        writeStandardLibrary();
        start();
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    struct Outcome {
        bool ok = false;
        Errors errors;
        QList<QString> ids;
        QList<BrushPackageEntity*> newPackages;
    };
    Outcome import(const QString& path)
    {
        const QList<BrushPackageEntity*> before = manager->packageEntities();
        Outcome out;
        out.ok = manager->importBrushes(path, nullptr, out.errors, out.ids);
        for (BrushPackageEntity* p : manager->packageEntities())
            if (!before.contains(p))
                out.newPackages << p;
        return out;
    }

    static QString textures() { return BrushShareHelper::getTexturesPath(); }
    static QStringList tmpEntries()
    {
        return QDir(QFileInfo(orv::paths::genNewTmpFilePath()).path())
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }

    QTemporaryDir m_files;
};

TEST_F(AbrImportTest, EachBrushSetBecomesAPackageWithItsBrushesAndImages)
{
    V6File f;
    f.tips.push_back({"tip-disc", discAlpha(20, 20), 8, false});
    f.tips.push_back({"tip-star", starAlpha(16, 12), 8, true});
    QImage grain(8, 8, QImage::Format_Grayscale8);
    grain.fill(90);
    f.patterns.push_back({"grain-1", QStringLiteral("Grain"), 1, grain, false, {}, 1, false});
    auto textured = [](Desc& d) {
        d.boolean("useTexture", true);
        d.object("Txtr", "Ptrn", [](Desc& t) {
            t.text("Nm  ", QStringLiteral("Grain"));
            t.text("Idnt", QStringLiteral("grain-1"));
        });
    };
    f.descriptor = presetList({preset(QStringLiteral("Disc A"), sampledTip("tip-disc", 20, 25), textured),
                               preset(QStringLiteral("Star"), sampledTip("tip-star", 16, 25)),
                               preset(QStringLiteral("Disc B"), sampledTip("tip-disc", 40, 10)),
                               preset(QStringLiteral("Round"), computedTip(30, 50, 20))});
    f.hasHierarchy = true;
    f.groups = {{QStringLiteral("Inks"), {QStringLiteral("Disc A"), QStringLiteral("Star")}},
                {QString(), {QStringLiteral("Disc B"), QStringLiteral("Round")}}};
    const QStringList tmpBefore = tmpEntries();
    const QString path = write(QStringLiteral("Sketch Set.abr"), v6File(f).bytes);

    const Outcome o = import(path);
    ASSERT_TRUE(o.ok) << o.errors.value(0).second.toStdString();
    EXPECT_TRUE(o.errors.isEmpty());
    ASSERT_EQ(o.newPackages.size(), 2);
    EXPECT_EQ(o.newPackages[0]->m_name, QStringLiteral("Inks"));
    EXPECT_EQ(o.newPackages[1]->m_name, QStringLiteral("Sketch Set"));
    ASSERT_EQ(o.ids.size(), 4);

    QList<BrushWraper*> users;
    for (BrushPackageEntity* p : o.newPackages) {
        EXPECT_EQ(p->userBrushes.size(), 2);
        EXPECT_EQ(p->presetBrushes.size(), 2);
        users << p->userBrushes;
    }
    ASSERT_EQ(users.size(), 4);
    QStringList names;
    for (BrushWraper* w : users)
        names << QString::fromStdString(w->brush->name());
    EXPECT_EQ(names, QStringList({"Disc A", "Star", "Disc B", "Round"}));

    // The same tip is one library file, named by its digest.
    const QString discName = QString::fromStdString(users[0]->brush->masktexpath());
    EXPECT_EQ(QString::fromStdString(users[2]->brush->masktexpath()), discName);
    const QString discFile = QDir(textures()).filePath(discName);
    EXPECT_EQ(FileHelper::fileMd5(discFile), discName);
    const QImage disc = QImage(discFile).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(disc.size(), QSize(20, 20));
    EXPECT_EQ(disc.pixelColor(10, 10).alpha(), 255);
    EXPECT_EQ(disc.pixelColor(0, 0).alpha(), 0);
    EXPECT_TRUE(users[0]->brush->useshape());
    // The texture came along with its digest name.
    EXPECT_TRUE(users[0]->brush->usetex());
    const QString grainName = QString::fromStdString(users[0]->brush->texpath());
    EXPECT_EQ(FileHelper::fileMd5(QDir(textures()).filePath(grainName)), grainName);
    // The computed brush has no image.
    EXPECT_FALSE(users[3]->brush->useshape());
    EXPECT_EQ(users[3]->brush->masktexpath(), "");
    EXPECT_FLOAT_EQ(users[3]->brush->hardness(), 0.5f);

    // Stored as preset and user rows.
    for (BrushWraper* w : users) {
        Brush stored;
        ASSERT_TRUE(storedBrush(idOf(w), true, &stored));
        EXPECT_EQ(stored.masktexpath(), w->brush->masktexpath());
        ASSERT_TRUE(storedBrush(idOf(w), false, &stored));
        EXPECT_EQ(stored.name(), w->brush->name());
    }
    // The import's work folder is gone.
    EXPECT_EQ(tmpEntries(), tmpBefore);
}

TEST_F(AbrImportTest, AFileWithBadBrushesImportsTheGoodOnesAndNamesTheRest)
{
    // Version 2: a 16-bit sampled record cannot be read.
    V12Sampled bad;
    bad.name = QStringLiteral("Sixteen");
    bad.tip.alpha = discAlpha(6, 6);
    bad.depth = 16;
    V12Sampled good;
    good.name = QStringLiteral("Good");
    good.tip.alpha = discAlpha(7, 7);
    V12Computed round;
    round.name = QStringLiteral("Round");
    const QString v2 = write(QStringLiteral("mixed.abr"),
                             v12File(2, 3, {v12Sampled(2, bad), v12Sampled(2, good), v12Computed(2, round)}));
    Outcome o = import(v2);
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.newPackages.size(), 1);
    EXPECT_EQ(o.newPackages[0]->m_name, QStringLiteral("mixed"));
    EXPECT_EQ(o.newPackages[0]->userBrushes.size(), 2);
    EXPECT_EQ(o.ids.size(), 2);
    ASSERT_EQ(o.errors.size(), 2);
    EXPECT_EQ(o.errors[0].first, QStringLiteral("Sixteen"));
    EXPECT_EQ(o.errors[1], qMakePair(QStringLiteral("mixed"), QStringLiteral("成功导入2个画笔，失败1个画笔")));

    // Version 6: a preset whose tip is not in the file is not made; a
    // texture that is not there only switches the texture off.
    V6File f;
    f.tips.push_back({"present", discAlpha(9, 9), 8, false});
    f.descriptor = presetList({preset(QStringLiteral("Here"), sampledTip("present", 9, 25),
                                      [](Desc& d) {
                                          d.boolean("useTexture", true);
                                          d.object("Txtr", "Ptrn",
                                                   [](Desc& t) { t.text("Idnt", QStringLiteral("no-such")); });
                                      }),
                               preset(QStringLiteral("Gone"), sampledTip("absent", 9, 25))});
    o = import(write(QStringLiteral("v6.abr"), v6File(f).bytes));
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.newPackages.size(), 1);
    ASSERT_EQ(o.newPackages[0]->userBrushes.size(), 1);
    const Brush& here = *o.newPackages[0]->userBrushes[0]->brush;
    EXPECT_EQ(here.name(), "Here");
    EXPECT_TRUE(here.useshape());
    EXPECT_FALSE(here.usetex());
    EXPECT_EQ(here.texpath(), "");
    ASSERT_EQ(o.errors.size(), 2);
    EXPECT_EQ(o.errors[0].first, QStringLiteral("Gone"));
    EXPECT_EQ(o.errors[1].second, QStringLiteral("成功导入1个画笔，失败1个画笔"));
}

TEST_F(AbrImportTest, ImagesThatCannotBeWrittenLeaveNoBrushPointingAtTheTextureFolder)
{
    // The engine's temporary folder is a file: no image of the import can
    // be written, so every digest is empty.
    const QString tmp = QFileInfo(orv::paths::genNewTmpFilePath()).path();
    QDir(tmp).removeRecursively();
    ASSERT_TRUE(writeFile(tmp, "not a folder"));
    struct Restore {
        QString path;
        ~Restore()
        {
            QFile::remove(path);
            QDir().mkpath(path);
        }
    } restore{tmp};

    V6File f;
    f.tips.push_back({"tip", discAlpha(9, 9), 8, false});
    f.descriptor = presetList({preset(QStringLiteral("Sampled"), sampledTip("tip", 9, 25)),
                               preset(QStringLiteral("Round"), computedTip(12, 100, 25))});
    const QStringList texturesBefore = QDir(textures()).entryList(QDir::Files);
    const Outcome o = import(write(QStringLiteral("unwritable.abr"), v6File(f).bytes));
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.newPackages.size(), 1);
    ASSERT_EQ(o.newPackages[0]->userBrushes.size(), 1);
    EXPECT_EQ(o.newPackages[0]->userBrushes[0]->brush->name(), "Round");
    ASSERT_EQ(o.errors.size(), 2);
    EXPECT_EQ(o.errors[0], qMakePair(QStringLiteral("Sampled"), QStringLiteral("笔尖图像无法读取")));
    EXPECT_EQ(QDir(textures()).entryList(QDir::Files), texturesBefore);
}

TEST_F(AbrImportTest, DamagedFilesImportNothing)
{
    V6File f;
    f.tips.push_back({"t", discAlpha(9, 9), 8, false});
    f.descriptor = presetList({preset(QStringLiteral("T"), sampledTip("t", 9, 25))});
    const QByteArray good = v6File(f).bytes;
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    QByteArray version3 = good;
    version3[1] = 3;
    const Case cases[] = {
        {"version 3", version3, QStringLiteral("ABR文件损坏或不支持：Unsupported ABR version")},
        {"cut short", good.left(good.size() - 5), QStringLiteral("ABR文件损坏或不支持：Invalid ABR section length")},
        {"empty", QByteArray(), QStringLiteral("ABR文件损坏或不支持：Empty ABR file")},
        {"no brushes", v6File(V6File{}).bytes, QStringLiteral("导入画笔失败")},
    };
    const QStringList texturesBefore = QDir(textures()).entryList(QDir::Files);
    const QStringList tmpBefore = tmpEntries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int rowsBefore = snapshot().size();
        const Outcome o = import(write(QStringLiteral("bad.abr"), c.bytes));
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.newPackages.isEmpty());
        EXPECT_TRUE(o.ids.isEmpty());
        ASSERT_EQ(o.errors.size(), 1);
        EXPECT_EQ(o.errors[0], qMakePair(QStringLiteral("bad"), c.message));
        EXPECT_EQ(snapshot().size(), rowsBefore);
    }
    EXPECT_EQ(QDir(textures()).entryList(QDir::Files), texturesBefore);
    EXPECT_EQ(tmpEntries(), tmpBefore);
    // A path that cannot be opened.
    const Outcome missing = import(m_files.filePath(QStringLiteral("missing.abr")));
    EXPECT_FALSE(missing.ok);
    ASSERT_EQ(missing.errors.size(), 1);
    EXPECT_EQ(missing.errors[0].second, QStringLiteral("无法读取笔刷文件，导入失败！"));
}

} // namespace
