#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "main/QmlRegistration.h"

#include "anim/AnimTrackManager.h"
#include "helper/AppInfo.h"
#include "manager/AnimationManager.h"
#include "helper/SettingsHelper.h"
#include "manager/BrushStoreManager.h"
#include "paint/OrvCanvasThumbView.h"
#include "paint/OrvFrameThumbView.h"
#include "paint/OrvPaintView.h"
#include "paint/OrvReferImagesView.h"
#include "paint/view/ViewSeams.h"
#include "qml_test_util.h"

#include <gtest/gtest.h>

#include <QQmlEngine>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace {

using orv::app::StartMode;
using orv::test::createQml;
using orv::test::registerQmlTypesOnce;
using orv::test::WarningLog;

class QmlRegistration : public ::testing::TestWithParam<StartMode> {
protected:
    void SetUp() override { registerQmlTypesOnce(); }
};

TEST_P(QmlRegistration, ModuleKitAndSharedObjectsLoadTogether)
{
    QQmlEngine engine;
    orv::app::setupQmlEngine(engine, GetParam());
    WarningLog log;
    QString errors;
    auto object = createQml(engine, R"(
        import QtQuick
        import orvina 1.0
        import OrvKit
        QtObject {
            property int none: CrashPrompt.NoCrashPrompt
            property int driver: CrashPrompt.GraphicsDriverPrompt
            property int service: CrashPrompt.CustomerServicePrompt
            property QtObject settings: SettingsHelper
            property QtObject info: AppInfo
            property color window: KitTheme.windowColor
        }
    )", &errors);
    ASSERT_TRUE(object) << errors.toStdString();
    EXPECT_EQ(object->property("none").toInt(), 0);
    EXPECT_EQ(object->property("driver").toInt(), 1);
    EXPECT_EQ(object->property("service").toInt(), 2);
    EXPECT_EQ(object->property("settings").value<QObject*>(), SettingsHelper::instance());
    EXPECT_EQ(object->property("info").value<QObject*>(), AppInfo::instance());
    EXPECT_TRUE(object->property("window").value<QColor>().isValid());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothModes, QmlRegistration,
                         ::testing::Values(StartMode::Normal, StartMode::CrashPrompt));

TEST(QmlRegistrationEnums, CrashPromptCannotBeCreated)
{
    registerQmlTypesOnce();
    QQmlEngine engine;
    QString errors;
    auto object = createQml(engine, "import orvina 1.0\nCrashPrompt {}\n", &errors);
    EXPECT_FALSE(object);
    EXPECT_TRUE(errors.contains(QStringLiteral("Enum values only"))) << errors.toStdString();
}

// The timeline's and the frame strip's names: the two singletons are the
// process-wide instances, the list models are made by QML, and the row types
// are known by name but only handed over.
TEST(QmlRegistrationAnimation, TheTimelineAndFrameStripNamesAreRegistered)
{
    registerQmlTypesOnce();
    QQmlEngine engine;
    WarningLog log;
    QString errors;
    auto object = createQml(engine, R"(
        import QtQuick
        import orvina 1.0
        QtObject {
            property QtObject tracks: AnimTrackManager
            property QtObject frames: AnimationManager
            property QtObject trackList: AnimTrackListModel {}
            property QtObject frameList: FrameListModel {}
        }
    )", &errors);
    ASSERT_TRUE(object) << errors.toStdString();
    EXPECT_EQ(object->property("tracks").value<QObject*>(), orv::app::AnimTrackManager::instance());
    EXPECT_EQ(object->property("frames").value<QObject*>(), orv::app::AnimationManager::instance());
    auto* trackList = object->property("trackList").value<QObject*>();
    ASSERT_NE(trackList, nullptr);
    EXPECT_STREQ(trackList->metaObject()->className(), "orv::app::AnimTrackListModel");
    auto* frameList = object->property("frameList").value<QObject*>();
    ASSERT_NE(frameList, nullptr);
    EXPECT_STREQ(frameList->metaObject()->className(), "orv::app::FrameListModel");
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
    // The singletons stay the program's when the engine goes.
    EXPECT_EQ(QQmlEngine::objectOwnership(orv::app::AnimTrackManager::instance()), QQmlEngine::CppOwnership);
    EXPECT_EQ(QQmlEngine::objectOwnership(orv::app::AnimationManager::instance()), QQmlEngine::CppOwnership);

    for (const char* name : {"AnimTrackModel", "AnimFrameListModel", "AnimFrameModel", "FrameModel"}) {
        SCOPED_TRACE(name);
        QString refused;
        auto made = createQml(engine, QByteArray("import orvina 1.0\n") + name + " {}\n", &refused);
        EXPECT_FALSE(made);
        // Refused as a type QML cannot make, not as an unknown name.
        EXPECT_FALSE(refused.contains(QStringLiteral("is not a type"))) << refused.toStdString();
        EXPECT_FALSE(refused.isEmpty());
    }
}

