#pragma once

// The program's brush singleton; the wrappers it hands to QML live in
// src/component.
// Named apart from the engine's BrushManager.h so no include path picks the
// engine's class by mistake.
#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "component/BrushBlendTypeModel.h"
#include "component/BrushModel.h"
#include "component/BrushPackage.h"

#include <functional>
#include <memory>

class IOrvBrush;
class IOrvBrushManager;
class IOrvBrushPackage;
struct OrvPresetImage;

namespace orv::app {

class BrushManager;

// Runs tasks on the global thread pool one after another. A task asked for
// while another runs waits in the queue; the asking (GUI) thread never blocks.
// Each task is prepared on the owner's thread when its turn comes.
class SerialPoolQueue {
public:
    using Job = std::function<void()>;
    using Prepare = std::function<Job()>;

    explicit SerialPoolQueue(QObject* owner);
    ~SerialPoolQueue();
    void enqueue(Prepare prepare);
    // True while a task runs or waits. Owner's thread.
    bool busy() const { return m_running || !m_pending.isEmpty(); }
    // Drops waiting tasks and blocks until the running one has returned.
    void waitIdle();

private:
    void startNext();

    struct Shared;
    QObject* m_owner;
    std::shared_ptr<Shared> m_shared;
    QList<Prepare> m_pending;
    bool m_running = false;
};

// The brush library for the screens: packages, brushes and the current brush
// as cached wrappers, imports and exports, preset images, widths and the
// blend-mode tables. GUI thread, except the library load and the imports,
// which run on the global thread pool and hand their results back.
class BrushManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(orv::app::BrushModel* currentBrush READ getCurrentBrush WRITE setCurrentBrush NOTIFY
                   currentBrushChanged)
    Q_PROPERTY(QJsonArray errors READ errors WRITE setErrors NOTIFY errorsChanged)
    Q_PROPERTY(bool isInitBrushCompleted READ isInitBrushCompleted WRITE setIsInitBrushCompleted NOTIFY
                   isInitBrushCompletedChanged)
    Q_PROPERTY(QStringList brushIds READ brushIds WRITE setBrushIds NOTIFY brushIdsChanged)

public:
    static BrushManager* instance();
    // Lets the canvas item read the last-used brush ids, forward thumbnail
    // news and reset the current brush's opacity. Done when the singleton is
    // made, which start-up does before any canvas exists.
    static void installCanvasHook();
    ~BrushManager() override;

    // The engine's brush library. On the GUI thread, nothing while the first
    // load builds it: the engine makes every other caller wait for that.
    static IOrvBrushManager* engineLibrary();

    static constexpr float kMinWScale = 0.01f;
    static constexpr float kMaxWScale = 10.0f;
    static constexpr float kScaleBase = 500.0f;

    QJsonArray errors() const { return m_errors; }
    void setErrors(const QJsonArray& value);
    bool isInitBrushCompleted() const { return m_isInitBrushCompleted; }
    void setIsInitBrushCompleted(bool value);
    QStringList brushIds() const { return m_brushIds; }
    void setBrushIds(const QStringList& value);

    // Last-used brush ids; any thread. The draw screen takes the pen's and
    // the leaf's back when the lasso fill comes and goes.
    Q_INVOKABLE QString lastBrushIdForBrush() const;
    Q_INVOKABLE QString lastBrushIdForEraser() const;
    Q_INVOKABLE QString lastBrushIdForLeaf() const;
    Q_INVOKABLE QString lastBrushIdForTumo() const;

    // Native only: the preset lists hold engine records QML cannot read.
    QList<OrvPresetImage*> getPresetShape(int w, int h);
    QList<OrvPresetImage*> getPresetTexture(int w, int h);

    // The one cached wrapper per id; null for null. Native only: QML never
    // holds engine objects.
    BrushPackage* getBrushPackage(IOrvBrushPackage* package);
    BrushModel* getBrushModel(IOrvBrush* brush);

    // For the upload code of other subsystems.
    bool exportBrushes(const QList<BrushModel*>& brushes, const QString& path);

    // True while the library load or an import runs or waits.
    bool loadBusy() const { return m_loadQueue.busy(); }
    bool importBusy() const { return m_importQueue.busy(); }
    int cachedBrushCount() const { return int(m_brushCache.size()); }
    int cachedPackageCount() const { return int(m_packageCache.size()); }

