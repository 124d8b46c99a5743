// Brush packages over the real engine library, as the program's brush
// singleton hands them out and edits them; the recently-used entry; the
// blend-mode rows; the types as the screens create and read them in QML.
#include "brushmodel_fixture.h"

#include "component/BrushBlendTypeModel.h"
#include "main/QmlRegistration.h"
#include "../main/qml_test_util.h"

#include "IOrvBrush.h"
#include "IOrvBrushPackage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <mutex>

namespace orv::test::brushmodel {
namespace brushmodel_package_test {

namespace {

using orv::app::BrushBlendTypeModel;
using orv::app::BrushRecentlyPackage;
using orv::test::brushmgr::kPkgA;

QStringList idsOf(const QList<BrushModel*>& models)
{
    QStringList ids;
    for (BrushModel* m : models)
        ids << m->brushId();
    return ids;
}

QStringList idsOf(const QList<IOrvBrush*>& brushes)
{
    QStringList ids;
    for (IOrvBrush* b : brushes)
        ids << b->getString(QStringLiteral("id"));
    return ids;
}

// A package whose renames the engine refuses; the real library accepts all.
class RefusingPackage : public IOrvBrushPackage {
public:
    QString id() override { return QStringLiteral("refusing"); }
    QString name() override { return QStringLiteral("kept"); }
    bool rename(const QString&) override { return false; }
    QList<IOrvBrush*> getBrushes(int) override { return {}; }
    bool isBuildin() override { return false; }
    bool isSalixLeaf() override { return false; }
};

class BrushPackageModelTest : public BrushModelTest {
protected:
    BrushPackage* packageModel(const QString& id)
    {
        for (BrushPackage* p : app->getPackageList()) {
            if (p->id() == id)
                return p;
        }
        return nullptr;
    }
};

TEST_F(BrushPackageModelTest, APackageReadsItsEngineObjectAndListsCachedModels)
{
    BrushPackage* pkg = packageModel(kPkgA);
    ASSERT_NE(pkg, nullptr);
    IOrvBrushPackage* engine = manager->getBrushPackageById(kPkgA);
    EXPECT_EQ(pkg->getInternalPackage(), engine);
    EXPECT_EQ(pkg->name(), engine->name());
    EXPECT_TRUE(pkg->buildIn());
    EXPECT_FALSE(pkg->isRecently());
    EXPECT_EQ(pkg->parent(), app);

    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        const QList<BrushModel*> first = pkg->getBrushList(type);
        EXPECT_EQ(idsOf(first), idsOf(engine->getBrushes(type)));
        EXPECT_FALSE(first.isEmpty());
        EXPECT_EQ(pkg->getBrushList(type), first); // one model per brush id
    }
}

TEST_F(BrushPackageModelTest, BindingAnnouncesIdThenName)
{
    BrushPackage pkg;
    EXPECT_EQ(pkg.id(), QString());
    EXPECT_EQ(pkg.name(), QString());
    EXPECT_FALSE(pkg.buildIn());
    EXPECT_TRUE(pkg.getBrushList(1).isEmpty());
    QSignalSpy unboundName(&pkg, &BrushPackage::nameChanged);
    pkg.setName(QStringLiteral("x"));
    EXPECT_EQ(unboundName.count(), 1);

    QStringList order;
    QObject::connect(&pkg, &BrushPackage::idChanged, [&] { order << QStringLiteral("id"); });
    QObject::connect(&pkg, &BrushPackage::nameChanged, [&] { order << QStringLiteral("name"); });
    pkg.setPackage(manager->getBrushPackageById(kPkgA));
    EXPECT_EQ(order, (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
    EXPECT_EQ(pkg.id(), kPkgA);
}

TEST_F(BrushPackageModelTest, PackagesFollowTheSingletonsEdits)
{
    BrushPackage* mine = app->createNewPkg(QStringLiteral("mine"), false);
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(mine->buildIn());
    EXPECT_EQ(mine->name(), QStringLiteral("mine"));
    EXPECT_EQ(packageModel(mine->id()), mine);

    QSignalSpy renamed(mine, &BrushPackage::nameChanged);
    ASSERT_TRUE(mine->setProperty("name", QStringLiteral("ours")));
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(mine->name(), QStringLiteral("ours"));
    const QString id = mine->id();
    // The library stores the rename in the background; wait for it so
    // nothing writes once the test's folder is gone.
    ASSERT_TRUE(orv::test::brushmgr::waitUntil([&] {
        return QJsonDocument::fromJson(storedPackageJson(id)).object().value(QStringLiteral("name")).toString() ==
               QLatin1String("ours");
    }));

    BrushModel* made = app->createNewBrush(app->getBrushById(QStringLiteral("brushA"), 1), mine,
                                           QStringLiteral("made"), QString());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(mine->getBrushList(1).contains(made));

    QPointer<BrushPackage> gone(mine);
    ASSERT_TRUE(app->deletePkg(mine));
    ASSERT_FALSE(gone.isNull());
    EXPECT_EQ(gone->getInternalPackage(), nullptr);
    EXPECT_EQ(gone->id(), QString());
    EXPECT_TRUE(gone->getBrushList(1).isEmpty());
    EXPECT_EQ(packageModel(id), nullptr);
}

TEST_F(BrushPackageModelTest, ARefusedRenameIsLoggedAndStillAnnounced)
{
    RefusingPackage engine;
    BrushPackage pkg;
    pkg.setPackage(&engine);
    QSignalSpy renamed(&pkg, &BrushPackage::nameChanged);
    WarningLog log;
    pkg.setName(QStringLiteral("new"));
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(pkg.name(), QStringLiteral("kept"));
    EXPECT_TRUE(log.contains(QStringLiteral("重命名"))) << log.messages().join('\n').toStdString();
}

TEST(BrushRecentlyPackageTest, AnswersTheFixedEntry)
{
    BrushRecentlyPackage recent;
    EXPECT_TRUE(recent.isRecently());
    EXPECT_EQ(recent.id(), QStringLiteral("RecentlyUsed"));
    EXPECT_EQ(recent.name(), QStringLiteral("最近使用"));
    EXPECT_FALSE(recent.buildIn());
    const QMetaObject& meta = BrushRecentlyPackage::staticMetaObject;
    for (const char* name : {"isRecently", "name", "id", "buildIn"}) {
        SCOPED_TRACE(name);
        const QMetaProperty p = meta.property(meta.indexOfProperty(name));
        EXPECT_TRUE(p.isConstant());
        EXPECT_FALSE(p.isWritable());
    }
}

TEST(BrushBlendTypeRowTest, HoldsWhatItWasGivenAndAnnouncesNothing)
{
    BrushBlendTypeModel row;
    EXPECT_EQ(row.name(), QString());
    EXPECT_EQ(row.id(), 0);
    EXPECT_EQ(row.type(), QString());
    row.set(QStringLiteral("正片叠底"), 0, QStringLiteral("multiply"));
    EXPECT_EQ(row.name(), QStringLiteral("正片叠底"));
    EXPECT_EQ(row.id(), 0);
    EXPECT_EQ(row.type(), QStringLiteral("multiply"));

    const QMetaObject& meta = BrushBlendTypeModel::staticMetaObject;
    for (const char* name : {"name", "id", "type"}) {
        SCOPED_TRACE(name);
        const QMetaProperty p = meta.property(meta.indexOfProperty(name));
        EXPECT_TRUE(p.isWritable());
        EXPECT_FALSE(p.hasNotifySignal());
    }
    ASSERT_TRUE(row.setProperty("id", 14));
    ASSERT_TRUE(row.setProperty("type", QStringLiteral("heightV2")));
    EXPECT_EQ(row.id(), 14);
    EXPECT_EQ(row.type(), QStringLiteral("heightV2"));
}

TEST_F(BrushPackageModelTest, TheScreensCreateAndReadTheTypesInQml)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    BrushModel bound;
    bound.setBrush(engineBrush(QStringLiteral("brushB")));

    QQmlEngine engine;
    QString errors;
    std::unique_ptr<QObject> root = createQml(engine, R"(
import QtQml 2.15
import orvina 1.0
QtObject {
    property var brush
    property BrushRecentlyPackage recent: BrushRecentlyPackage {}
    property BrushBlendTypeModel row: BrushBlendTypeModel { name: "叠加"; type: "Overlay" }
    property BrushModel blank: BrushModel {}
    property string recentId: recent.id
    property bool recentFlag: recent.isRecently
    property string rowType: row.type
    function rowId() { row.id = 6; return row.id }
    property real blankWidth: blank.width
    property real brushWidth: brush ? brush.width : -1
    property string brushName: brush ? brush.name : ""
    property bool dual: brush ? brush.hasDualBrush() : true
    function widen() { brush.width = brush.width + 5 }
}
)",
                                              &errors);
    ASSERT_TRUE(root) << errors.toStdString();
    root->setProperty("brush", QVariant::fromValue<QObject*>(&bound));
    EXPECT_EQ(root->property("recentId").toString(), QStringLiteral("RecentlyUsed"));
    EXPECT_TRUE(root->property("recentFlag").toBool());
    EXPECT_EQ(root->property("rowType").toString(), QStringLiteral("Overlay"));
    EXPECT_EQ(callQml(root.get(), "rowId").toInt(), 6);
    EXPECT_EQ(root->property("blankWidth").toDouble(), 0.0);
    EXPECT_EQ(root->property("brushName").toString(), QStringLiteral("B"));
    EXPECT_FALSE(root->property("dual").toBool());
    const double before = root->property("brushWidth").toDouble();
    EXPECT_DOUBLE_EQ(before, bound.width());
    callQml(root.get(), "widen");
    EXPECT_DOUBLE_EQ(root->property("brushWidth").toDouble(), double(bound.width()));
    EXPECT_NE(root->property("brushWidth").toDouble(), before);
}

} // namespace
} // namespace orv::test::brushmodel

} // namespace brushmodel_package_test
