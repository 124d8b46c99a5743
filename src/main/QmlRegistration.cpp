#include "main/QmlRegistration.h"

#include "cloudDraft/common/CommonCallback.h"
#include "component/GlobalKeyListener.h"
#include "component/Network.h"
#include "component/ShortcutStore.h"
#include "controller/CommonController.h"
#include "controller/CourseController.h"
#include "controller/CrashController.h"
#include "controller/DraftController.h"
#include "controller/LoginController.h"
#include "controller/MaterialCloudController.h"
#include "controller/MediaController.h"
#include "controller/ProductController.h"
#include "controller/PublishController.h"
#include "controller/UpdateController.h"
#include "controller/UserController.h"
#include "controller/WorkController.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "manager/ColorSpaceManager.h"
#include "manager/CommonSettingManager.h"
#include "manager/PaintCommonManager.h"
#include "manager/DraftEngineManager.h"
#include "manager/DraftPaintManager.h"
#include "manager/DraftStoreManager.h"
#include "manager/TabletInputManager.h"
#include "paint/OrvPaintView.h"
#include "paint/OrvPaintVideoView.h"
#include "paint/OrvCanvasThumbView.h"
#include "paint/OrvNavigatorView.h"
#include "paint/OrvReferImagesView.h"
#include "manager/UserManager.h"
#include "manager/DraftLayerManager.h"
#include "manager/DraftToolManager.h"
#include "manager/BrushStoreManager.h"
#include "manager/CloudDeskManager.h"
#include "paint/OrvFrameThumbView.h"
#include "paint/OrvTextPreview.h"
#include "paint/OrvThumbItems.h"
#include "paint/PressureTestPad.h"
#include "component/DrawImageDropArea.h"
#include "component/ScreenImages.h"
#include "component/TintedIconProvider.h"
#include "component/DrawPath.h"
#include "component/CircularReveal.h"
#include "component/CloudFolderInfo.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/common/SimpleDraftEventListener.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/Draft.h"
#include "cloudDraft/model/DraftFolder.h"
#include "cloudDraft/model/ListPairs.h"
#include "component/ColorConvert.h"
#include "component/DraftImageAsyncProvider.h"
#include "component/RoundedImageProvider.h"
#include "component/WhiteBlackFilter.h"
#include "component/ChannelData.h"
#include "component/DraftFilterParamModel.h"
#include "component/HomeItemsModel.h"
#include "model/BackGroundParamListModel.h"
#include "model/BackGroundParamListModel2.h"
#include "component/DrawColorCMYK.h"
#include "component/DrawColorViewImpl.h"
#include "component/DrawHueRing.h"
#include "component/HighlightOverlay.h"
#include "component/ImageItem.h"
#include "anim/AnimFrameModel.h"
#include "anim/AnimTrackManager.h"
#include "anim/AnimTrackModel.h"
#include "manager/AnimationManager.h"
#include "model/FrameListModel.h"

#include <QJSEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace orv::app {
namespace {

// One helper per kind of registration, so that each type is one line of the
// list below.

// QML creates it with its default constructor.
template <typename T>
void creatable(const char* name)
{
    qmlRegisterType<T>(kQmlModule, kQmlModuleMajor, kQmlModuleMinor, name);
}

// Named for QML, which only receives instances from native code.
template <typename T>
void handedOver(const char* name)
{
    qmlRegisterUncreatableType<T>(kQmlModule, kQmlModuleMajor, kQmlModuleMinor, name, QString());
}

// Uncreatable; carries the enumerations of a class under a name of its own.
void enumHolder(const QMetaObject& meta, const char* name, const char* reason)
{
    qmlRegisterUncreatableMetaObject(meta, kQmlModule, kQmlModuleMajor, kQmlModuleMinor, name,
                                     QString::fromLatin1(reason));
}

enum class Owner { QmlEngine, Native };

// The class's process-wide instance. Left without a parent and an ownership
// mark, it belongs to the QML engine, which deletes it at the end of main.
template <typename T>
void singleton(const char* name, Owner owner = Owner::QmlEngine)
{
    qmlRegisterSingletonType<T>(kQmlModule, kQmlModuleMajor, kQmlModuleMinor, name,
                                [owner](QQmlEngine*, QJSEngine*) -> QObject* {
                                    T* object = T::instance();
                                    if (owner == Owner::Native)
                                        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
                                    return object;
                                });
}

} // namespace

