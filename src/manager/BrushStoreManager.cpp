#include "manager/BrushStoreManager.h"

#include "manager/GuiThreadObject.h"
#include "paint/OrvPaintView.h"

#include "IOrvBrush.h"
#include "IOrvBrushManager.h"
#include "IOrvBrushPackage.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace orv::app {

namespace {

constexpr float kUnsetThreshold = 0.00001f;

IOrvBrushManager* engineBrushes()
{
    return BrushManager::engineLibrary();
}

IOrvBrush* engineBrushOf(const BrushModel* model)
{
    return model ? model->getInternalBrush() : nullptr;
}

IOrvBrushPackage* enginePackageOf(const BrushPackage* model)
{
    return model ? model->getInternalPackage() : nullptr;
}

float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

// The library's first call builds it. While the first load does that on the
// pool, the GUI thread gets nothing rather than waiting for the whole load.
IOrvBrushManager* BrushManager::engineLibrary()
{
    const BrushManager* self = instance();
    if (QThread::currentThread() == self->thread() && self->loadBusy() && !self->isInitBrushCompleted())
        return nullptr;
    return IOrvBrushManager::getBrushManager();
}

// ---- SerialPoolQueue ----

struct SerialPoolQueue::Shared {
    std::mutex mutex;
    std::condition_variable idle;
    bool running = false;
};

SerialPoolQueue::SerialPoolQueue(QObject* owner) : m_owner(owner), m_shared(std::make_shared<Shared>()) {}

SerialPoolQueue::~SerialPoolQueue()
{
    waitIdle();
}

void SerialPoolQueue::enqueue(Prepare prepare)
{
    m_pending.append(std::move(prepare));
    if (!m_running)
        startNext();
}

void SerialPoolQueue::startNext()
{
    while (!m_running && !m_pending.isEmpty()) {
        Prepare prepare = m_pending.takeFirst();
        Job job = prepare ? prepare() : Job();
        if (!job)
            continue;
        m_running = true;
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->running = true;
        }
        std::shared_ptr<Shared> shared = m_shared;
        QObject* owner = m_owner;
        SerialPoolQueue* self = this;
        QThreadPool::globalInstance()->start([job, shared, owner, self] {
            job();
            // Posted while the owner is certainly alive (its destructor waits
            // for the flag below); dropped if the owner goes before it runs.
            QMetaObject::invokeMethod(
                owner,
                [self] {
                    self->m_running = false;
                    self->startNext();
                },
                Qt::QueuedConnection);
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->running = false;
            shared->idle.notify_all();
        });
    }
}

void SerialPoolQueue::waitIdle()
{
    m_pending.clear();
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->idle.wait(lock, [this] { return !m_shared->running; });
}

// ---- BrushManager: life ----

BrushManager* BrushManager::instance()
{
    static BrushManager* const manager = [] {
        auto* m = onGuiThread(new BrushManager());
        installCanvasHook();
        return m;
    }();
    return manager;
}

void BrushManager::installCanvasHook()
{
    OrvPaintView::LaterHooks& hooks = OrvPaintView::laterHooks();
    hooks.lastBrushId = [](BrushType type) -> QString {
        BrushManager* m = BrushManager::instance();
        switch (type) {
        case BRUSH_TYPE_PEN:
            return m->lastBrushIdForBrush();
        case BRUSH_TYPE_ERASER:
            return m->lastBrushIdForEraser();
        case BRUSH_TYPE_LEAF:
            return m->lastBrushIdForLeaf();
        case BRUSH_TYPE_SMEAR:
            return m->lastBrushIdForTumo();
        default:
            return QString();
        }
    };
    hooks.updateBrushThumb = [](const QString& id) { emit BrushManager::instance()->updateBrushThumb(id); };
    hooks.resetCurrentBrushAlpha = [] {
        BrushManager* m = BrushManager::instance();
        if (BrushModel* current = m->getCurrentBrush())
            current->setAlpha(1.0f);
        emit m->brushInfoChanged();
    };
}

BrushManager::BrushManager()
    : m_lastPen(QStringLiteral("vqUkt0dPT8ucjx-v12JWWQ")),
      m_lastEraser(QStringLiteral("GZqo0vtmSpmXsgW8vWrIiQ")),
      m_lastTumo(QStringLiteral("vqUkt0dPT8ucjx-v12JWWQ")),
      m_lastLeaf(QStringLiteral("R2ccq_HQSe-n0CMgjWIJ3w")),
      m_importQueue(this),
      m_loadQueue(this)
{
    m_isInitBrushCompleted = false;
    emit isInitBrushCompletedChanged();
}

BrushManager::~BrushManager()
{
    // The pool tasks use this object until they return.
    m_importQueue.waitIdle();
    m_loadQueue.waitIdle();
}

