#pragma once

#include "BrushUpgradeSpace.h"
#include "common/Single.h"
#include "api/IOrvBrushManager.h"

#include <atomic>

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <mutex>

class Brush;
class BrushWraper;
struct BrushPackageEntity;

// What the brush manager needs of the current canvas view. The view side
// installs them; unset, there is no ready view.
struct BrushViewHooks {
    // A current view exists and is ready and initialised.
    std::function<bool()> isViewReady;
    // The ready view's current tool id.
    std::function<int()> currentToolId;
    // Runs fn on the view's asynchronous-call thread after delayMs, while
    // the view is still the current one.
    std::function<void(int delayMs, std::function<void()> fn)> postToView;
    std::function<void(BrushWraper*)> onCurrentBrushChanged;
    std::function<void(BrushWraper*)> onBrushColorChanged;
    std::function<void(BrushWraper*)> onBrushParamsChanged;
    // The host callback's thumbnail notice.
    std::function<void(BrushWraper*)> onBrushThumbUpdated;
};

// The engine's brush library: every brush package and, through them, every
// brush object; the three runtime brushes; the thumbnail cache; background
// saves of edited user brushes. The process-wide instance comes from
// getInstance; BrushManager::current() is the one the engine services name.
class BrushManager : public Single<BrushManager>, public IOrvBrushManager {
public:
    // Runs jobs on the engine's global IO thread: a delay in milliseconds
    // and the job.
    using IoPoster = std::function<void(int64_t delayMs, std::function<void()> job)>;
    // Reads one built-in resource as JSON, a path below ":/orveng/".
    using ResourceReader = std::function<QJsonDocument(const QString& path)>;
    // A new or imported brush or package sorts this far after the last one.
    static constexpr int kSortStep = 10;

    // Per brush id, the token of the newest pending background save (IO
    // thread only).
    QMap<QString, int64_t> saveTokens;
    int32_t userBrushSaveDelayMs = 3000;
    BrushWraper* selectionBrush = nullptr;
    // Whether the selection brush adds to the selection; set by the view's
    // selection settings on its render thread, read by the host.
    std::atomic<bool> selectionBrushAdditive{false};
    BrushWraper* liquefyBrush = nullptr;
    BrushWraper* antiAliasBrush = nullptr;
    QRecursiveMutex thumbMutex;
    QCache<QString, QImage> thumbCache{100};

    // The engine's own instance comes from getInstance. Another may be made
    // with its own resource reader and IO poster (a host that keeps a
    // library of its own); it starts with onInit like the engine's.
    explicit BrushManager(ResourceReader reader = {}, IoPoster poster = {});
    // Frees the selection, liquefy and anti-alias brushes it made; the
    // packages and library brushes are not its own to free.
    ~BrushManager() override;

    // Start-up; runs once, later calls do nothing.
    void onInit() override;

    // The interface.
    IOrvBrush* getCurrentBrush() override;
    void setCurrentBrush(IOrvBrush* brush) override;
    uint32_t getColor(bool fore) override;
    void setColor(bool fore, uint32_t argb) override;
    bool getUseForeColor() override;
    void setUseForeColor(bool use) override;
    QList<IOrvBrushPackage*> getPackageList() override;
    QList<IOrvBrushPackage*> getPackageListByType(int brushType) override;
    QList<IOrvBrush*> getBrushes(QStringList ids, int brushType) override;
    IOrvBrush* getBrushById(QString id, int brushType) override;
    IOrvBrushPackage* getBrushPackageById(QString id) override;
    IOrvBrushPackage* getBrushPackageOfBrush(QString brushId) override;
    IOrvBrushPackage* createNewPkg(QString name, bool salixLeaf) override;
    IOrvBrush* createNewBrush(IOrvBrush* templateBrush, IOrvBrushPackage* package, QString name,
                              QString shapeImagePath, bool save) override;
    bool deletePkg(QList<IOrvBrushPackage*> packages) override;
    bool deleteBrushes(QList<IOrvBrush*> brushes) override;
    bool moveBrush(IOrvBrush* brush, IOrvBrush* target, bool insertAfterTarget,
                   QList<IOrvBrush*> multiSelectList) override;
    bool moveBrush(IOrvBrush* brush, IOrvBrushPackage* target) override;
    bool moveBrushPkg(IOrvBrushPackage* pkg, IOrvBrushPackage* target) override;
    bool exportBrushes(QList<IOrvBrush*> brushes, QString path) override;
    bool isVidavOdevArivuFile(QString path) override;
    bool importBrushes(QString path, IOrvBrushPackage* package, QList<QPair<QString, QString>>& errors,
                       QList<QString>& ids) override;
    QList<OrvPresetImage*> getPresetShape(int w, int h) override;
    QList<OrvPresetImage*> getPresetTexture(int w, int h) override;
    QImage readImage(QString path, int w, int h) override;
    bool importMarketBrushes(QString path, IOrvBrushPackage* package, QList<QPair<QString, QString>>& errors,
                             QList<QString>& ids) override;