QUrl launcherUrl(StartMode mode)
{
    return QUrl(mode == StartMode::CrashPrompt ? QStringLiteral("qrc:/App2.qml") : QStringLiteral("qrc:/App.qml"));
}

void registerQmlTypes()
{
    // Types and enumeration holders, in the module's order.
    enumHolder(SettingsHelper::staticMetaObject, "CrashPrompt", "Enum values only");
    creatable<DraftEngineManager>("DraftEngineManager");
    creatable<OrvPaintView>("OrvPaintView");
    creatable<OrvPaintVideoView>("OrvPaintVideoView");
    creatable<OrvCanvasThumbView>("OrvCanvasThumbView");
    creatable<OrvNavigatorView>("OrvNavigatorView");
    creatable<OrvReferImagesView>("OrvReferImagesView");
    creatable<OrvBrushPreview>("OrvBrushPreview");
    creatable<OrvBrushThumbView>("OrvBrushThumbView");
    creatable<OrvLayerThumbView>("OrvLayerThumbView");
    creatable<OrvLayerMaskThumbView>("OrvLayerMaskThumbView");
    creatable<OrvFrameThumbView>("OrvFrameThumbView");
    creatable<OrvOpenGLView>("OrvOpenGLView");
    creatable<OrvWinSnapshotView>("OrvWinSnapshotView");
    creatable<OrvTextPreview>("OrvTextPreview");
    creatable<PressureTestPad>("PressureTestPad");
    creatable<UserManager>("UserManager");
    creatable<DraftModel>("DraftModel");
    creatable<DraftFolderModel>("DraftFolderModel");
    creatable<HomeItemsModel>("HomeItemsModel");
    creatable<NewDraftParamsModel>("NewDraftParamsModel");
    creatable<DrawReferInfo>("DrawReferInfo");
    creatable<DrawImageDropArea>("DrawImageDropArea");
    creatable<BrushModel>("BrushModel");
    creatable<BrushPackage>("BrushPackage");
    creatable<BrushRecentlyPackage>("BrushRecentlyPackage");
    creatable<BrushBlendTypeModel>("BrushBlendTypeModel");
    creatable<DrawPath>("DrawPath");
    creatable<DraftLayerOrGroupModel>("DraftLayerOrGroupModel");
    creatable<DraftLayerBackgrounModel>("DraftLayerBackgrounModel");
    creatable<AssistLineParamsModel>("AssistLineParamsModel");
    creatable<CircularReveal>("CircularReveal");
    creatable<WhiteBlackFilter>("WhiteBlackFilter");
    creatable<ColorConvert>("ColorConvert");
    creatable<CloudFileInfo>("CloudFileInfo");
    creatable<CloudFolderInfo>("CloudFolderInfo");
    creatable<CloudFileProduct>("CloudFileProduct");
    creatable<CloudFileProductUser>("CloudFileProductUser");
    creatable<DraftFilterParamModel>("DraftFilterParamModel");
    creatable<ChannelData>("ChannelData");
    creatable<BackGroundParamModel>("BackGroundParamModel");
    creatable<BackGroundParamListModel>("BackGroundParamListModel");
    creatable<BackGroundParamListModel2>("BackGroundParamListModel2");
    creatable<ImageItem>("ImageItem");
    creatable<DrawColorViewImpl>("DrawColorViewImpl");
    creatable<DrawHueRing>("DrawHueRing");
    creatable<DrawColorCMYK>("DrawColorCMYK");
    creatable<HighlightOverlay>("HighlightOverlay");
    // The animation timeline and the frame strip.
    creatable<AnimTrackListModel>("AnimTrackListModel");
    handedOver<AnimTrackModel>("AnimTrackModel");
    handedOver<AnimFrameListModel>("AnimFrameListModel");
    handedOver<AnimFrameModel>("AnimFrameModel");
    creatable<FrameListModel>("FrameListModel");
    handedOver<FrameModel>("FrameModel");
    // The HTTP client's request, outcome and cache-mode types.
    creatable<NetworkCallable>("NetworkCallable");
    creatable<NetworkParams>("NetworkParams");
    enumHolder(NetworkType::staticMetaObject, "NetworkType", "Access to enums & flags only");
    creatable<DraftController>("DraftController");
    creatable<CourseController>("CourseController");
    creatable<CrashController>("CrashController");
    creatable<WorkController>("WorkController");
    creatable<MaterialCloudController>("MaterialCloudController");
    creatable<ProductController>("ProductController");
    creatable<PublishController>("PublishController");
    // The account controllers.
    creatable<UpdateController>("UpdateController");
    creatable<LoginController>("LoginController");
    creatable<UserController>("UserController");
    creatable<MediaController>("MediaController");
    creatable<CommonController>("CommonController");
    qRegisterMetaType<MediaDataDevice*>();
    // The cloud draft records the draft lists show.
    creatable<CloudDraft>("CloudDraft");
    creatable<CloudDraftFolder>("CloudDraftFolder");
    // The draft list entries and the receiver of the cloud draft events.
    creatable<Draft>("Draft");
    creatable<DraftFolder>("DraftFolder");
    creatable<CustomPair>("CustomPair");
    creatable<IntStringPair>("IntStringPair");
    creatable<SimpleDraftEventListener>("SimpleDraftEventListener");
    // The cloud draft manager's request callback.
    creatable<CommonCallback>("CommonCallback");

    // Singletons come after every type: some names are registered as a
    // creatable type first and then, under the same name, as the singleton
    // the screens use.
    singleton<DraftEngineManager>("DraftEngineManager", Owner::Native);
    singleton<DraftPaintManager>("DraftPaintManager", Owner::Native);
    singleton<DraftManager>("DraftManager", Owner::Native);
    singleton<TabletInputManager>("TabletInputManager", Owner::Native);
    singleton<PaintCommonManager>("PaintCommonManager", Owner::Native);
    singleton<CommonSettingManager>("CommonSettingManager", Owner::Native);
    singleton<ColorSpaceManager>("ColorSpaceManager", Owner::Native);
    singleton<UserManager>("UserManager", Owner::Native);
    singleton<DraftLayerManager>("DraftLayerManager", Owner::Native);
    singleton<DraftToolManager>("DraftToolManager", Owner::Native);
    // The canvas item names layers through the layer singleton's models.
    DraftLayerManager::installCanvasHook();
    DraftManager::installCanvasHook();
    singleton<BrushManager>("BrushManager", Owner::Native);
    singleton<AnimTrackManager>("AnimTrackManager", Owner::Native);
    singleton<AnimationManager>("AnimationManager", Owner::Native);
    // The canvas item reports the timeline through the track singleton, and
    // the frame strip's thumbnails are drawn from the frame list's frames.
    AnimTrackManager::installCanvasHook();
    FrameListModel::installThumbFactory();
    // The draft lists read cloud drafts, covers and counts from it.
    singleton<CloudDraftImplManager>("CloudDraftImplManager", Owner::Native);
    // The cloud desk screens upload through it.
    singleton<CloudDeskManager>("CloudDeskManager", Owner::Native);
    // The drawing window's keys, shared with every settings window.
    singleton<ShortcutStore>("ShortcutStore", Owner::Native);
}