// ---- Properties ----

void BrushManager::setErrors(const QJsonArray& value)
{
    if (m_errors == value)
        return;
    m_errors = value;
    emit errorsChanged();
}

void BrushManager::setIsInitBrushCompleted(bool value)
{
    if (m_isInitBrushCompleted == value)
        return;
    m_isInitBrushCompleted = value;
    emit isInitBrushCompletedChanged();
}

void BrushManager::setBrushIds(const QStringList& value)
{
    if (m_brushIds == value)
        return;
    m_brushIds = value;
    emit brushIdsChanged();
}

QString BrushManager::lastBrushIdForBrush() const
{
    QMutexLocker lock(&m_lastIdsMutex);
    return m_lastPen;
}

QString BrushManager::lastBrushIdForEraser() const
{
    QMutexLocker lock(&m_lastIdsMutex);
    return m_lastEraser;
}

QString BrushManager::lastBrushIdForLeaf() const
{
    QMutexLocker lock(&m_lastIdsMutex);
    return m_lastLeaf;
}

QString BrushManager::lastBrushIdForTumo() const
{
    QMutexLocker lock(&m_lastIdsMutex);
    return m_lastTumo;
}

void BrushManager::setLastBrushId(int brushType, const QString& brushId)
{
    if (brushId.isEmpty())
        return;
    QMutexLocker lock(&m_lastIdsMutex);
    switch (brushType) {
    case 1:
        m_lastPen = brushId;
        break;
    case 2:
        m_lastEraser = brushId;
        break;
    case 3:
        m_lastTumo = brushId;
        break;
    case 4:
        m_lastLeaf = brushId;
        break;
    default:
        break;
    }
}

// ---- Library load ----

void BrushManager::initBrushDataAsync()
{
    // A load asked for while one runs waits its turn in the queue.
    m_loadQueue.enqueue([this]() -> SerialPoolQueue::Job {
        return [this] {
            QElapsedTimer timer;
            timer.start();
            IOrvBrushManager* m = engineBrushes();
            qDebug() << "【BrushManager】 IOrvBrushManager::getBrushManager() 执行耗时:" << timer.elapsed() << "ms";
            if (!m || m->initState != 1)
                qWarning() << "[Brush] the brush library did not load, state" << (m ? m->initState : 0);
            QMetaObject::invokeMethod(this, [this] { setIsInitBrushCompleted(true); }, Qt::QueuedConnection);
        };
    });
}

// ---- Wrapper caches ----

BrushModel* BrushManager::getBrushModel(IOrvBrush* brush)
{
    if (!brush)
        return nullptr;
    const QString id = brush->getString(BrushKeys::id);
    if (BrushModel* cached = m_brushCache.value(id)) {
        cached->setInternalBrush(brush);
        return cached;
    }
    auto* model = new BrushModel(this);
    model->setInternalBrush(brush);
    m_brushCache.insert(id, model);
    return model;
}

BrushPackage* BrushManager::getBrushPackage(IOrvBrushPackage* package)
{
    if (!package)
        return nullptr;
    const QString id = package->id();
    if (BrushPackage* cached = m_packageCache.value(id)) {
        cached->setInternalPackage(package);
        return cached;
    }
    auto* model = new BrushPackage(this);
    model->setInternalPackage(package);
    m_packageCache.insert(id, model);
    return model;
}

void BrushManager::dropBrushModels(const QList<BrushModel*>& models)
{
    for (BrushModel* model : models) {
        if (!model)
            continue;
        for (auto it = m_brushCache.begin(); it != m_brushCache.end();) {
            if (it.value() == model)
                it = m_brushCache.erase(it);
            else
                ++it;
        }
        model->setInternalBrush(nullptr);
        model->deleteLater();
    }
}

void BrushManager::dropPackageModels(const QList<BrushPackage*>& models)
{
    for (BrushPackage* model : models) {
        if (!model)
            continue;
        for (auto it = m_packageCache.begin(); it != m_packageCache.end();) {
            if (it.value() == model)
                it = m_packageCache.erase(it);
            else
                ++it;
        }
        model->setInternalPackage(nullptr);
        model->deleteLater();
    }
}

QList<BrushModel*> BrushManager::cachedBrushesOfPackages(const QStringList& packageIds) const
{
    QList<BrushModel*> found;
    for (BrushModel* model : m_brushCache) {
        IOrvBrush* brush = engineBrushOf(model);
        if (brush && packageIds.contains(brush->getPackageId()))
            found << model;
    }
    return found;
}

QStringList BrushManager::queryBrushIds(const QStringList& ids) const
{
    if (ids.isEmpty())
        return m_brushCache.keys();
    QStringList found;
    for (const QString& id : ids) {
        if (m_brushCache.contains(id))
            found << id;
    }
    return found;
}

