// Start-up of the brush library: the built-in packages brought up to date
// from the resources, the library loaded from the engine database, legacy
// packages moved to the user's side, brush references resolved, and the
// runtime brushes set up.
#include "BrushManager.h"

#include "BrushLog.h"
#include "BrushPackageEntity.h"
#include "BrushWraper.h"
#include "Database.h"

#include "BrushModel.pb.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

// The setting resources, in the order their packages are brought up to date.
const char* const kSettingSuffixes[] = {"", "1", "9", "2", "3", "4", "5", "6", "7",
                                        "8", "14", "10", "11", "13", "12", "15", "16", "17"};

const QString kFingerBrushId = QStringLiteral("zvigrllaQKGsJeyDivLIdA");

void appendOnce(QList<BrushWraper*>& list, BrushWraper* w)
{
    if (!list.contains(w))
        list << w;
}

BrushWraper* findPreset(const QList<BrushPackageEntity*>& pkgs, const std::string& id)
{
    for (BrushPackageEntity* pkg : pkgs) {
        for (BrushWraper* w : std::as_const(pkg->presetBrushes)) {
            if (w->brush && w->brush->id() == id)
                return w;
        }
    }
    return nullptr;
}

} // namespace

void BrushManager::onInit()
{
    if (m_started || initState != 0)
        return;
    m_started = true;
    installDatabaseCodec();

    QElapsedTimer timer;
    timer.start();
    {
        QMutexLocker lock(&thumbMutex);
        thumbCache.setMaxCost(1000);
    }
    if (!updateBuiltinPackages()) {
        qCWarning(lcOrvBrush) << "【BrushManager】 update preset brushes failed";
        initState = -1;
        return;
    }
    qCInfo(lcOrvBrush) << "【BrushManager】 init brush elapsed:" << timer.elapsed() << "ms";
    timer.restart();

    UpdateLists updates;
    const int total = loadLibrary(updates);
    qCInfo(lcOrvBrush) << "【BrushManager】 reload brush elapsed:" << timer.elapsed() << "ms" << total
                       << "totalBrushCount";

    const bool runtimeReady = setUpRuntimeBrushes();
    if (runtimeReady && total > 0) {
        initState = 1;
        postIo(0, [this, updates] { runBackgroundUpdate(updates); });
    } else {
        initState = -1;
        qCWarning(lcOrvBrush) << "【BrushManager】 init fail" << runtimeReady << total;
    }
}

bool BrushManager::updateBuiltinPackages()
{
    Database* db = Database::getInstance();
    const QList<BrushPackageEntity*> stored = db->getBrushPkgs();
    QList<BrushWraper*> collected;
    QList<BrushPackageEntity*> changed;
    for (const char* suffix : kSettingSuffixes) {
        if (BrushPackageEntity* pkg = updatePackageFromResource(
                QStringLiteral("brushpkgs/pkg0/setting%1").arg(QLatin1String(suffix)), stored, collected))
            changed << pkg;
    }
    bool ok = true;
    if (!collected.isEmpty()) {
        ok = db->addOrUpdateBrushes(collected, true) && db->addOrUpdateBrushes(collected, false);
        for (BrushWraper* w : std::as_const(collected))
            releaseBrushWraper(w);
    }
    // A package row carries the version that says its brushes are stored,
    // so it is written only once they are; a failed brush store is retried
    // at the next start.
    for (BrushPackageEntity* pkg : std::as_const(changed)) {
        if (ok)
            db->addOrUpdateBrushPkg(pkg);
        delete pkg;
    }
    qDeleteAll(stored);
    return ok;
}