void setupQmlEngine(QQmlEngine& engine, StartMode mode, GlobalKeyListener* keyListener)
{
    QQmlContext* root = engine.rootContext();
    // The shared objects live for the whole process; the engine never owns
    // them.
    root->setContextProperty(QStringLiteral("SettingsHelper"), SettingsHelper::instance());
    // The client keeps its replies and download records under the data root;
    // the screens never switch its log on.
    Network* network = Network::instance();
    network->setCacheDir(SettingsHelper::instance()->rootDir() + QStringLiteral("/storage/network"));
    network->setOpenLog(false);
    network->setInterceptor(engine.evaluate(QStringLiteral("(function() {})")));
    root->setContextProperty(QStringLiteral("Network"), network);
    root->setContextProperty(QStringLiteral("UserHelper"), UserHelper::instance());
    root->setContextProperty(QStringLiteral("AppInfo"), AppInfo::instance());
    // The screens' icons, the crash prompt's too.
    engine.addImageProvider(QStringLiteral("icon"), new TintedIconProvider);
    if (mode == StartMode::CrashPrompt)
        return;

    // Here follow the image holders, each with its provider under the same
    // name, then the draft-cover and the rounded-image providers.
    addScreenImages(engine);
    engine.addImageProvider(QStringLiteral("draftCoverImage"), new DraftImageAsyncProvider);
    engine.addImageProvider(QStringLiteral("roundedImage"), new RoundedImageProvider);
    if (keyListener)
        root->setContextProperty(QStringLiteral("keyListener"), keyListener);
}

} // namespace orv::app