void BrushManager::clearAllMap()
{
    // QML may still be evaluating a binding on one of them: detached now,
    // freed later.
    const QList<BrushPackage*> packages = m_packageCache.values();
    const QList<BrushModel*> brushes = m_brushCache.values();
    dropPackageModels(packages);
    dropBrushModels(brushes);
    m_packageCache.clear();
    m_brushCache.clear();
}

// ---- Library and current brush ----

int BrushManager::getCount(int)
{
    IOrvBrushManager* m = engineBrushes();
    return m ? int(m->getPackageList().size()) : 0;
}

QList<BrushPackage*> BrushManager::getPackageList()
{
    QList<BrushPackage*> list;
    if (IOrvBrushManager* m = engineBrushes()) {
        for (IOrvBrushPackage* p : m->getPackageList())
            list << getBrushPackage(p);
    }
    return list;
}

QList<BrushPackage*> BrushManager::getPackageListByType(int brushType)
{
    QList<BrushPackage*> list;
    if (IOrvBrushManager* m = engineBrushes()) {
        for (IOrvBrushPackage* p : m->getPackageListByType(brushType))
            list << getBrushPackage(p);
    }
    return list;
}

BrushModel* BrushManager::getBrushById(const QString& id, int brushType)
{
    IOrvBrushManager* m = engineBrushes();
    return m ? getBrushModel(m->getBrushById(id, brushType)) : nullptr;
}

QList<BrushModel*> BrushManager::getBrushes(const QStringList& ids, int brushType)
{
    QList<BrushModel*> list;
    if (IOrvBrushManager* m = engineBrushes()) {
        for (IOrvBrush* b : m->getBrushes(ids, brushType))
            list << getBrushModel(b);
    }
    return list;
}

BrushPackage* BrushManager::getBrushPackageById(const QString& id)
{
    IOrvBrushManager* m = engineBrushes();
    return m ? getBrushPackage(m->getBrushPackageById(id)) : nullptr;
}

BrushPackage* BrushManager::getBrushPackageOfBrush(const QString& brushId)
{
    IOrvBrushManager* m = engineBrushes();
    return m ? getBrushPackage(m->getBrushPackageOfBrush(brushId)) : nullptr;
}

BrushModel* BrushManager::getCurrentBrush()
{
    IOrvBrushManager* m = engineBrushes();
    return m ? getBrushModel(m->getCurrentBrush()) : nullptr;
}

void BrushManager::setCurrentBrush(BrushModel* brush)
{
    IOrvBrush* engineBrush = engineBrushOf(brush);
    IOrvBrushManager* m = engineBrushes();
    if (!engineBrush || !m)
        return;
    m->setCurrentBrush(engineBrush);
    emit currentBrushChanged();
}

void BrushManager::refreshCurrentBrush()
{
    IOrvBrushManager* m = engineBrushes();
    IOrvBrush* current = m ? m->getCurrentBrush() : nullptr;
    if (!current)
        return;
    m->setCurrentBrush(current);
    emit currentBrushChanged();
}

void BrushManager::resetParams()
{
    IOrvBrushManager* m = engineBrushes();
    IOrvBrush* current = m ? m->getCurrentBrush() : nullptr;
    if (!current)
        return;
    current->resetParams();
    emit brushInfoChanged();
}

void BrushManager::saveAsDefaultParams()
{
    IOrvBrushManager* m = engineBrushes();
    IOrvBrush* current = m ? m->getCurrentBrush() : nullptr;
    if (!current)
        return;
    current->saveAsDefaultParams();
    emit brushInfoChanged();
}

void BrushManager::positionBrushOrGroup(const QString& id)
{
    emit brushPositionChanged(id);
}

// ---- Editing ----

BrushPackage* BrushManager::createNewPkg(const QString& name, bool isSalixLeaf)
{
    IOrvBrushManager* m = engineBrushes();
    return m ? getBrushPackage(m->createNewPkg(name, isSalixLeaf)) : nullptr;
}

BrushModel* BrushManager::createNewBrush(BrushModel* baseBrush, BrushPackage* targetPkg, const QString& name,
                                         const QString& shapePath)
{
    qDebug() << "createNewBrush  " << name << shapePath;
    IOrvBrushPackage* package = enginePackageOf(targetPkg);
    if (!package) {
        qWarning() << "【BrushManager】createNewBrush invalid targetPkg" << name << shapePath;
        return nullptr;
    }
    IOrvBrushManager* m = engineBrushes();
    return m ? getBrushModel(m->createNewBrush(engineBrushOf(baseBrush), package, name, shapePath, true)) : nullptr;
}