    Q_INVOKABLE float getDefaultBrushWMaxScale() const { return kMaxWScale; }
    Q_INVOKABLE float getDefaultBrushWMinScale() const { return kMinWScale; }
    Q_INVOKABLE float getDefaultBrushScaleBase() const { return kScaleBase; }

    Q_INVOKABLE int getCount(int brushType);
    Q_INVOKABLE QList<orv::app::BrushPackage*> getPackageList();
    Q_INVOKABLE QList<orv::app::BrushPackage*> getPackageListByType(int brushType);
    Q_INVOKABLE orv::app::BrushModel* getBrushById(const QString& id, int brushType);
    Q_INVOKABLE QList<orv::app::BrushModel*> getBrushes(const QStringList& ids, int brushType);
    Q_INVOKABLE orv::app::BrushPackage* getBrushPackageById(const QString& id);
    Q_INVOKABLE orv::app::BrushPackage* getBrushPackageOfBrush(const QString& brushId);
    Q_INVOKABLE QStringList queryBrushIds(const QStringList& ids) const;
    Q_INVOKABLE void clearAllMap();
    Q_INVOKABLE orv::app::BrushModel* getCurrentBrush();
    Q_INVOKABLE void setCurrentBrush(orv::app::BrushModel* brush);
    Q_INVOKABLE void refreshCurrentBrush();
    Q_INVOKABLE void resetParams();
    Q_INVOKABLE void saveAsDefaultParams();
    Q_INVOKABLE void positionBrushOrGroup(const QString& id);
    Q_INVOKABLE void setLastBrushId(int brushType, const QString& brushId);
    Q_INVOKABLE void initBrushDataAsync();

    Q_INVOKABLE orv::app::BrushPackage* createNewPkg(const QString& name, bool isSalixLeaf);
    Q_INVOKABLE orv::app::BrushModel* createNewBrush(orv::app::BrushModel* baseBrush, orv::app::BrushPackage* targetPkg,
                                                     const QString& name, const QString& shapePath);
    Q_INVOKABLE bool deleteBrush(orv::app::BrushModel* brush);
    Q_INVOKABLE bool deleteBrushList(const QList<orv::app::BrushModel*>& brush);
    Q_INVOKABLE bool deletePkg(orv::app::BrushPackage* pkg);
    Q_INVOKABLE bool deletePkgList(const QList<orv::app::BrushPackage*>& pkg);
    Q_INVOKABLE bool deletePkgIfEmpty(orv::app::BrushPackage* pkg);
    Q_INVOKABLE bool moveBrush(orv::app::BrushModel* brush, orv::app::BrushPackage* targetPkg);
    Q_INVOKABLE bool moveBrush(orv::app::BrushModel* brush, orv::app::BrushModel* targetBrush, bool insertAfterTarget,
                               const QList<orv::app::BrushModel*>& mutiSelectList);
    Q_INVOKABLE bool moveBrushPkg(orv::app::BrushPackage* brushPkg, orv::app::BrushPackage* targetPkg);

    Q_INVOKABLE void beginImportBrush();
    Q_INVOKABLE void endImportBrush();
    Q_INVOKABLE void appendBrushId(const QString& id);
    Q_INVOKABLE bool importBrushes(const QString& path, orv::app::BrushPackage* targetPkg);
    Q_INVOKABLE bool importBrushes(const QString& path) { return importBrushes(path, nullptr); }
    Q_INVOKABLE bool importMarketBrushes(const QString& path, orv::app::BrushPackage* targetPkg);
    Q_INVOKABLE bool importMarketBrushes(const QString& path) { return importMarketBrushes(path, nullptr); }
    // Queued imports: each returns at once with the ticket its importFinish
    // carries, so that a caller knows its own answer among others'.
    Q_INVOKABLE int importBrushesSync(const QString& path, orv::app::BrushPackage* targetPkg);
    Q_INVOKABLE int importBrushesSync(const QString& path) { return importBrushesSync(path, nullptr); }
    Q_INVOKABLE int importBrushesSync(const QVariantList& paths, orv::app::BrushPackage* targetPkg);
    Q_INVOKABLE int importBrushesSync(const QVariantList& paths)
    {
        return importBrushesSync(paths, static_cast<BrushPackage*>(nullptr));
    }
    Q_INVOKABLE int importBrushesSync(const QVariantList& paths, const QList<orv::app::BrushPackage*>& pkgs);
    Q_INVOKABLE bool exportUserBrushes(const QList<orv::app::BrushModel*>& brushes, const QString& path);

