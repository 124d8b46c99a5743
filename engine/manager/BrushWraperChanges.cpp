// What follows an edit of a brush: the background save, the view refresh
// and the delayed thumbnail invalidation; and the two moves between a user
// brush and its preset (reset, save as preset).
#include "BrushWraper.h"

#include "BrushLog.h"
#include "BrushManager.h"
#include "BrushThumbs.h"
#include "Database.h"
#include "EnginePaths.h"

#include "BrushModel.pb.h"

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>

namespace {

constexpr int kThumbInvalidateDelayMs = 500;
constexpr int kResetFollowUpDelayMs = 150;

// id was taken when the change was made: by now w may point at another
// record or at none (an assist detached, a brush reset meanwhile).
void dropThumbnails(BrushManager* manager, BrushWraper* w, const QString& id)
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
    const BrushViewHooks& hooks = BrushManager::viewHooks();
    if (BrushManager::viewReady() && hooks.onBrushThumbUpdated)
        hooks.onBrushThumbUpdated(w);
}

// The id of the library brush this object stands for: an assist wrapper
// stands for its main brush. Empty for an assist wrapper without an owner.
QString libraryIdOf(BrushWraper* w)
{
    if (!w->brush)
        return {};
    if (w->brush->isassistbrush())
        return w->ownerWraper && w->ownerWraper->brush ? QString::fromStdString(w->ownerWraper->brush->id()) : QString();
    return QString::fromStdString(w->brush->id());
}

// The user brush (prepared for the pen) and the preset of an id; false,
// logged, when either is missing.
bool userAndPreset(BrushManager* manager, const QString& id, BrushWraper*& user, BrushWraper*& preset,
                   const char* what)
{
    user = id.isEmpty() ? nullptr : static_cast<BrushWraper*>(manager->getBrushById(id, BRUSH_TYPE_PEN));
    preset = id.isEmpty() ? nullptr : static_cast<BrushWraper*>(manager->getBrushById(id, BRUSH_TYPE_NONE));
    if (user && user->brush && preset && preset->brush)
        return true;
    qCWarning(lcOrvBrush) << "【BrushManager】" << what << "without a user brush and preset for id" << id;
    return false;
}

} // namespace

void BrushWraper::onParamsChanged(const QString& key)
{
    if (!brush || BrushManager::isRuntimeBrushId(QString::fromStdString(brush->id())))
        return;
    BrushManager* manager = BrushManager::current();
    // An assist brush lives inside its owner's record and is never saved on
    // its own: its edits are saved with the owner.
    if (manager)
        manager->asyncSaveUserBrush2Database(borrowed && ownerWraper ? ownerWraper : this);
    if (!BrushManager::viewReady())
        return;
    const bool width = key == QLatin1String("width");
    if (!width) {
        // Strictly later than the last change, so that a change in the same
        // millisecond still supersedes the pending invalidation.
        const int64_t now = QDateTime::currentMSecsSinceEpoch();
        int64_t last = changeTime.load();
        while (!changeTime.compare_exchange_weak(last, std::max(now, last + 1))) {
        }
    }
    if (const auto& refresh = BrushManager::viewHooks().onBrushParamsChanged)
        refresh(this);
    if (width || !manager)
        return;
    const int64_t carried = changeTime.load();
    const QString id = QString::fromStdString(brush->id());
    manager->postIo(kThumbInvalidateDelayMs, [this, manager, carried, id] {
        // A later change posted its own invalidation.
        if (changeTime.load() != carried)
            return;
        dropThumbnails(manager, this, id);
    });
}

void BrushWraper::resetParams()
{
    BrushManager* manager = BrushManager::current();
    if (!manager || !brush)
        return;
    const QString id = libraryIdOf(this);
    BrushWraper* user = nullptr;
    BrushWraper* preset = nullptr;
    if (!userAndPreset(manager, id, user, preset, "reset"))
        return;

    const bool eraser = user->brush->eraser();
    *user->brush = *preset->brush;
    user->brush->set_eraser(eraser);
    manager->applyBrushColors(user->brush, false);
    user->refreshAssistWraper();
    user->refreshStrokeWraper();
    if (this != user && brush == user->brush) {
        refreshAssistWraper();
        refreshStrokeWraper();
    }
    delete diff;
    diff = nullptr;
    if (this == user)
        ensureDiff();
    user->storeTypeValues(brushType);
    onParamsChanged(QString());

    const BrushViewHooks& hooks = BrushManager::viewHooks();
    if (BrushManager::viewReady() && hooks.postToView) {
        hooks.postToView(kResetFollowUpDelayMs, [id] {
            BrushManager* m = BrushManager::current();
            auto* current = m ? static_cast<BrushWraper*>(m->getCurrentBrush()) : nullptr;
            if (!current || !current->brush || QString::fromStdString(current->brush->id()) != id)
                return;
            m->applyBrushColors(current->brush, false);
            current->onParamsChanged(QString());
        });
    }
}

bool BrushWraper::saveAsDefaultParams()
{
    BrushManager* manager = BrushManager::current();
    if (!manager || !brush)
        return false;
    BrushWraper* user = nullptr;
    BrushWraper* preset = nullptr;
    if (!userAndPreset(manager, libraryIdOf(this), user, preset, "save as preset"))
        return false;
    *preset->brush = *user->brush;
    preset->refreshAssistWraper();
    preset->refreshStrokeWraper();
    delete preset->diff;
    preset->diff = user->diff ? new BrushDiffs_BrushDiff(*user->diff) : nullptr;
    return Database::getInstance()->addOrUpdateBrush(preset, true);
}
