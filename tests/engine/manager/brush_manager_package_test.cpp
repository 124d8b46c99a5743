// Brush packages: the stored JSON record, the brush lists and their order,
// brushes by type, renaming.
#include "brush_manager_test_support.h"

#include "PaintEngine.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <vector>

using namespace orv::test::brushmgr;

namespace {

class BrushPackageTest : public BrushManagerTest {
protected:
    BrushWraper* brush(const QString& id, int sortIndex = 0)
    {
        BrushWraper* w = BrushWraper::createNew();
        w->brush->set_id(id.toStdString());
        w->brush->set_sortindex(sortIndex);
        m_owned.emplace_back(w);
        return w;
    }
    static QStringList ids(const QList<BrushWraper*>& list)
    {
        QStringList out;
        for (BrushWraper* w : list)
            out << idOf(w);
        return out;
    }
    static QStringList ids(const QList<IOrvBrush*>& list)
    {
        QStringList out;
        for (IOrvBrush* b : list)
            out << idOf(wraper(b));
        return out;
    }

private:
    std::vector<std::unique_ptr<BrushWraper>> m_owned;
};

} // namespace

TEST_F(BrushPackageTest, RecordsThatAreNoObjectOrHaveWrongTypesGiveDefaults)
{
    const QList<QByteArray> texts = {"{}", "", "[1]", "not json", "{\"is_buildin\":\"true\",\"version\":\"3\","
                                                                "\"id\":5,\"sort_index\":true}"};
    for (const QByteArray& text : texts) {
        std::unique_ptr<BrushPackageEntity> pkg(BrushPackageEntity::fromJson(text));
        EXPECT_TRUE(pkg->id().isEmpty()) << text.toStdString();
        EXPECT_TRUE(pkg->name().isEmpty());
        EXPECT_EQ(pkg->version, 0);
        EXPECT_EQ(pkg->sortIndex, 0);
        EXPECT_FALSE(pkg->isBuildin());
        EXPECT_FALSE(pkg->isSalixLeaf());
        EXPECT_FALSE(pkg->expandBrush || pkg->expandSmear || pkg->expandEraser);
    }
}

TEST_F(BrushPackageTest, JsonRoundTripKeepsEveryField)
{
    BrushPackageEntity pkg;
    pkg.m_id = "pkgId";
    pkg.folderName = "folder";
    pkg.m_name = "名字";
    pkg.version = 7;
    pkg.m_isBuildin = true;
    pkg.m_isSalixLeaf = true;
    pkg.expandBrush = true;
    pkg.expandSmear = true;
    pkg.expandEraser = true;
    pkg.sortIndex = -45;
    pkg.selBrush = "b";
    pkg.selEraser = "e";
    pkg.selTumo = "t";
    const QByteArray json = pkg.toJson();
    EXPECT_EQ(QJsonDocument::fromJson(json).object().size(), 13);
    EXPECT_FALSE(json.contains('\n'));
    std::unique_ptr<BrushPackageEntity> back(BrushPackageEntity::fromJson(json));
    EXPECT_EQ(back->toJson(), json);
    EXPECT_EQ(back->m_name, QStringLiteral("名字"));
    EXPECT_EQ(back->sortIndex, -45);
    EXPECT_TRUE(back->expandEraser);
    EXPECT_EQ(back->selTumo, QStringLiteral("t"));
}

TEST_F(BrushPackageTest, NewPackageHasAHexIdAndTheDefaultName)
{
    std::unique_ptr<BrushPackageEntity> a(BrushPackageEntity::createNew());
    std::unique_ptr<BrushPackageEntity> b(BrushPackageEntity::createNew());
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(a->id()).hasMatch()) << a->id().toStdString();
    EXPECT_NE(a->id(), b->id());
    EXPECT_EQ(a->name(), QStringLiteral("新建笔刷组"));
    EXPECT_TRUE(a->presetBrushes.isEmpty() && a->userBrushes.isEmpty());
}

TEST_F(BrushPackageTest, OrganizeSortsPresetsAndLinesUpUsersBehindThem)
{
    BrushPackageEntity pkg;
    BrushWraper* p3 = brush("three", 3);
    BrushWraper* p1 = brush("one", 1);
    BrushWraper* p2 = brush("two", 2);
    BrushWraper* eraser = brush(kEraserPreset, 0);
    pkg.presetBrushes = {p3, eraser, p1, p2};
    BrushWraper* u3 = brush("three");
    BrushWraper* u2 = brush("two");
    BrushWraper* orphan = brush("orphan");
    BrushWraper* uEraser = brush(kEraserPreset);
    pkg.userBrushes = {u2, orphan, uEraser, u3};
    pkg.organizeBrushes();
    EXPECT_EQ(ids(pkg.presetBrushes), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(ids(pkg.userBrushes), (QStringList{"two", "three"}));
    EXPECT_EQ(pkg.presetEraserBrushes, QList<BrushWraper*>{eraser});
    EXPECT_EQ(pkg.userEraserBrushes, QList<BrushWraper*>{uEraser});
    EXPECT_EQ(pkg.findUserBrush(kEraserPreset), uEraser);
    EXPECT_EQ(pkg.findUserBrush("orphan"), nullptr);
    EXPECT_EQ(pkg.getUserBrushMap().size(), 3);

    // Eraser first for the eraser, left out for the pen; presets for type 0.
    EXPECT_EQ(ids(pkg.getBrushes(2)), (QStringList{kEraserPreset, "two", "three"}));
    EXPECT_EQ(ids(pkg.getBrushes(1)), (QStringList{"two", "three"}));
    EXPECT_EQ(ids(pkg.getBrushes(0)), (QStringList{kEraserPreset, "one", "two", "three"}));
}

TEST_F(BrushPackageTest, AssistAndStrokeBrushesAreLeftOutOfTheUserLists)
{
    BrushPackageEntity pkg;
    BrushWraper* assist = brush("assist");
    assist->brush->set_isassistbrush(true);
    BrushWraper* stroke = brush("stroke");
    stroke->brush->set_isstrokebru(true);
    BrushWraper* plain = brush("plain");
    BrushWraper* assistPreset = brush("assist");
    assistPreset->brush->set_isassistbrush(true);
    pkg.userBrushes = {assist, stroke, plain};
    pkg.presetBrushes = {assistPreset};
    struct Case {
        int type;
        QStringList expected;
    };
    for (const Case& c : {Case{1, {"plain"}}, Case{3, {"plain"}}, Case{4, {"plain"}}, Case{2, {"stroke", "plain"}},
                          Case{0, {"assist"}}})
        EXPECT_EQ(ids(pkg.getBrushes(c.type)), c.expected) << c.type;
}

TEST_F(BrushPackageTest, RenameStoresThePackageInTheBackground)
{
    PaintEngine::getInstance(); // the global IO thread
    for (const QString& name : {QStringLiteral("新名字"), QString()}) {
        // Packages live for the process; the store job may still hold it.
        static auto* const keptPackages = new std::vector<BrushPackageEntity*>;
        BrushPackageEntity* pkg = keptPackages->emplace_back(BrushPackageEntity::createNew());
        EXPECT_TRUE(pkg->rename(name));
        EXPECT_EQ(pkg->name(), name);
        const QString id = pkg->id();
        ASSERT_TRUE(waitUntil([&] { return !storedPackageJson(id).isEmpty(); }));
        const QJsonObject row = QJsonDocument::fromJson(storedPackageJson(id)).object();
        EXPECT_EQ(row.value("name").toString(), name);
        EXPECT_TRUE(row.contains("name"));
    }
}