bool BrushManager::deleteBrush(BrushModel* brush)
{
    return deleteBrushList({brush});
}

bool BrushManager::deleteBrushList(const QList<BrushModel*>& brush)
{
    IOrvBrushManager* m = engineBrushes();
    QList<IOrvBrush*> engineList;
    QList<BrushModel*> models;
    for (BrushModel* model : brush) {
        if (IOrvBrush* b = engineBrushOf(model)) {
            engineList << b;
            models << model;
        }
    }
    if (!m || engineList.isEmpty())
        return false;
    const bool ok = m->deleteBrushes(engineList);
    if (ok)
        dropBrushModels(models);
    return ok;
}

bool BrushManager::deletePkg(BrushPackage* pkg)
{
    return deletePkgList({pkg});
}

bool BrushManager::deletePkgList(const QList<BrushPackage*>& pkg)
{
    IOrvBrushManager* m = engineBrushes();
    QList<IOrvBrushPackage*> engineList;
    QList<BrushPackage*> models;
    QStringList ids;
    for (BrushPackage* model : pkg) {
        if (IOrvBrushPackage* p = enginePackageOf(model)) {
            engineList << p;
            models << model;
            ids << p->id();
        }
    }
    if (!m || engineList.isEmpty())
        return false;
    // The package's brushes go with it; their wrappers are found while the
    // engine objects still exist.
    const QList<BrushModel*> brushes = cachedBrushesOfPackages(ids);
    const bool ok = m->deletePkg(engineList);
    if (ok) {
        dropBrushModels(brushes);
        dropPackageModels(models);
    }
    return ok;
}

bool BrushManager::deletePkgIfEmpty(BrushPackage* pkg)
{
    IOrvBrushPackage* package = enginePackageOf(pkg);
    IOrvBrushManager* m = engineBrushes();
    if (!package || !m)
        return false;
    for (int type = 0; type <= 5; ++type) {
        if (!package->getBrushes(type).isEmpty())
            return false;
    }
    const QString id = package->id();
    const QString name = package->name();
    if (!m->deletePkg({package})) {
        qWarning() << "[BrushImport][CleanupEmptyPackage]" << "packageId=" << id << "packageName=" << name
                   << "deleted=false";
        return false;
    }
    if (m_packageCache.value(id) == pkg)
        m_packageCache.remove(id);
    emit packageRemoved(id);
    pkg->setInternalPackage(nullptr);
    pkg->deleteLater();
    qInfo() << "[BrushImport][CleanupEmptyPackage]" << "packageId=" << id << "packageName=" << name
            << "deleted=true";
    return true;
}

bool BrushManager::moveBrush(BrushModel* brush, BrushPackage* targetPkg)
{
    IOrvBrush* b = engineBrushOf(brush);
    IOrvBrushPackage* p = enginePackageOf(targetPkg);
    IOrvBrushManager* m = engineBrushes();
    if (!b || !p) {
        qWarning() << "【BrushManager】moveBrush invalid brush or targetPkg";
        return false;
    }
    return m && m->moveBrush(b, p);
}

bool BrushManager::moveBrush(BrushModel* brush, BrushModel* targetBrush, bool insertAfterTarget,
                             const QList<BrushModel*>& mutiSelectList)
{
    qDebug() << "moveBrush selection" << mutiSelectList;
    IOrvBrush* b = engineBrushOf(brush);
    IOrvBrush* target = engineBrushOf(targetBrush);
    IOrvBrushManager* m = engineBrushes();
    if (!b || !target || !m)
        return false;
    QList<IOrvBrush*> selection;
    for (BrushModel* model : mutiSelectList) {
        if (IOrvBrush* s = engineBrushOf(model))
            selection << s;
    }
    return m->moveBrush(b, target, insertAfterTarget, selection);
}

bool BrushManager::moveBrushPkg(BrushPackage* brushPkg, BrushPackage* targetPkg)
{
    qDebug() << "moveBrushPkg" << (brushPkg ? brushPkg->name() : QString())
             << (targetPkg ? targetPkg->name() : QString());
    IOrvBrushPackage* p = enginePackageOf(brushPkg);
    IOrvBrushPackage* target = enginePackageOf(targetPkg);
    IOrvBrushManager* m = engineBrushes();
    if (!p || !target || !m)
        return false;
    return m->moveBrushPkg(p, target);
}

// ---- Import and export ----

void BrushManager::beginImportBrush()
{
    m_errors = QJsonArray();
    emit errorsChanged();
    m_brushIds.clear();
    emit brushIdsChanged();
}

void BrushManager::endImportBrush()
{
    beginImportBrush();
}

void BrushManager::appendBrushId(const QString& id)
{
    m_brushIds.append(id);
    emit brushIdsChanged();
}

