// The brush manager's set-up: the built-in package table, the services it
// installs for the brush objects and the engine database, and where its
// background jobs and resource reads go.
#include "BrushManager.h"

#include "AssertsManager.h"
#include "BrushLog.h"
#include "BrushPackageEntity.h"
#include "BrushWraper.h"
#include "Database.h"
#include "EngineServices.h"
#include "PaintEngine.h"

#include "BrushModel.pb.h"

#include <utility>

namespace {

struct BuiltinPackage {
    const char* id;
    int sortIndex;
};

// The current built-in packages and the sort index each is first stored with.
constexpr BuiltinPackage kBuiltinPackages[] = {
    {"o0w3LQlFSgWl70K-oJcJtg=", -140}, {"vy0LGUCiTRSNNT6_wZceQQ=", -130}, {"KLZBkQPMTpS6W8mD82gnmA", -120},
    {"da4kGWokQjyk7IQGnbGIvw=", -110}, {"z0wmDs_mRIeLoDFV8Lr3Nw=", -100}, {"0t_YjXXsTL-ieBpqyTOrmg=", -90},
    {"Lko6SIt7T7ico4V4xe8Bhg=", -80},  {"m5fWPYW6TJWXkI5ABICUgw=", -70},  {"VNfYLsQbTYWAkiAdQl68Lg=", -60},
    {"WTD256mJQUm-TuDET9KNiA=", -50},  {"uOTTcLDnT4SJvqOq3tJ46w=", -45},  {"N24SSsp-RM2Cph-_foYThw=", -40},
    {"nY5JyzoKTjy3iqOiZIOwDQ=", -30},  {"y__-PDgfRzakqzJEnbKyxQ=", -20},  {"nWCEPj44QuGmCrysQQ8NYQ", -10},
    {"ehXG5WH_QO6WHy0opJkW1w", 0},     {"JNXwxm0zQjiVyiilzmVdlg", 0},     {"eMdx3OtoTNqVngXBlKeVLA", 0},
};

const QString kRuntimePrefix = QStringLiteral("_runtime_inner_");

Database::BrushRow brushRowOf(const BrushWraper* w)
{
    Database::BrushRow row;
    if (!w || !w->brush)
        return row;
    row.id = QString::fromStdString(w->brush->id());
    row.pkgId = QString::fromStdString(w->brush->pkgid());
    row.params = w->toBrushBytes();
    row.diff = w->toDiffBytes();
    return row;
}

// A stored row becomes a brush object only when its record parses; a row
// that does not is left out of the library (and stays stored as it is).
BrushWraper* brushFromRow(const QByteArray& params, const QByteArray& diff)
{
    Brush probe;
    if (params.isEmpty() || !probe.ParseFromArray(params.constData(), int(params.size())) || probe.id().empty()) {
        qCWarning(lcOrvBrush) << "【BrushManager】 brush record does not parse or has no id, skipped; bytes:" << params.size();
        return nullptr;
    }
    QByteArray diffBytes = diff;
    if (!diff.isEmpty()) {
        BrushDiffs_BrushDiff probeDiff;
        if (!probeDiff.ParseFromArray(diff.constData(), int(diff.size()))) {
            qCWarning(lcOrvBrush) << "【BrushManager】 per-type values of" << QString::fromStdString(probe.id())
                                  << "do not parse, rebuilt from the record";
            diffBytes.clear();
        }
    }
    return BrushWraper::fromBytes(params, diffBytes);
}

} // namespace

BrushManager::BrushManager(ResourceReader reader, IoPoster poster)
    : m_reader(std::move(reader)), m_poster(std::move(poster))
{
    selectionBrush = BrushWraper::createNew();
    liquefyBrush = BrushWraper::createNew();
    antiAliasBrush = BrushWraper::createNew();
}

BrushManager::~BrushManager()
{
    delete selectionBrush;
    delete liquefyBrush;
    delete antiAliasBrush;
}

