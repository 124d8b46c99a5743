// Making and removing brushes and packages: a new user package, a new user
// brush from a template, and the deletion of user brushes and packages.
#include "BrushManager.h"

#include "BrushLog.h"
#include "BrushPackageEntity.h"
#include "BrushThumbs.h"
#include "BrushWraper.h"
#include "Database.h"
#include "EnginePaths.h"
#include "PaintEngine.h"

#include "BrushModel.pb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <mutex>

namespace {

const QString kDefaultTemplateId = QStringLiteral("wWUEESiHR4ipA3h_In6e0A");
const QString kEraserTemplateId = QStringLiteral("fvRuCmFvSZ2Hd-QYfDkZQw");
constexpr int kToolEraser = 3;
constexpr int kCreatorLength = 10;

// Removed packages stay allocated: the main program may still hold them.
void retirePackage(BrushPackageEntity* pkg)
{
    static std::mutex mutex;
    // Never destroyed: the retired packages stay reachable to the very end.
    static auto* const retired = new QList<BrushPackageEntity*>;
    std::lock_guard<std::mutex> lock(mutex);
    *retired << pkg;
}

// A record image that names a file of the user's rather than a built-in
// asset.
bool isOwnImageFile(const std::string& stored)
{
    const QString path = QString::fromStdString(stored);
    return !path.isEmpty() && !orv::paths::isResourcePathOrBrushKey(orv::paths::urlToLocalPath(path));
}

// Whether a copy of the template counts as the current user's own brush.
bool belongsToCurrentUser(BrushWraper* templateBrush, const Brush& copy, int32_t uid)
{
    if (!templateBrush || templateBrush->isBuildIn())
        return true;
    const Brush& source = *templateBrush->brush;
    if (source.userid().empty())
        return !isOwnImageFile(copy.masktexpath()) && !isOwnImageFile(copy.texpath());
    return QString::fromStdString(source.userid()) == QString::number(uid);
}

// A template copy without the images, second brushes and stroke brush of
// the template.
void makePlain(Brush& record)
{
    record.clear_masktexpath();
    record.clear_texpath();
    record.clear_dualbrushid();
    record.clear_strokebrushid();
    record.set_useshape(false);
    record.set_usetex(false);
    record.set_usedualbrush(false);
    record.clear_dualbrush();
    record.clear_strokebrush();
    record.set_nousestroke(true);
    record.set_enginever(1);
}

void logStep(const char* what, const QElapsedTimer& timer)
{
    qCInfo(lcOrvBrush).noquote() << QString::fromLatin1(what) << timer.elapsed() << "ms";
}

// Takes the first object with the id out of list; null when there is none.
BrushWraper* takeFirst(QList<BrushWraper*>& list, const QString& id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (brushIdOf(list.at(i)) == id)
            return list.takeAt(i);
    }
    return nullptr;
}

// The engine's brush state must not point at removed objects: a canvas key
// whose brush went gets the first brush of the type it drew with, and the
// preview brush falls back to the pen's first brush.
void forgetRemovedBrushes(BrushManager* manager, const QSet<BrushWraper*>& removed)
{
    auto gone = [&removed](BrushWraper* w) {
        return w && (removed.contains(w) || (w->ownerWraper && removed.contains(w->ownerWraper)));
    };
    PaintEngine* engine = PaintEngine::getInstance();
    bool selectionGone = false;
    for (auto it = engine->brushByKey.begin(); it != engine->brushByKey.end();) {
        if (!gone(it->second)) {
            ++it;
            continue;
        }
        selectionGone = selectionGone || it->first == 0;
        // Replaced in place where possible: the render thread reads the map
        // without a lock. The removed object tells the type it served.
        BrushWraper* next = manager->getFirstBrushOfType(it->second->brushType);
        if (!next)
            next = manager->getFirstBrushOfType(BRUSH_TYPE_PEN);
        if (next) {
            it->second = next;
            ++it;
        } else {
            it = engine->brushByKey.erase(it);
        }
    }
    if (gone(engine->currentBrush)) {
        selectionGone = true;
        engine->currentBrush = manager->getFirstBrushOfType(BRUSH_TYPE_PEN);
    }
    // The view still shows the removed brush: it takes the new one.
    const BrushViewHooks& hooks = BrushManager::viewHooks();
    if (selectionGone && BrushManager::viewReady() && hooks.postToView) {
        hooks.postToView(0, [] {
            if (const auto& changed = BrushManager::viewHooks().onCurrentBrushChanged)
                changed(PaintEngine::getInstance()->getBrushWraper(0));
        });
    }
}