BrushPackageEntity* BrushManager::updatePackageFromResource(const QString& path,
                                                            const QList<BrushPackageEntity*>& stored,
                                                            QList<BrushWraper*>& collected)
{
    const QJsonDocument doc = readResource(path);
    if (doc.isNull() || doc.isEmpty() || !doc.isObject())
        return nullptr;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("id")).toString().isEmpty()) {
        qCWarning(lcOrvBrush) << "【BrushManager】 package setting without an id skipped:" << path;
        return nullptr;
    }
    BrushPackageEntity* pkg = BrushPackageEntity::createNew();
    pkg->m_id = o.value(QStringLiteral("id")).toString();
    pkg->folderName = o.value(QStringLiteral("folderName")).toString();
    pkg->m_name = o.value(QStringLiteral("name")).toString();
    pkg->version = o.value(QStringLiteral("version")).toInt(0);
    pkg->m_isBuildin = o.value(QStringLiteral("buildin")).toBool(false);
    pkg->m_isSalixLeaf = o.value(QStringLiteral("salixleaf")).toBool(false);
    pkg->sortIndex = defaultSortIndexOf(pkg->m_id);

    for (BrushPackageEntity* old : stored) {
        if (old->m_id != pkg->m_id)
            continue;
        pkg->sortIndex = old->sortIndex;
        if (old->version >= pkg->version) {
            delete pkg;
            return nullptr;
        }
        break;
    }

    const QJsonArray brushes = o.value(QStringLiteral("brushesDefaultJson")).toArray();
    for (int i = 0; i < brushes.size(); ++i) {
        BrushWraper* w = BrushWraper::fromJson(brushes.at(i).toObject());
        if (!w || !w->brush || w->brush->id().empty()) {
            qCWarning(lcOrvBrush) << "【BrushManager】 brush" << i << "of" << path << "has no id, skipped";
            releaseBrushWraper(w);
            continue;
        }
        // Brushes belong to the package that lists them.
        if (w->brush->pkgid().empty())
            w->brush->set_pkgid(pkg->m_id.toStdString());
        w->brush->set_sortindex(i * 10);
        collected << w;
    }
    return pkg;
}

int BrushManager::loadLibrary(UpdateLists& updates)
{
    Database* db = Database::getInstance();
    QList<BrushPackageEntity*> pkgs = db->getBrushPkgs();
    QList<BrushWraper*> users;
    QList<BrushWraper*> presets;
    db->getBrushes(users, presets);

    int total = 0;
    for (BrushPackageEntity* pkg : std::as_const(pkgs)) {
        distributeTo(pkg, users, presets, updates);
        total += int(pkg->userBrushes.size() + pkg->presetBrushes.size());
    }
    // Brushes of no package are never reached.
    for (BrushWraper* w : std::as_const(users))
        releaseBrushWraper(w);
    for (BrushWraper* w : std::as_const(presets))
        releaseBrushWraper(w);

    std::stable_sort(pkgs.begin(), pkgs.end(),
                     [](const BrushPackageEntity* a, const BrushPackageEntity* b) { return a->sortIndex < b->sortIndex; });
    packages.clear();
    for (BrushPackageEntity* pkg : std::as_const(pkgs))
        packages << pkg;
    resolveReferences(updates);
    return total;
}

void BrushManager::distributeTo(BrushPackageEntity* pkg, QList<BrushWraper*>& users, QList<BrushWraper*>& presets,
                                UpdateLists& updates)
{
    const bool legacy = pkg->m_isBuildin && !isBuiltinPackageId(pkg->m_id);
    if (legacy) {
        pkg->m_isBuildin = false;
        pkg->sortIndex = std::max(pkg->sortIndex, 0) + 1000;
        updates.packages << pkg;
    }
    auto take = [&](QList<BrushWraper*>& from, QList<BrushWraper*>& into, QList<BrushWraper*>& updateList) {
        for (qsizetype i = from.size() - 1; i >= 0; --i) {
            BrushWraper* w = from.at(i);
            if (w->getPackageId() != pkg->m_id)
                continue;
            if (legacy && w->isBuildIn()) {
                w->brush->set_buildin(false);
                appendOnce(updateList, w);
            }
            into << w;
            from.removeAt(i);
        }
    };
    take(users, pkg->userBrushes, updates.users);
    take(presets, pkg->presetBrushes, updates.presets);
    pkg->organizeBrushes();

    const QMap<QString, BrushWraper*> userMap = pkg->getUserBrushMap();
    const QList<BrushWraper*> allPresets = pkg->presetBrushes + pkg->presetEraserBrushes;
    for (BrushWraper* w : allPresets) {
        if (upgradeBrushParams(*w->brush))
            appendOnce(updates.presets, w);
        BrushWraper* u = userMap.value(brushIdOf(w));
        if (!u)
            continue;
        const bool upgraded = upgradeBrushParams(*u->brush);
        if (brushIdOf(u) == kFingerBrushId && !u->diff) {
            // This brush's smear slot starts with a finer spacing than its pen.
            u->ensureDiff();
            u->brush->set_spacing(0.02f);
            u->storeTypeValues(BRUSH_TYPE_SMEAR);
            u->prepareForType(BRUSH_TYPE_PEN);
            appendOnce(updates.users, u);
        } else if (upgraded) {
            appendOnce(updates.users, u);
        }
    }
}

