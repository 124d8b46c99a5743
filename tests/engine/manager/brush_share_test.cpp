// Brush files through the brush manager: export of chosen brushes, the
// salix-leaf file test, and imports into given or new packages, read back
// from the library, the engine database and a second, fresh work root.
#include "brush_manager_test_support.h"

#include "EnginePaths.h"
#include "PaintEngine.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

using namespace orv::test::brushmgr;

namespace {

using Errors = QList<QPair<QString, QString>>;

class BrushShareTest : public BrushManagerTest {
protected:
    void SetUp() override
    {
        BrushManagerTest::SetUp();
        m_files = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_files->isValid());
        writeStandardLibrary();
        start();
    }

    QString file(const QString& name) const { return m_files->filePath(name); }

    // A user brush of pkg copied from brushA, with its own shape image file
    // and an assist brush when asked.
    BrushWraper* makeBrush(BrushPackageEntity* pkg, const QString& name, bool withShape, bool withAssist)
    {
        QString shape;
        if (withShape) {
            shape = file(name + QStringLiteral(".png"));
            QImage image(6, 5, QImage::Format_ARGB32);
            image.fill(QColor(10, 200, 30, 255));
            EXPECT_TRUE(image.save(shape, "PNG"));
        }
        auto* w = wraper(manager->createNewBrush(manager->findBrushById(QStringLiteral("brushA")), pkg, name, shape, true));
        if (w && withAssist) {
            Brush* dual = w->brush->mutable_dualbrush();
            dual->set_id("dualOf" + name.toStdString());
            dual->set_width(7.5f);
            dual->set_isassistbrush(true);
            w->brush->set_usedualbrush(true);
            w->brush->set_dualbrushid(dual->id());
            w->refreshAssistWraper();
        }
        return w;
    }
    BrushPackageEntity* newPackage(const QString& name, bool leaf = false)
    {
        return static_cast<BrushPackageEntity*>(manager->createNewPkg(name, leaf));
    }
    // Moves the test onto a second work root with a fresh database and a
    // library started from the same built-in resources.
    void freshRoot()
    {
        m_second = std::make_unique<QTemporaryDir>(orv::test::workDir() + QStringLiteral("/brushshare-XXXXXX"));
        ASSERT_TRUE(m_second->isValid());
        orv::paths::setWorkRootPath(m_second->path());
        orv::paths::createWorkFolders();
        db->onInit();
        PaintEngine::getInstance()->brushByKey.clear();
        start();
    }
    static QByteArray imageBytes(const QString& name)
    {
        QFile f(QDir(orv::paths::underWorkRoot(QStringLiteral("textures"))).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The parts of a record an import keeps: without the library's own
    // placement and the file names it gives the images.
    static std::string portable(Brush record)
    {
        record.clear_pkgid();
        record.clear_sortindex();
        record.clear_buildin();
        record.clear_masktexpath();
        record.clear_texpath();
        record.clear_iconpath();
        if (record.has_dualbrush()) {
            Brush* dual = record.mutable_dualbrush();
            dual->clear_id();
            dual->clear_pkgid();
            record.clear_dualbrushid();
        }
        return record.SerializeAsString();
    }

private:
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<QTemporaryDir> m_second;
};

} // namespace

TEST_F(BrushShareTest, ExportThenImportOnAFreshWorkRootGivesTheSameBrushes)
{
    BrushPackageEntity* pkg = newPackage(QStringLiteral("out"));
    BrushWraper* a = makeBrush(pkg, QStringLiteral("a"), true, true);
    BrushWraper* b = makeBrush(pkg, QStringLiteral("b"), false, false);
    ASSERT_TRUE(a && b);
    const Brush recordA = *a->brush;
    const Brush recordB = *b->brush;
    const QByteArray shapeA = imageBytes(QString::fromStdString(recordA.masktexpath()));
    ASSERT_FALSE(shapeA.isEmpty());
    const QString path = file(QStringLiteral("two.bru"));
    ASSERT_TRUE(manager->exportBrushes({a, b}, path));
    // Exporting leaves the library's records as they were.
    EXPECT_EQ(a->brush->SerializeAsString(), recordA.SerializeAsString());

    freshRoot();
    Errors errors;
    QList<QString> ids;
    ASSERT_TRUE(manager->importBrushes(path, nullptr, errors, ids));
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(ids, (QList<QString>{QString::fromStdString(recordA.id()), QString::fromStdString(recordB.id())}));

    auto* target = static_cast<BrushPackageEntity*>(manager->getBrushPackageOfBrush(ids.first()));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m_name, QStringLiteral("新建笔刷组"));
    EXPECT_FALSE(target->isSalixLeaf());
    const Brush* originals[] = {&recordA, &recordB};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        BrushWraper* user = manager->findBrushById(ids.at(i));
        auto* preset = wraper(manager->getBrushById(ids.at(i), 0));
        ASSERT_TRUE(user && preset);
        EXPECT_NE(user, preset);
        EXPECT_EQ(portable(*user->brush), portable(*originals[i]));
        EXPECT_EQ(QString::fromStdString(user->brush->pkgid()), target->m_id);
        EXPECT_FALSE(user->isBuildIn());
        Brush stored;
        ASSERT_TRUE(storedBrush(ids.at(i), true, &stored));
        EXPECT_EQ(portable(stored), portable(*originals[i]));
        ASSERT_TRUE(storedBrush(ids.at(i), false, &stored));
        EXPECT_EQ(portable(stored), portable(*originals[i]));
    }
    // The shape image came along, under a name of the new root's own.
    BrushWraper* importedA = manager->findBrushById(ids.first());
    EXPECT_EQ(imageBytes(QString::fromStdString(importedA->brush->masktexpath())), shapeA);
    ASSERT_NE(importedA->getAssistBrush(), nullptr);
    EXPECT_FLOAT_EQ(importedA->getAssistBrush()->brush->width(), 7.5f);
}