// The thumbnails of a removed brush, from the memory cache and the disk.
void dropThumbnailsOf(BrushManager* manager, const QString& id)
{
    for (int type : {BRUSH_TYPE_PEN, BRUSH_TYPE_ERASER, BRUSH_TYPE_SMEAR, BRUSH_TYPE_LEAF}) {
        const QString name = brushThumbName(id, type);
        {
            QMutexLocker lock(&manager->thumbMutex);
            manager->thumbCache.remove(name);
        }
        // Empty for an id that would leave the thumbnail folder.
        const QString path = orv::paths::getBrushThumbPath(name);
        if (!path.isEmpty() && QFile::exists(path))
            QFile::remove(path);
    }
}

} // namespace

IOrvBrushPackage* BrushManager::createNewPkg(QString name, bool salixLeaf)
{
    if (name.isEmpty())
        return nullptr;
    int32_t largest = 0;
    for (BrushPackageEntity* p : packageEntities())
        largest = std::max(largest, p->sortIndex);

    BrushPackageEntity* pkg = BrushPackageEntity::createNew();
    pkg->m_isBuildin = false;
    pkg->m_name = name;
    pkg->folderName = pkg->m_id;
    pkg->version = 1;
    pkg->m_isSalixLeaf = salixLeaf;
    pkg->sortIndex = largest + kSortStep;
    packages.append(pkg);
    Database::getInstance()->addOrUpdateBrushPkg(pkg);
    qCInfo(lcOrvBrush) << "【BrushManager】 createNewPkg" << pkg->m_id << name << "salixLeaf" << salixLeaf;
    return pkg;
}

IOrvBrush* BrushManager::createNewBrush(IOrvBrush* templateArg, IOrvBrushPackage* packageArg, QString name,
                                        QString shapeImagePath, bool save)
{
    QElapsedTimer timer;
    timer.start();
    qCInfo(lcOrvBrush).noquote() << "[perf] createNewBrush start" << name;

    auto* given = static_cast<BrushWraper*>(templateArg);
    BrushWraper* templ = given;
    if (!templ) {
        const BrushViewHooks& hooks = viewHooks();
        const bool eraser = viewReady() && hooks.currentToolId && hooks.currentToolId() == kToolEraser;
        templ = static_cast<BrushWraper*>(getBrushById(eraser ? kEraserTemplateId : kDefaultTemplateId, 0));
        if (!templ) {
            for (BrushPackageEntity* p : packageEntities()) {
                if (!p->presetBrushes.isEmpty()) {
                    templ = p->presetBrushes.first();
                    break;
                }
            }
        }
    }
    if (!templ || !templ->brush) {
        qCWarning(lcOrvBrush) << "【BrushManager】 createNewBrush: no template brush";
        return nullptr;
    }
    const QString templatePkgId = templ->getPackageId();
    auto* target = static_cast<BrushPackageEntity*>(packageArg);
    if (!target)
        target = packageById(templatePkgId);
    if (!target && !packages.isEmpty())
        target = static_cast<BrushPackageEntity*>(packages.last());
    if (!target) {
        qCWarning(lcOrvBrush) << "【BrushManager】 createNewBrush: no package to put the brush in";
        return nullptr;
    }

    BrushWraper* preset = BrushWraper::createNew();
    *preset->brush = *templ->brush;
    Brush& record = *preset->brush;
    if (!given)
        makePlain(record);
    logStep("[perf] createNewBrush after copy1", timer);

    record.set_id(QUuid::createUuid().toString(QUuid::Id128).toStdString());
    record.set_name((name.isEmpty() ? QStringLiteral("未命名") : name).toStdString());
    record.set_pkgid(target->m_id.toStdString());
    record.set_buildin(false);
    int32_t sortIndex = int32_t(target->userBrushes.size());
    for (BrushWraper* w : std::as_const(target->userBrushes)) {
        if (w && w->brush)
            sortIndex = std::max(sortIndex, w->brush->sortindex());
    }
    record.set_sortindex(sortIndex + kSortStep);
    if (record.creator().empty())
        record.set_creator(QStringLiteral("匿名画师").toStdString());

    PaintEngine* engine = PaintEngine::getInstance();
    if (belongsToCurrentUser(given, record, engine->uid)) {
        record.set_userid(QString::number(engine->uid).toStdString());
        if (engine->uid > 0)
            record.set_creator(engine->realName.left(kCreatorLength).toStdString());
    }
    upgradeBrushParams(record);
    logStep("[perf] createNewBrush after setProps+update", timer);

    if (!shapeImagePath.isEmpty()) {
        preset->setMaskTexturePath(shapeImagePath);
        record.set_useshape(true);
        if (!given) {
            record.set_reverseshape(false);
            record.set_shapecolor(false);
            record.mutable_rgbtoalpha()->set_value(false);
        }
    }
    preset->refreshAssistWraper();
    preset->refreshStrokeWraper();

    BrushWraper* user = BrushWraper::createNew();
    *user->brush = record;
    user->refreshAssistWraper();
    user->refreshStrokeWraper();
    logStep("[perf] createNewBrush after copy2", timer);

    target->presetBrushes.append(preset);
    target->userBrushes.append(user);

    if (save) {
        Database* db = Database::getInstance();
        db->addOrUpdateBrush(preset, true);
        logStep("[perf] createNewBrush after addOrUpdateBrush(def)", timer);
        db->addOrUpdateBrush(user, false);
        logStep("[perf] createNewBrush after addOrUpdateBrush(user)", timer);
    }

    // Next to the template: its user object is the anchor in the user list
    // (a preset object never stands there). The move stores renumbered rows,
    // so a caller that stores the new rows itself keeps the brush at the end.
    if (save && templatePkgId == target->m_id) {
        BrushWraper* anchor = target->findUserBrush(brushIdOf(templ));
        if (anchor && anchor != user)
            moveBrush(user, anchor, false, {});
    }
    logStep("[perf] createNewBrush end, 总耗时:", timer);
    return user;
}