const QStringList& BrushManager::builtinPackageIds()
{
    static const QStringList ids = [] {
        QStringList out;
        for (const BuiltinPackage& p : kBuiltinPackages)
            out << QString::fromLatin1(p.id);
        return out;
    }();
    return ids;
}

bool BrushManager::isBuiltinPackageId(const QString& id)
{
    return builtinPackageIds().contains(id);
}

int BrushManager::defaultSortIndexOf(const QString& pkgId)
{
    for (const BuiltinPackage& p : kBuiltinPackages) {
        if (pkgId == QLatin1String(p.id))
            return p.sortIndex;
    }
    return 0;
}

bool BrushManager::isRuntimeBrushId(const QString& id)
{
    return id.startsWith(kRuntimePrefix);
}

BrushManager* BrushManager::current()
{
    const auto& provider = engineServices().brushManager;
    if (!provider)
        return existingInstance();
    return static_cast<BrushManager*>(provider());
}

BrushViewHooks& BrushManager::viewHooks()
{
    static BrushViewHooks hooks;
    return hooks;
}

bool BrushManager::viewReady()
{
    const BrushViewHooks& hooks = viewHooks();
    return hooks.isViewReady && hooks.isViewReady();
}

void BrushManager::installDatabaseCodec()
{
    Database::BrushCodec codec;
    codec.toRow = brushRowOf;
    codec.fromRow = brushFromRow;
    codec.packageId = [](const BrushPackageEntity* pkg) { return pkg ? pkg->m_id : QString(); };
    codec.packageJson = [](const BrushPackageEntity* pkg) {
        return pkg ? const_cast<BrushPackageEntity*>(pkg)->toJson() : QByteArray();
    };
    codec.packageFromJson = [](const QByteArray& json) { return BrushPackageEntity::fromJson(json); };
    Database::setBrushCodec(codec);

    setBrushByIdLookup([](const QString& id) -> BrushWraper* {
        BrushManager* manager = current();
        return manager ? manager->findBrushById(id) : nullptr;
    });
    setLiquefyBrushTest([](const BrushWraper* w) {
        BrushManager* manager = existingInstance();
        return manager && w && w == manager->liquefyBrush;
    });
}

void BrushManager::postIo(int64_t delayMs, std::function<void()> job)
{
    if (m_poster) {
        m_poster(delayMs, std::move(job));
        return;
    }
    PaintEngine::getInstance()->postGlobalIo(delayMs, job, {});
}

QJsonDocument BrushManager::readResource(const QString& path)
{
    if (m_reader)
        return m_reader(path);
    return AssertsManager::getInstance()->readJson(path);
}

QList<BrushPackageEntity*> BrushManager::packageEntities() const
{
    QList<BrushPackageEntity*> out;
    out.reserve(packages.size());
    for (IOrvBrushPackage* p : packages)
        out << static_cast<BrushPackageEntity*>(p);
    return out;
}

BrushPackageEntity* BrushManager::packageById(const QString& id)
{
    for (IOrvBrushPackage* p : std::as_const(packages)) {
        auto* pkg = static_cast<BrushPackageEntity*>(p);
        if (pkg->m_id == id)
            return pkg;
    }
    return nullptr;
}

BrushShapeTextureLookup& BrushManager::shapeTextureLookup()
{
    static BrushShapeTextureLookup lookup;
    return lookup;
}

void BrushManager::updateBrushSpace(QList<BrushWraper*>& presets, QList<BrushWraper*>& users)
{
    const BrushShapeTextureLookup& lookup = shapeTextureLookup();
    if (!lookup)
        return;
    for (BrushPackageEntity* pkg : packageEntities()) {
        for (BrushWraper* preset : std::as_const(pkg->presetBrushes)) {
            if (preset && preset->brush)
                updateBrushSpaceOf(preset, pkg->findUserBrush(QString::fromStdString(preset->brush->id())), lookup,
                                   presets, users);
        }
    }
}