bool BrushManager::processImportResult(const QString& path, bool success, const ErrorPairs& errors,
                                       const QStringList& ids)
{
    if (!success)
        qWarning() << QStringLiteral("[Brush] importBrushes error path=%1").arg(path);
    for (const auto& e : errors) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), e.first);
        o.insert(QStringLiteral("message"), e.second);
        m_errors.append(o);
    }
    emit errorsChanged();
    m_brushIds.append(ids);
    emit brushIdsChanged();
    return success;
}

bool BrushManager::runImport(const QString& path, IOrvBrushPackage* package, bool market)
{
    IOrvBrushManager* m = engineBrushes();
    if (!m)
        return false;
    if (market)
        qInfo() << "[Brush][MarketImport][CallEngine]" << "path=" << path << "hasTargetPackage=" << (package != nullptr);
    ErrorPairs errors;
    QList<QString> ids;
    const bool ok = m->importBrushes(path, package, errors, ids);
    if (market)
        qInfo() << "[Brush][MarketImport][EngineResult]" << "success=" << ok << "errors=" << errors
                << "brushIds=" << ids;
    if (QThread::currentThread() == thread())
        return processImportResult(path, ok, errors, ids);
    // From a pool thread the properties are stored on the GUI thread, in
    // arrival order.
    QMetaObject::invokeMethod(
        this, [this, path, ok, errors, ids] { processImportResult(path, ok, errors, ids); }, Qt::QueuedConnection);
    return ok;
}

bool BrushManager::importBrushes(const QString& path, BrushPackage* targetPkg)
{
    return runImport(path, enginePackageOf(targetPkg), false);
}

bool BrushManager::importMarketBrushes(const QString& path, BrushPackage* targetPkg)
{
    return runImport(path, enginePackageOf(targetPkg), true);
}

int BrushManager::enqueueImport(std::function<bool(const QList<IOrvBrushPackage*>&, const QList<bool>&)> work,
                                const QList<QPointer<BrushPackage>>& packages)
{
    const int ticket = ++m_lastImportTicket;
    // Which packages were asked for, so that one deleted while the import
    // waited fails that file instead of going to a package the engine picks.
    QList<bool> asked;
    for (const QPointer<BrushPackage>& p : packages)
        asked << !p.isNull();
    m_importQueue.enqueue([this, work, packages, asked, ticket]() -> SerialPoolQueue::Job {
        QList<IOrvBrushPackage*> resolved;
        QList<bool> gone;
        for (int i = 0; i < packages.size(); ++i) {
            IOrvBrushPackage* p = enginePackageOf(packages.at(i).data());
            resolved << p;
            gone << (asked.at(i) && !p);
        }
        return [this, work, resolved, gone, ticket] {
            const bool result = work(resolved, gone);
            QMetaObject::invokeMethod(
                this, [this, result, ticket] { emit importFinish(result, ticket); }, Qt::QueuedConnection);
        };
    });
    return ticket;
}

int BrushManager::importBrushesSync(const QString& path, BrushPackage* targetPkg)
{
    emit importStart();
    return enqueueImport(
        [this, path](const QList<IOrvBrushPackage*>& pkgs, const QList<bool>& gone) {
            if (gone.at(0)) {
                qWarning() << QStringLiteral("[Brush] importBrushes error path=%1").arg(path) << "target package gone";
                return false;
            }
            return runImport(path, pkgs.at(0), false);
        },
        {QPointer<BrushPackage>(targetPkg)});
}

int BrushManager::importBrushesSync(const QVariantList& paths, BrushPackage* targetPkg)
{
    emit importStart();
    return enqueueImport(
        [this, paths](const QList<IOrvBrushPackage*>& pkgs, const QList<bool>& gone) {
            for (const QVariant& entry : paths) {
                if (!entry.canConvert<QString>())
                    return false;
                const QString path = entry.toString();
                if (path.isEmpty())
                    continue;
                if (gone.at(0) || !runImport(path, pkgs.at(0), false))
                    return false;
            }
            return true;
        },
        {QPointer<BrushPackage>(targetPkg)});
}

int BrushManager::importBrushesSync(const QVariantList& paths, const QList<BrushPackage*>& pkgs)
{
    emit importStart();
    QList<QPointer<BrushPackage>> packages;
    for (BrushPackage* p : pkgs)
        packages << QPointer<BrushPackage>(p);
    return enqueueImport(
        [this, paths](const QList<IOrvBrushPackage*>& resolved, const QList<bool>& gone) {
            bool result = true;
            for (int i = 0; i < paths.size(); ++i) {
                const QVariant& entry = paths.at(i);
                if (!entry.canConvert<QString>())
                    return false;
                const QString path = entry.toString();
                if (path.isEmpty())
                    continue;
                IOrvBrushPackage* package = i < resolved.size() ? resolved.at(i) : nullptr;
                if ((i < gone.size() && gone.at(i)) || !runImport(path, package, false))
                    result = false;
            }
            return result;
        },
        packages);
}