bool BrushManager::deleteBrushes(QList<IOrvBrush*> brushes)
{
    for (IOrvBrush* b : std::as_const(brushes)) {
        if (b && static_cast<BrushWraper*>(b)->isBuildIn()) {
            qCWarning(lcOrvBrush) << "【BrushManager】 deleteBrushes refused: the list holds a built-in brush"
                                  << brushIdOf(static_cast<BrushWraper*>(b));
            return false;
        }
    }
    QList<QString> ids;
    QSet<BrushWraper*> removed;
    for (IOrvBrush* b : std::as_const(brushes)) {
        auto* w = static_cast<BrushWraper*>(b);
        if (!w || !w->brush)
            continue;
        const QString id = brushIdOf(w);
        if (BrushPackageEntity* pkg = packageById(w->getPackageId())) {
            for (QList<BrushWraper*>* list : {&pkg->presetBrushes, &pkg->userBrushes}) {
                if (BrushWraper* gone = takeFirst(*list, id)) {
                    removed.insert(gone);
                    retireBrushWraper(gone);
                }
            }
        }
        ids << id;
    }
    forgetRemovedBrushes(this, removed);
    Database::getInstance()->deleteBrushes(ids);
    qCInfo(lcOrvBrush) << "【BrushManager】 deleteBrushes" << ids;
    return true;
}

bool BrushManager::deletePkg(QList<IOrvBrushPackage*> list)
{
    QList<BrushPackageEntity*> doomed;
    for (IOrvBrushPackage* p : std::as_const(list)) {
        auto* pkg = static_cast<BrushPackageEntity*>(p);
        if (!pkg || doomed.contains(pkg))
            continue;
        if (pkg->m_isBuildin) {
            qCWarning(lcOrvBrush) << "【BrushManager】 deletePkg refused: built-in package" << pkg->m_id;
            return false;
        }
        for (BrushWraper* w : pkg->presetBrushes + pkg->presetEraserBrushes) {
            if (w && w->isBuildIn()) {
                qCWarning(lcOrvBrush) << "【BrushManager】 deletePkg refused: package" << pkg->m_id
                                      << "holds the built-in brush" << brushIdOf(w);
                return false;
            }
        }
        doomed << pkg;
    }
    QList<IOrvBrush*> brushes;
    QStringList ids;
    for (BrushPackageEntity* pkg : std::as_const(doomed)) {
        for (BrushWraper* w : pkg->presetBrushes + pkg->presetEraserBrushes) {
            brushes << w;
            ids << brushIdOf(w);
        }
    }
    if (!deleteBrushes(brushes))
        return false;
    Database* db = Database::getInstance();
    for (BrushPackageEntity* pkg : std::as_const(doomed)) {
        // Eraser presets are not in the lists deleteBrushes empties.
        QSet<BrushWraper*> rest;
        for (QList<BrushWraper*>* l : {&pkg->presetEraserBrushes, &pkg->userEraserBrushes, &pkg->userBrushes}) {
            for (BrushWraper* w : std::as_const(*l)) {
                rest.insert(w);
                retireBrushWraper(w);
            }
            l->clear();
        }
        forgetRemovedBrushes(this, rest);
        // User rows without a preset of their own.
        QList<QString> restIds;
        for (BrushWraper* w : std::as_const(rest)) {
            if (!ids.contains(brushIdOf(w)))
                restIds << brushIdOf(w);
        }
        db->deleteBrushes(restIds);
        ids << restIds;
        db->deleteBrushPkg(pkg->m_id);
        packages.removeAll(pkg);
        retirePackage(pkg);
        qCInfo(lcOrvBrush) << "【BrushManager】 deletePkg" << pkg->m_id;
    }
    // The package's own files: its brushes' thumbnails. Image files stay,
    // since recorded strokes of drafts may still name them.
    for (const QString& id : std::as_const(ids))
        dropThumbnailsOf(this, id);
    return true;
}
