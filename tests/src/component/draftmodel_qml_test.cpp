// The screens' view of the draft models: the QML types exist under their
// names, properties read as declared, and a page can fill the new-canvas
// model and create a draft through the draft manager singleton.
#include "../manager/store_fixture.h"

#include "main/QmlRegistration.h"

#include "../main/qml_test_util.h"

#include <QQmlEngine>

#include <mutex>

namespace draftmodel_qml_test {

namespace {

using orv::test::DraftStoreTest;

TEST_F(DraftStoreTest, ScreensCreateTheModelsAndADraftFromQml)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    QQmlEngine engine;
    QString errors;
    auto object = orv::test::createQml(engine, R"(
        import QtQml
        import orvina 1.0
        QtObject {
            property DraftModel looseDraft: DraftModel {}
            property DraftFolderModel looseFolder: DraftFolderModel {}
            property DrawReferInfo refer: DrawReferInfo { openRefer: true; referImages: ["/r.png"] }
            property NewDraftParamsModel params: NewDraftParamsModel {
                title: "页面"; width: 800.6; height: 600; unit: 2.9; ppi: 96.9
            }
            function run() {
                var made = DraftManager.createDraft(params, null)
                return [looseDraft.isFolder, looseDraft.ownerId, looseDraft.name,
                        looseFolder.isFolder, looseFolder.modelType, looseFolder.subCount,
                        refer.openRefer, refer.referImages.length,
                        params.unit, params.ppi, params.width,
                        made ? made.name : "", made ? made.canvasWidth : -1, made ? made.isFolder : true]
            }
        }
    )", &errors);
    ASSERT_TRUE(object) << errors.toStdString();
    const QVariantList r = orv::test::callQml(object.get(), "run").toList();
    ASSERT_EQ(r.size(), 14);
    EXPECT_FALSE(r[0].toBool());
    EXPECT_EQ(r[1].toInt(), -1);
    EXPECT_EQ(r[2].toString(), QString());
    EXPECT_TRUE(r[3].toBool());
    EXPECT_EQ(r[4].toString(), QStringLiteral("DraftFolderModel"));
    EXPECT_EQ(r[5].toInt(), 0);
    EXPECT_TRUE(r[6].toBool());
    EXPECT_EQ(r[7].toInt(), 1);
    EXPECT_EQ(r[8].toDouble(), 2.0);
    EXPECT_EQ(r[9].toDouble(), 96.0);
    EXPECT_EQ(r[10].toDouble(), 800.0);
    EXPECT_EQ(r[11].toString(), QStringLiteral("页面"));
    EXPECT_EQ(r[12].toInt(), 800);
    EXPECT_FALSE(r[13].toBool());
}

} // namespace

} // namespace draftmodel_qml_test