bool BrushManager::exportUserBrushes(const QList<BrushModel*>& brushes, const QString& path)
{
    if (brushes.isEmpty())
        return false;
    QList<IOrvBrush*> engineList;
    for (BrushModel* model : brushes) {
        IOrvBrush* b = engineBrushOf(model);
        if (!b)
            return false;
        engineList << b;
    }
    IOrvBrushManager* m = engineBrushes();
    return m && m->exportBrushes(engineList, path);
}

bool BrushManager::exportBrushes(const QList<BrushModel*>& brushes, const QString& path)
{
    QList<IOrvBrush*> engineList;
    for (BrushModel* model : brushes) {
        if (IOrvBrush* b = engineBrushOf(model))
            engineList << b;
    }
    IOrvBrushManager* m = engineBrushes();
    const bool ok = m && m->exportBrushes(engineList, path);
    qInfo() << "[VidavOdevArivu][Export]" << "path=" << path << "brushCount=" << engineList.size() << "success=" << ok;
    return ok;
}

// ---- Preset images ----

void BrushManager::fillShapes(int w, int h)
{
    QMutexLocker lock(&m_presetMutex);
    if (!m_presetShapes.isEmpty())
        return;
    if (IOrvBrushManager* m = engineBrushes())
        m_presetShapes = m->getPresetShape(w, h);
}

void BrushManager::fillTextures(int w, int h)
{
    QMutexLocker lock(&m_presetMutex);
    if (!m_presetTextures.isEmpty())
        return;
    if (IOrvBrushManager* m = engineBrushes())
        m_presetTextures = m->getPresetTexture(w, h);
}

QList<OrvPresetImage*> BrushManager::getPresetShape(int w, int h)
{
    fillShapes(w, h);
    QMutexLocker lock(&m_presetMutex);
    return m_presetShapes;
}

QList<OrvPresetImage*> BrushManager::getPresetTexture(int w, int h)
{
    fillTextures(w, h);
    QMutexLocker lock(&m_presetMutex);
    return m_presetTextures;
}

int BrushManager::getPresetShapeCount()
{
    fillShapes(40, 40);
    QMutexLocker lock(&m_presetMutex);
    return int(m_presetShapes.size());
}

QStringList BrushManager::getPresetTextureNameList()
{
    fillTextures(70, 70);
    QMutexLocker lock(&m_presetMutex);
    QStringList names;
    for (const OrvPresetImage* image : m_presetTextures)
        names << (image ? image->name : QString());
    return names;
}

QString BrushManager::getPresetPathByIndex(int index, bool isShape) const
{
    QMutexLocker lock(&m_presetMutex);
    const QList<OrvPresetImage*>& list = isShape ? m_presetShapes : m_presetTextures;
    if (index < 0 || index >= list.size() || !list.at(index))
        return QString();
    return list.at(index)->path;
}

QImage BrushManager::getPresetImageByIndex(int index, bool isShape) const
{
    QMutexLocker lock(&m_presetMutex);
    const QList<OrvPresetImage*>& list = isShape ? m_presetShapes : m_presetTextures;
    if (index < 0 || index >= list.size() || !list.at(index))
        return QImage();
    return list.at(index)->image;
}

QImage BrushManager::getPresetImageByPath(const QString& path, bool isShape) const
{
    QMutexLocker lock(&m_presetMutex);
    for (const OrvPresetImage* image : isShape ? m_presetShapes : m_presetTextures) {
        if (image && image->path == path)
            return image->image;
    }
    return QImage();
}

bool BrushManager::isCustomShapeTex(const QString& path) const
{
    const bool custom = !path.isEmpty() && !path.startsWith(QLatin1String(":/orv")) &&
                        !path.startsWith(QLatin1String("qrc:/"));
    qDebug() << "isCustomShapeTex 是否自定义图片= " << (custom ? "是, " : "内置的, ") << path;
    return custom;
}

QImage BrushManager::readImage(const QString& path, int w, int h)
{
    IOrvBrushManager* m = engineBrushes();
    return m ? m->readImage(path, w, h) : QImage();
}

// ---- Widths ----
// A brush without spacing has no maximum width; every division by it is
// guarded so the screens never see inf or NaN.

float BrushManager::getBrushWMaxScale(BrushModel* brush, int)
{
    if (!brush)
        return kMaxWScale;
    const float value = brush->bruWMaxScale();
    if (!(value >= kUnsetThreshold)) {
        if (brush->getInternalBrush())
            brush->setBruWMaxScale(1.0f);
        return 1.0f;
    }
    return value;
}