void BrushManager::resolveReferences(UpdateLists& updates)
{
    const QList<BrushPackageEntity*> pkgs = packageEntities();
    for (BrushPackageEntity* pkg : pkgs) {
        const QMap<QString, BrushWraper*> userMap = pkg->getUserBrushMap();
        const QList<BrushWraper*> allPresets = pkg->presetBrushes + pkg->presetEraserBrushes;
        for (BrushWraper* w : allPresets) {
            Brush* b = w->brush;
            if (!b)
                continue;
            if (!b->dualbrushid().empty() && !b->isassistbrush() && !b->has_dualbrush()) {
                BrushWraper* found = findPreset(pkgs, b->dualbrushid());
                if (found && found != w) {
                    w->setAssistBrush(found, false);
                    appendOnce(updates.presets, w);
                    if (BrushWraper* u = userMap.value(brushIdOf(w))) {
                        u->setAssistBrush(found, false);
                        appendOnce(updates.users, u);
                    }
                }
            }
            if (!b->strokebrushid().empty() && !b->isstrokebru() && !b->has_strokebrush()) {
                BrushWraper* found = findPreset(pkgs, b->strokebrushid());
                if (found && found != w) {
                    w->setStrokeBrush(found, false);
                    appendOnce(updates.presets, w);
                    if (BrushWraper* u = userMap.value(brushIdOf(w))) {
                        u->setStrokeBrush(found, false);
                        appendOnce(updates.users, u);
                    }
                }
            }
        }
    }
}

bool BrushManager::setUpRuntimeBrushes()
{
    const QJsonDocument doc = readResource(QStringLiteral("brushpkgs/pkg0/selection_area_stroke_brush.txt"));
    if (!doc.isObject() || doc.object().isEmpty())
        return false;
    BrushWraper* base = BrushWraper::fromJson(doc.object());
    if (!base || !base->brush) {
        releaseBrushWraper(base);
        return false;
    }
    *selectionBrush->brush = *base->brush;
    selectionBrush->resetToPlainBrush();
    selectionBrush->refreshAssistWraper();
    selectionBrush->refreshStrokeWraper();
    Brush* sel = selectionBrush->brush;
    sel->set_width(100.0f);
    sel->set_hardness(1.0f);
    sel->set_spacing(0.04f);
    sel->set_color(int32_t(0xFF000000u));
    sel->set_id("_runtime_inner_sel_brush");
    sel->set_eraser(true);
    sel->set_nousestroke(false);
    sel->set_strokewidth(3.0f);

    *liquefyBrush->brush = *base->brush;
    liquefyBrush->resetToPlainBrush();
    liquefyBrush->refreshAssistWraper();
    liquefyBrush->refreshStrokeWraper();
    liquefyBrush->brush->set_id("_runtime_inner_liquefy_brush");

    antiAliasBrush->brush->set_id("_runtime_inner_aa_brush");
    releaseBrushWraper(base);
    return true;
}

void BrushManager::runBackgroundUpdate(const UpdateLists& updates)
{
    QElapsedTimer timer;
    timer.start();
    qCInfo(lcOrvBrush) << "【BrushManager】 update"
                       << "user brush totalBrushCount=" << updates.users.size()
                       << ", def brush totalBrushCount=" << updates.presets.size();
    Database* db = Database::getInstance();
    const bool presetsOk = updates.presets.isEmpty() || db->addOrUpdateBrushes(updates.presets, true);
    bool ok = updates.users.isEmpty() || db->addOrUpdateBrushes(updates.users, false);
    if (ok) {
        ok = presetsOk;
        if (presetsOk) {
            for (BrushPackageEntity* pkg : updates.packages)
                ok = db->addOrUpdateBrushPkg(pkg) && ok;
        }
    }
    if (!ok)
        qCWarning(lcOrvBrush) << "[BrushManager] update brushes or migrate legacy packages failed";
    qCInfo(lcOrvBrush) << "【BrushManager】 update over elapsed:" << timer.elapsed() << "ms";
}