    // Lookups.
    BrushWraper* findBrushById(const QString& id);
    BrushWraper* getFirstBrushOfType(int brushType);
    BrushPackageEntity* packageById(const QString& id);
    QList<BrushPackageEntity*> packageEntities() const;

    // Colour rule: the engine's colours made opaque, into the record's
    // colour and hollow colour; the preset's opacity when resetAlpha.
    void applyBrushColors(Brush* brush, bool resetAlpha);
    void applyColorsToCurrentBrush(bool resetAlpha);
    // A colour 0xAARRGGBB with its channels divided by alpha and alpha 0xFF;
    // channels are clamped to full intensity.
    static uint32_t makeOpaque(uint32_t argb);

    // Debounced background save of an edited user brush; borrowed brush
    // objects are never saved.
    void asyncSaveUserBrush2Database(BrushWraper* brush);
    // Writes now the saves still waiting for their delay; IO thread (the
    // engine's exit flush).
    void flushPendingSaves();
    // The spacing update of new canvas views (render thread): appends the
    // brush objects it changed. Does nothing while no texture lookup is
    // installed, so the one-time conversion waits for real shape images.
    void updateBrushSpace(QList<BrushWraper*>& presets, QList<BrushWraper*>& users);
    // The texture manager's shape image facts; installed by the view side.
    static BrushShapeTextureLookup& shapeTextureLookup();

    // The built-in package ids, in the order of their setting resources'
    // table, and the sort index a built-in package is first stored with.
    static const QStringList& builtinPackageIds();
    static bool isBuiltinPackageId(const QString& id);
    static int defaultSortIndexOf(const QString& pkgId);
    static bool isRuntimeBrushId(const QString& id);

    // The manager the engine services name (the process-wide one unless a
    // host installed another); nullptr when none exists.
    static BrushManager* current();
    static BrushViewHooks& viewHooks();
    // A view is current and ready; false while the hooks are unset.
    static bool viewReady();
    // Turns brush objects and packages into engine database rows and back.
    static void installDatabaseCodec();

    void postIo(int64_t delayMs, std::function<void()> job);
    QJsonDocument readResource(const QString& path);

private:
    friend class Single<BrushManager>;
    BrushManager(const BrushManager&) = delete;
    BrushManager& operator=(const BrushManager&) = delete;

    struct UpdateLists {
        QList<BrushWraper*> users;
        QList<BrushWraper*> presets;
        QList<BrushPackageEntity*> packages;
    };
    struct PendingSave {
        int64_t token = 0;
        QString pkgId;
        QByteArray params;
        QByteArray diff;
        QString name;
        QString maskPath;
    };

    bool updateBuiltinPackages();
    BrushPackageEntity* updatePackageFromResource(const QString& path, const QList<BrushPackageEntity*>& stored,
                                   QList<BrushWraper*>& collected);
    int loadLibrary(UpdateLists& updates);
    void distributeTo(BrushPackageEntity* pkg, QList<BrushWraper*>& users, QList<BrushWraper*>& presets,
                      UpdateLists& updates);
    void resolveReferences(UpdateLists& updates);
    bool setUpRuntimeBrushes();
    void runBackgroundUpdate(const UpdateLists& updates);
    void writePendingSave(const QString& id, const PendingSave& save);
    QList<OrvPresetImage*> buildPresetList(bool shapes, int w, int h);

    ResourceReader m_reader;
    IoPoster m_poster;
    bool m_started = false;
    // Values of the pending saves by brush id (IO thread only).
    QMap<QString, PendingSave> m_pendingSaves;
    std::mutex m_presetMutex;
};