float BrushManager::getBruWMax(BrushModel* brush)
{
    const float spacing = std::max(0.0f, finiteOrZero(brush ? brush->spacing() : 0.0f));
    return std::min(kMaxWScale, std::sqrt(spacing / 0.01f));
}

float BrushManager::maxWidthOf(BrushModel* brush)
{
    if (!brush || !brush->getInternalBrush())
        return 0.0f;
    const float limit = std::min(getBruWMax(brush), getBrushWMaxScale(brush, 0));
    return finiteOrZero(limit * kScaleBase);
}

float BrushManager::getMaxWidth1(BrushModel* brush, int)
{
    return maxWidthOf(brush);
}

float BrushManager::getBrushWScale(BrushModel* brush, int)
{
    if (!brush)
        return 0.0f;
    float scale = brush->bruWScale();
    if (!(scale >= kUnsetThreshold)) {
        const float maxWidth = maxWidthOf(brush);
        scale = maxWidth > 0.0f ? brush->width() / maxWidth : 0.0f;
    }
    return finiteOrZero(scale);
}

BrushModel* BrushManager::sizingBrush(BrushModel* main, bool assist)
{
    // The cached model of the assist brush: the model's own getAssistBrush
    // hands out a new one the caller would have to free.
    if (assist && main && main->hasAssistBrush())
        return getBrushModel(main->getInternalBrush()->getAssistBrush());
    return main;
}

float BrushManager::getWidth1(BrushModel* mainBrush, bool assist, int brushType)
{
    if (!mainBrush)
        return 0.0f;
    BrushModel* sizing = sizingBrush(mainBrush, assist);
    return finiteOrZero(maxWidthOf(sizing) * getBrushWScale(mainBrush, brushType));
}

void BrushManager::setBrushWScale(BrushModel* mainBrush, bool assist, float brushWidth, int)
{
    const float maxWidth = maxWidthOf(sizingBrush(mainBrush, assist));
    // Without a maximum width (spacing 0) the stored scale stays as it is.
    if (!(maxWidth > 0.0f) || !std::isfinite(brushWidth))
        return;
    const float scale = std::clamp(brushWidth / maxWidth, 0.0f, 1.0f);
    if (mainBrush && mainBrush->getInternalBrush())
        mainBrush->setBruWScale(scale);
}

void BrushManager::setBrushWidth(BrushModel* brush, float brushWidth, int brushType, bool isAssistBrush)
{
    if (!std::isfinite(brushWidth))
        return;
    setBrushWScale(brush, isAssistBrush, brushWidth, brushType);
    maxWidthOf(brush);
    if (brush && brush->getInternalBrush())
        brush->setWidth(brushWidth);
}

void BrushManager::setBrushDiffParamValue(BrushModel* brush, float newVal, int, int paramsType)
{
    if (!brush || !brush->getInternalBrush())
        return;
    switch (paramsType) {
    case 1:
        brush->setWidth(newVal);
        break;
    case 2:
        brush->setAlpha(newVal);
        break;
    case 3:
        brush->setSpacing(newVal);
        break;
    case 4:
        brush->setBrushFlow(newVal);
        break;
    case 5:
        brush->setBruWScale(newVal);
        break;
    case 6:
        brush->setBruWMaxScale(newVal);
        break;
    case 7:
        brush->setMaxWidth(newVal);
        break;
    default:
        break;
    }
}

// ---- Blend modes ----

QList<BrushBlendTypeModel*> BrushManager::getBlendModelList()
{
    if (m_blendTable.isEmpty()) {
        static const struct {
            const char* type;
            const char* name;
        } rows[] = {
            {"multiply", QT_TRANSLATE_NOOP("OrvTexts", "正片叠底")},   {"dark", QT_TRANSLATE_NOOP("OrvTexts", "变暗")},           {"colorBurn", QT_TRANSLATE_NOOP("OrvTexts", "颜色加深")},
            {"linearBurn", QT_TRANSLATE_NOOP("OrvTexts", "线性加深")}, {"Lighten", QT_TRANSLATE_NOOP("OrvTexts", "变亮")},        {"ColorDodge", QT_TRANSLATE_NOOP("OrvTexts", "颜色减淡")},
            {"Overlay", QT_TRANSLATE_NOOP("OrvTexts", "叠加")},        {"HardMix", QT_TRANSLATE_NOOP("OrvTexts", "实色混合")},    {"Difference", QT_TRANSLATE_NOOP("OrvTexts", "差值")},
            {"Subtract", QT_TRANSLATE_NOOP("OrvTexts", "减去")},       {"Divide", QT_TRANSLATE_NOOP("OrvTexts", "划分")},         {"linearHeight", QT_TRANSLATE_NOOP("OrvTexts", "线性高度(旧)")},
            {"height", QT_TRANSLATE_NOOP("OrvTexts", "高度(旧)")},     {"linearHeightV2", QT_TRANSLATE_NOOP("OrvTexts", "线性高度")}, {"heightV2", QT_TRANSLATE_NOOP("OrvTexts", "高度")},
        };
        int id = 0;
        for (const auto& row : rows) {
            auto* entry = new BrushBlendTypeModel(this);
            entry->set(QString::fromUtf8(row.name), id++, QString::fromLatin1(row.type));
            m_blendTable << entry;
        }
    }
    return m_blendTable;
}