TEST_F(BrushShareTest, ASecondImportOfOneFileGetsNewIdsAndSpacedIndices)
{
    BrushPackageEntity* pkg = newPackage(QStringLiteral("out"));
    BrushWraper* a = makeBrush(pkg, QStringLiteral("a"), false, false);
    const QString path = file(QStringLiteral("one.bru"));
    ASSERT_TRUE(manager->exportBrushes({a}, path));
    const QString original = idOf(a);

    freshRoot();
    BrushPackageEntity* into = newPackage(QStringLiteral("into"));
    Errors errors;
    QList<QString> first, second;
    ASSERT_TRUE(manager->importBrushes(path, into, errors, first));
    ASSERT_TRUE(manager->importMarketBrushes(QUrl::fromLocalFile(path).toString(), into, errors, second));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(first, QList<QString>{original});
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(second.first(), original);
    EXPECT_TRUE(isNewId(second.first()));
    ASSERT_EQ(into->userBrushes.size(), 2);
    EXPECT_LT(into->userBrushes.at(0)->brush->sortindex(), into->userBrushes.at(1)->brush->sortindex());
    EXPECT_EQ(into->presetBrushes.size(), 2);
}

TEST_F(BrushShareTest, IdsThatCouldNameFilesElsewhereNeverReachTheLibrary)
{
    BrushPackageEntity* pkg = newPackage(QStringLiteral("out"));
    BrushWraper* a = makeBrush(pkg, QStringLiteral("a"), false, false);
    BrushWraper* b = makeBrush(pkg, QStringLiteral("b"), false, false);
    a->brush->set_id("../../escape");
    b->brush->set_id("");
    const QString hostile = file(QStringLiteral("hostile.bru"));
    const QString blank = file(QStringLiteral("blank.bru"));
    ASSERT_TRUE(manager->exportBrushes({a}, hostile));
    ASSERT_TRUE(manager->exportBrushes({b}, blank));

    freshRoot();
    Errors errors;
    QList<QString> ids;
    // A path as id: the record is refused.
    EXPECT_FALSE(manager->importBrushes(hostile, nullptr, errors, ids));
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_TRUE(ids.isEmpty());
    // No id: the brush gets one of the library's own.
    errors.clear();
    ASSERT_TRUE(manager->importBrushes(blank, nullptr, errors, ids));
    ASSERT_EQ(ids.size(), 1);
    EXPECT_TRUE(isNewId(ids.first()));
    EXPECT_NE(manager->findBrushById(ids.first()), nullptr);
}