    Q_INVOKABLE int getPresetShapeCount();
    Q_INVOKABLE QStringList getPresetTextureNameList();
    Q_INVOKABLE QString getPresetPathByIndex(int index, bool isShape) const;
    Q_INVOKABLE QImage getPresetImageByIndex(int index, bool isShape) const;
    Q_INVOKABLE QImage getPresetImageByPath(const QString& path, bool isShape) const;
    Q_INVOKABLE bool isCustomShapeTex(const QString& path) const;
    Q_INVOKABLE QImage readImage(const QString& path, int w, int h);

    Q_INVOKABLE float getBruWMax(orv::app::BrushModel* brush);
    Q_INVOKABLE float getMaxWidth1(orv::app::BrushModel* brush, int brushType);
    Q_INVOKABLE float getBrushWMaxScale(orv::app::BrushModel* brush, int brushType);
    Q_INVOKABLE float getBrushWScale(orv::app::BrushModel* brush, int brushType);
    Q_INVOKABLE float getWidth1(orv::app::BrushModel* mainBrush, bool assist, int brushType);
    Q_INVOKABLE void setBrushWidth(orv::app::BrushModel* brush, float brushWidth, int brushType, bool isAssistBrush);
    Q_INVOKABLE void setBrushWScale(orv::app::BrushModel* mainBrush, bool assist, float brushWidth, int brushType);
    Q_INVOKABLE void setBrushDiffParamValue(orv::app::BrushModel* brush, float newVal, int brushType, int paramsType);

    Q_INVOKABLE QList<orv::app::BrushBlendTypeModel*> getBlendModelList();
    Q_INVOKABLE QList<orv::app::BrushBlendTypeModel*> getRenderBlendModelList();
    Q_INVOKABLE orv::app::BrushBlendTypeModel* getBlendModelByType(int blendType);
    Q_INVOKABLE orv::app::BrushBlendTypeModel* getBlendTypeByStr(const QString& blendTypeStr);

signals:
    void errorsChanged();
    void isInitBrushCompletedChanged();
    void brushIdsChanged();
    void currentBrushChanged();
    void brushColorChanged();
    void brushInfoChanged();
    void assistBrushChanged();
    void mainAndassistBrushChanged();
    void assistBrushDeleted();
    void updateBrushThumb(QString brushId);
    void importFinish(bool success, int ticket);
    void importStart();
    void brushPositionChanged(QString brushId);
    void packageRemoved(QString packageId);

private:
    BrushManager();

    using ErrorPairs = QList<QPair<QString, QString>>;
    bool processImportResult(const QString& path, bool success, const ErrorPairs& errors, const QStringList& ids);
    // The engine import, then its result stored: at once on the GUI thread,
    // handed over from a pool thread.
    bool runImport(const QString& path, IOrvBrushPackage* package, bool market);
    int enqueueImport(std::function<bool(const QList<IOrvBrushPackage*>&, const QList<bool>&)> work,
                      const QList<QPointer<BrushPackage>>& packages);
    // Forgets the wrappers of brushes the engine no longer has: detached,
    // out of the cache, deleted later.
    void dropBrushModels(const QList<BrushModel*>& models);
    void dropPackageModels(const QList<BrushPackage*>& models);
    QList<BrushModel*> cachedBrushesOfPackages(const QStringList& packageIds) const;
    void fillShapes(int w, int h);
    void fillTextures(int w, int h);
    float maxWidthOf(BrushModel* brush);
    BrushModel* sizingBrush(BrushModel* main, bool assist);

    QJsonArray m_errors;
    bool m_isInitBrushCompleted = false;
    QStringList m_brushIds;
    QMap<QString, BrushModel*> m_brushCache;
    QMap<QString, BrushPackage*> m_packageCache;
    QList<BrushBlendTypeModel*> m_blendTable;
    QList<BrushBlendTypeModel*> m_layerBlendTable;
    // The screens' image refills read these on pool threads while the GUI
    // thread may fill them first.
    mutable QMutex m_presetMutex;
    QList<OrvPresetImage*> m_presetShapes;
    QList<OrvPresetImage*> m_presetTextures;
    mutable QMutex m_lastIdsMutex;
    QString m_lastPen;
    QString m_lastEraser;
    QString m_lastTumo;
    QString m_lastLeaf;
    SerialPoolQueue m_importQueue;
    int m_lastImportTicket = 0;
    SerialPoolQueue m_loadQueue;
};

} // namespace orv::app