QList<BrushBlendTypeModel*> BrushManager::getRenderBlendModelList()
{
    if (m_layerBlendTable.isEmpty()) {
        static const struct {
            int id;
            const char* type;
            const char* name;
        } rows[] = {
            {0, "normal", QT_TRANSLATE_NOOP("OrvTexts", "正常")},         {-1, "separator", "separator"}, {4, "dark", QT_TRANSLATE_NOOP("OrvTexts", "变暗")},
            {1, "multiply", QT_TRANSLATE_NOOP("OrvTexts", "正片叠底")},   {5, "colorBurn", QT_TRANSLATE_NOOP("OrvTexts", "颜色加深")},   {14, "linearBurn", QT_TRANSLATE_NOOP("OrvTexts", "线性加深")},
            {15, "darkerColor", QT_TRANSLATE_NOOP("OrvTexts", "深色")},   {-1, "separator", "separator"}, {27, "Shine", QT_TRANSLATE_NOOP("OrvTexts", "发光")},
            {16, "Lighten", QT_TRANSLATE_NOOP("OrvTexts", "变亮")},       {2, "Screen", QT_TRANSLATE_NOOP("OrvTexts", "滤色(屏幕)")},    {6, "ColorDodge", QT_TRANSLATE_NOOP("OrvTexts", "颜色减淡")},
            {3, "LinearDodge", QT_TRANSLATE_NOOP("OrvTexts", "线性减淡")}, {17, "LighterColor", QT_TRANSLATE_NOOP("OrvTexts", "浅色")},  {-1, "separator", "separator"},
            {7, "Overlay", QT_TRANSLATE_NOOP("OrvTexts", "叠加")},        {8, "SoftLight", QT_TRANSLATE_NOOP("OrvTexts", "柔光")},       {18, "HardLight", QT_TRANSLATE_NOOP("OrvTexts", "强光")},
            {19, "VividLight", QT_TRANSLATE_NOOP("OrvTexts", "亮光")},    {20, "LinearLight", QT_TRANSLATE_NOOP("OrvTexts", "线性光")},  {21, "PinLight", QT_TRANSLATE_NOOP("OrvTexts", "点光")},
            {22, "HardMix", QT_TRANSLATE_NOOP("OrvTexts", "实色混合")},   {-1, "separator", "separator"}, {23, "Difference", QT_TRANSLATE_NOOP("OrvTexts", "差值")},
            {24, "Exclusion", QT_TRANSLATE_NOOP("OrvTexts", "排除")},     {25, "Subtract", QT_TRANSLATE_NOOP("OrvTexts", "减去")},       {9, "Divide", QT_TRANSLATE_NOOP("OrvTexts", "划分")},
            {-1, "separator", "separator"}, {26, "Hue", QT_TRANSLATE_NOOP("OrvTexts", "色相")},           {12, "Saturation", QT_TRANSLATE_NOOP("OrvTexts", "饱和度")},
            {10, "Color", QT_TRANSLATE_NOOP("OrvTexts", "颜色")},         {11, "Luminosity", QT_TRANSLATE_NOOP("OrvTexts", "明度")},
        };
        for (const auto& row : rows) {
            auto* entry = new BrushBlendTypeModel(this);
            entry->set(QString::fromUtf8(row.name), row.id, QString::fromLatin1(row.type));
            m_layerBlendTable << entry;
        }
    }
    return m_layerBlendTable;
}

BrushBlendTypeModel* BrushManager::getBlendModelByType(int blendType)
{
    const QList<BrushBlendTypeModel*> table = getBlendModelList();
    for (BrushBlendTypeModel* entry : table) {
        if (entry->id() == blendType)
            return entry;
    }
    return table.first();
}

BrushBlendTypeModel* BrushManager::getBlendTypeByStr(const QString& blendTypeStr)
{
    const QList<BrushBlendTypeModel*> table = getBlendModelList();
    for (BrushBlendTypeModel* entry : table) {
        if (entry->type() == blendTypeStr)
            return entry;
    }
    return table.first();
}

} // namespace orv::app