TEST_F(BrushShareTest, SalixLeafBrushesTravelInLeafFilesOnly)
{
    BrushPackageEntity* leaf = newPackage(QStringLiteral("leaf"), true);
    BrushPackageEntity* plain = newPackage(QStringLiteral("plain"));
    BrushWraper* l = makeBrush(leaf, QStringLiteral("l"), false, false);
    BrushWraper* p = makeBrush(plain, QStringLiteral("p"), false, false);

    const QString mixed = file(QStringLiteral("mixed.bru"));
    EXPECT_FALSE(manager->exportBrushes({p, l}, mixed));
    EXPECT_FALSE(QFile::exists(mixed));

    const QString leafPath = file(QStringLiteral("l.lbru"));
    const QString plainPath = file(QStringLiteral("p.bru"));
    ASSERT_TRUE(manager->exportBrushes({l}, leafPath));
    ASSERT_TRUE(manager->exportBrushes({p}, plainPath));
    EXPECT_TRUE(manager->isVidavOdevArivuFile(leafPath));
    EXPECT_FALSE(manager->isVidavOdevArivuFile(plainPath));
    EXPECT_FALSE(manager->isVidavOdevArivuFile(file(QStringLiteral("missing.lbru"))));
    QFile junk(file(QStringLiteral("junk.lbru")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(200, 'z'));
    junk.close();
    EXPECT_FALSE(manager->isVidavOdevArivuFile(junk.fileName()));

    // A leaf file read under an ordinary name is refused by the reader.
    const QString renamed = file(QStringLiteral("renamed.bru"));
    ASSERT_TRUE(QFile::copy(leafPath, renamed));
    Errors errors;
    QList<QString> ids;
    const qsizetype before = manager->packages.size();
    EXPECT_FALSE(manager->importBrushes(renamed, nullptr, errors, ids));
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_EQ(manager->packages.size(), before);

    errors.clear();
    ASSERT_TRUE(manager->importBrushes(leafPath, nullptr, errors, ids));
    auto* made = static_cast<BrushPackageEntity*>(manager->packages.last());
    EXPECT_TRUE(made->isSalixLeaf());
    EXPECT_EQ(made->m_name, QStringLiteral("新建笔刷组"));
    ASSERT_TRUE(manager->importBrushes(plainPath, nullptr, errors, ids));
    EXPECT_FALSE(static_cast<BrushPackageEntity*>(manager->packages.last())->isSalixLeaf());
}

TEST_F(BrushShareTest, AnEscapedFileUrlImportsTheFileItNames)
{
    BrushPackageEntity* pkg = newPackage(QStringLiteral("out"));
    BrushWraper* a = makeBrush(pkg, QStringLiteral("a"), false, false);
    const QString path = file(QStringLiteral("with space 画笔.bru"));
    ASSERT_TRUE(manager->exportBrushes({a}, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)));
    ASSERT_TRUE(QFile::exists(path));

    freshRoot();
    Errors errors;
    QList<QString> ids;
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(url.contains(QStringLiteral("%20")));
    EXPECT_TRUE(manager->importBrushes(url, nullptr, errors, ids));
    EXPECT_EQ(ids, QList<QString>{idOf(a)});
}

TEST_F(BrushShareTest, FilesThatYieldNoBrushFailWithOneClearError)
{
    const QList<StoredRow> before = snapshot();
    const qsizetype packages = manager->packages.size();
    struct Case {
        QString name;
        QByteArray bytes; // empty: an export of no brushes
        QString message;  // the one error entry expected; empty: any reader error
    };
    const Case cases[] = {
        {QStringLiteral("header.bru"), {}, QStringLiteral("未解析到任何画笔数据")},
        {QStringLiteral("Photo.ABR"), QByteArray("8BIM", 4), QStringLiteral("ABR文件损坏或不支持：Unsupported ABR version")},
        {QStringLiteral("garbage.bru"), QByteArray(300, 'g'), {}},
        {QStringLiteral("missing.bru"), QByteArray("-"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = file(c.name);
        if (c.bytes.isEmpty()) {
            ASSERT_TRUE(manager->exportBrushes({}, path));
            ASSERT_EQ(QFileInfo(path).size(), 100);
        } else if (c.bytes != "-") {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        Errors errors;
        QList<QString> ids;
        EXPECT_FALSE(manager->importBrushes(path, manager->packageById(kPkgA), errors, ids));
        EXPECT_TRUE(ids.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_FALSE(errors.isEmpty());
        } else {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors.first().first, QFileInfo(path).completeBaseName());
            EXPECT_EQ(errors.first().second, c.message);
        }
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(manager->packages.size(), packages);
}