// The frame strip's thumbnails find their engine frames through the frame
// list once the types are registered.
TEST(QmlRegistrationAnimation, TheFrameThumbnailFactoryIsInstalled)
{
    registerQmlTypesOnce();
    EXPECT_TRUE(bool(orv::app::OrvFrameThumbView::thumbFactory()));
}

} // namespace

namespace {

// The canvas item's hooks as the program installs them: by its singletons
// at start and by the items that register themselves when made.
TEST(QmlRegistrationHooks, TheCanvasItemsHooksAreInstalledWhereTheSeamListSays)
{
    using orv::app::OrvPaintView;
    registerQmlTypesOnce();
    // What starts each installer in the program.
    std::unique_ptr<orv::app::OrvReferImagesView> board;
    std::unique_ptr<orv::app::OrvCanvasThumbView> thumb;
    const std::map<std::string_view, std::function<void()>> start{
        {orv::seams::kProgramStart, [] {}}, // done above
        {"orv::app::BrushManager::instance", [] { orv::app::BrushManager::instance(); }},
        {"orv::app::CloudDraftImplManager::instance", [] { orv::app::CloudDraftImplManager::instance(); }},
        {"orv::app::OrvReferImagesView::OrvReferImagesView",
         [&] { board = std::make_unique<orv::app::OrvReferImagesView>(); }},
        {"orv::app::OrvCanvasThumbView::OrvCanvasThumbView",
         [&] { thumb = std::make_unique<orv::app::OrvCanvasThumbView>(); }},
    };
    const OrvPaintView::LaterHooks& hooks = OrvPaintView::laterHooks();
    const std::map<std::string_view, std::function<bool()>> installed{
        {"orv::app::OrvPaintView::laterHooks().draftOfModel", [&] { return bool(hooks.draftOfModel); }},
        {"orv::app::OrvPaintView::laterHooks().layerModel", [&] { return bool(hooks.layerModel); }},
        {"orv::app::OrvPaintView::laterHooks().lastBrushId", [&] { return bool(hooks.lastBrushId); }},
        {"orv::app::OrvPaintView::laterHooks().updateBrushThumb", [&] { return bool(hooks.updateBrushThumb); }},
        {"orv::app::OrvPaintView::laterHooks().resetCurrentBrushAlpha",
         [&] { return bool(hooks.resetCurrentBrushAlpha); }},
        {"orv::app::OrvPaintView::laterHooks().animTrackManager", [&] { return bool(hooks.animTrackManager); }},
        {"orv::app::OrvPaintView::laterHooks().editDraftChanged", [&] { return bool(hooks.editDraftChanged); }},
        {"orv::app::OrvPaintView::currentReferImagesItem()",
         [] { return bool(OrvPaintView::currentReferImagesItem()); }},
        {"orv::app::OrvPaintView::currentCanvasThumbItem()",
         [] { return bool(OrvPaintView::currentCanvasThumbItem()); }},
    };
    int checked = 0;
    for (const orv::seams::Seam& seam : orv::seams::kSeams) {
        if (seam.name.substr(0, 10) != "orv::app::" || !seam.wired)
            continue;
        const std::string name(seam.name);
        const auto starter = start.find(seam.installer);
        const auto check = installed.find(seam.name);
        ASSERT_NE(starter, start.end()) << name << ": installed by " << std::string(seam.installer);
        ASSERT_NE(check, installed.end()) << name;
        starter->second();
        EXPECT_TRUE(check->second()) << name;
        ++checked;
    }
    EXPECT_EQ(checked, int(installed.size()));
    // The sync manager's hook reads the draft model of every opened draft;
    // later canvas tests of this binary open drafts with stand-in models.
    OrvPaintView::laterHooks().editDraftChanged = nullptr;
}

} // namespace
