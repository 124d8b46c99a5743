// The read side of the brush library and its reordering: package lists,
// lookups, moves within and between packages, package moves and the preset
// shape and texture images.
#include "BrushManager.h"

#include "AssertsManager.h"
#include "BrushLog.h"
#include "BrushPackageEntity.h"
#include "BrushWraper.h"
#include "Database.h"
#include "EnginePaths.h"
#include "ImageHelpers.h"

#include "BrushModel.pb.h"

#include <algorithm>

namespace {

const QString kHiddenPackageId = QStringLiteral("71RFG_BrSeWH9uY8h9mCqQ");

const QStringList& salixLeafPackageIds()
{
    static const QStringList ids = {QStringLiteral("ehXG5WH_QO6WHy0opJkW1w"), QStringLiteral("JNXwxm0zQjiVyiilzmVdlg"),
                                    QStringLiteral("eMdx3OtoTNqVngXBlKeVLA")};
    return ids;
}

BrushWraper* firstWithId(const QList<BrushWraper*>& list, const QString& id)
{
    for (BrushWraper* w : list) {
        if (brushIdOf(w) == id)
            return w;
    }
    return nullptr;
}

struct PresetTexture {
    int number;
    const char* name;
};

constexpr PresetTexture kPresetTextures[] = {
    {104, QT_TRANSLATE_NOOP("OrvTexts", "柏油面")}, {105, QT_TRANSLATE_NOOP("OrvTexts", "草地")}, {106, QT_TRANSLATE_NOOP("OrvTexts", "粗糙纸纹")}, {107, QT_TRANSLATE_NOOP("OrvTexts", "打磨")}, {108, QT_TRANSLATE_NOOP("OrvTexts", "地毯")}, {109, QT_TRANSLATE_NOOP("OrvTexts", "鹅卵石")},
    {110, QT_TRANSLATE_NOOP("OrvTexts", "方块")}, {111, QT_TRANSLATE_NOOP("OrvTexts", "干燥路面")}, {112, QT_TRANSLATE_NOOP("OrvTexts", "干燥墨渍")}, {113, QT_TRANSLATE_NOOP("OrvTexts", "干燥水彩")}, {114, QT_TRANSLATE_NOOP("OrvTexts", "灰调")}, {115, QT_TRANSLATE_NOOP("OrvTexts", "浸透水彩")},
    {116, QT_TRANSLATE_NOOP("OrvTexts", "颗粒1")}, {117, QT_TRANSLATE_NOOP("OrvTexts", "拉丝")}, {118, QT_TRANSLATE_NOOP("OrvTexts", "棉纸")}, {119, QT_TRANSLATE_NOOP("OrvTexts", "墨渍")}, {120, QT_TRANSLATE_NOOP("OrvTexts", "墨渍2")}, {121, QT_TRANSLATE_NOOP("OrvTexts", "泥块")},
    {122, QT_TRANSLATE_NOOP("OrvTexts", "破败水泥")}, {123, QT_TRANSLATE_NOOP("OrvTexts", "破裂橡胶")}, {124, QT_TRANSLATE_NOOP("OrvTexts", "沙子")}, {125, QT_TRANSLATE_NOOP("OrvTexts", "砂纸")}, {126, QT_TRANSLATE_NOOP("OrvTexts", "石面1")}, {127, QT_TRANSLATE_NOOP("OrvTexts", "石面2")},
    {128, QT_TRANSLATE_NOOP("OrvTexts", "石面3")}, {129, QT_TRANSLATE_NOOP("OrvTexts", "石面4")}, {130, QT_TRANSLATE_NOOP("OrvTexts", "石面5")}, {131, QT_TRANSLATE_NOOP("OrvTexts", "树皮")}, {132, QT_TRANSLATE_NOOP("OrvTexts", "水彩纹理1")}, {133, QT_TRANSLATE_NOOP("OrvTexts", "水彩纹理2")},
    {134, QT_TRANSLATE_NOOP("OrvTexts", "水彩纸")}, {135, QT_TRANSLATE_NOOP("OrvTexts", "水纹")}, {136, QT_TRANSLATE_NOOP("OrvTexts", "塑料")}, {137, QT_TRANSLATE_NOOP("OrvTexts", "椭圆")}, {138, QT_TRANSLATE_NOOP("OrvTexts", "橡胶籽")}, {139, QT_TRANSLATE_NOOP("OrvTexts", "星")},
    {140, QT_TRANSLATE_NOOP("OrvTexts", "宣纸1")}, {141, QT_TRANSLATE_NOOP("OrvTexts", "宣纸2")}, {142, QT_TRANSLATE_NOOP("OrvTexts", "宣纸3")}, {143, QT_TRANSLATE_NOOP("OrvTexts", "油画布1")}, {144, QT_TRANSLATE_NOOP("OrvTexts", "油画布2")}, {145, QT_TRANSLATE_NOOP("OrvTexts", "油画布3")},
    {146, QT_TRANSLATE_NOOP("OrvTexts", "油墨污渍1")}, {147, QT_TRANSLATE_NOOP("OrvTexts", "油墨污渍2")}, {148, QT_TRANSLATE_NOOP("OrvTexts", "油墨污渍3")}, {149, QT_TRANSLATE_NOOP("OrvTexts", "油墨污渍4")}, {150, QT_TRANSLATE_NOOP("OrvTexts", "圆")}, {151, QT_TRANSLATE_NOOP("OrvTexts", "云絮")},
    {152, QT_TRANSLATE_NOOP("OrvTexts", "褶皱纸")}, {154, QT_TRANSLATE_NOOP("OrvTexts", "紊纹")}, {155, QT_TRANSLATE_NOOP("OrvTexts", "波浪1")}, {156, QT_TRANSLATE_NOOP("OrvTexts", "波浪2")}, {157, QT_TRANSLATE_NOOP("OrvTexts", "海洋")}, {158, QT_TRANSLATE_NOOP("OrvTexts", "三角")},
    {159, QT_TRANSLATE_NOOP("OrvTexts", "树木")},
};

} // namespace

QList<IOrvBrushPackage*> BrushManager::getPackageList()
{
    QList<IOrvBrushPackage*> out;
    for (BrushPackageEntity* pkg : packageEntities()) {
        if (pkg->m_id != kHiddenPackageId)
            out << pkg;
    }
    return out;
}

QList<IOrvBrushPackage*> BrushManager::getPackageListByType(int brushType)
{
    const bool leaf = brushType == BRUSH_TYPE_LEAF || brushType == BRUSH_TYPE_LEAF_ERASE;
    QList<IOrvBrushPackage*> out;
    for (BrushPackageEntity* pkg : packageEntities()) {
        const bool builtinLeaf = salixLeafPackageIds().contains(pkg->m_id);
        if (leaf) {
            if (builtinLeaf || pkg->m_isSalixLeaf)
                out << pkg;
        } else if (!builtinLeaf && pkg->m_id != kHiddenPackageId && !pkg->m_isSalixLeaf) {
            out << pkg;
        }
    }
    return out;
}

QList<IOrvBrush*> BrushManager::getBrushes(QStringList ids, int brushType)
{
    QList<IOrvBrush*> out;
    for (const QString& id : std::as_const(ids)) {
        if (IOrvBrush* brush = getBrushById(id, brushType))
            out << brush;
    }
    return out;
}

BrushWraper* BrushManager::findBrushById(const QString& id)
{
    for (BrushPackageEntity* pkg : packageEntities()) {
        if (BrushWraper* w = firstWithId(pkg->userEraserBrushes, id))
            return w;
        if (BrushWraper* w = firstWithId(pkg->userBrushes, id))
            return w;
    }
    return nullptr;
}

IOrvBrush* BrushManager::getBrushById(QString id, int brushType)
{
    if (brushType != 0) {
        BrushWraper* w = findBrushById(id);
        if (w)
            w->prepareForType(brushType);
        return w;
    }
    for (BrushPackageEntity* pkg : packageEntities()) {
        if (BrushWraper* w = firstWithId(pkg->presetEraserBrushes, id))
            return w;
        if (BrushWraper* w = firstWithId(pkg->presetBrushes, id))
            return w;
    }
    return nullptr;
}

IOrvBrushPackage* BrushManager::getBrushPackageById(QString id)
{
    return packageById(id);
}

IOrvBrushPackage* BrushManager::getBrushPackageOfBrush(QString brushId)
{
    BrushWraper* w = findBrushById(brushId);
    return w ? packageById(w->getPackageId()) : nullptr;
}

bool BrushManager::moveBrush(IOrvBrush* brush, IOrvBrush* target, bool insertAfterTarget,
                             QList<IOrvBrush*> multiSelectList)
{
    QList<BrushWraper*> moving;
    for (IOrvBrush* m : std::as_const(multiSelectList)) {
        if (m)
            moving << static_cast<BrushWraper*>(m);
    }
    if (moving.isEmpty() && brush)
        moving << static_cast<BrushWraper*>(brush);
    if (moving.isEmpty())
        return false;
    BrushPackageEntity* pkg = packageById(moving.first()->getPackageId());
    if (!pkg)
        return false;
    auto* anchor = static_cast<BrushWraper*>(target);
    QList<BrushWraper*> selected;
    for (BrushWraper* w : std::as_const(pkg->userBrushes)) {
        if (moving.contains(w))
            selected << w;
    }
    if (selected.isEmpty() || !anchor || !pkg->userBrushes.contains(anchor) || selected.contains(anchor))
        return false;

    for (BrushWraper* w : std::as_const(selected))
        pkg->userBrushes.removeOne(w);
    const qsizetype at = pkg->userBrushes.indexOf(anchor) + (insertAfterTarget ? 1 : 0);
    for (qsizetype j = 0; j < selected.size(); ++j)
        pkg->userBrushes.insert(at + j, selected.at(j));

    QList<BrushWraper*> changedUsers;
    QList<BrushWraper*> changedPresets;
    int32_t running = brushSortIndexOf(pkg->userBrushes.first());
    for (qsizetype i = 1; i < pkg->userBrushes.size(); ++i) {
        BrushWraper* w = pkg->userBrushes.at(i);
        if (brushSortIndexOf(w) > running) {
            running = brushSortIndexOf(w);
            continue;
        }
        ++running;
        w->brush->set_sortindex(running);
        changedUsers << w;
        if (auto* preset = static_cast<BrushWraper*>(getBrushById(brushIdOf(w), 0))) {
            preset->brush->set_sortindex(running);
            changedPresets << preset;
        }
    }
    Database* db = Database::getInstance();
    if (!changedUsers.isEmpty())
        db->addOrUpdateBrushes(changedUsers, false);
    if (!changedPresets.isEmpty())
        db->addOrUpdateBrushes(changedPresets, true);
    return true;
}

bool BrushManager::moveBrush(IOrvBrush* brush, IOrvBrushPackage* target)
{
    auto* w = static_cast<BrushWraper*>(brush);
    auto* to = static_cast<BrushPackageEntity*>(target);
    if (!w || !to)
        return false;
    BrushPackageEntity* from = packageById(w->getPackageId());
    if (!from || from == to)
        return false;
    const QString id = brushIdOf(w);
    const std::string toId = to->m_id.toStdString();
    // The brush leaves its old package's lists, so that it is listed once
    // and later deletions find it where its package id says it is.
    auto moveOut = [&](QList<BrushWraper*>& fromList, QList<BrushWraper*>& toList) -> BrushWraper* {
        BrushWraper* found = firstWithId(fromList, id);
        if (!found)
            return nullptr;
        fromList.removeOne(found);
        found->brush->set_pkgid(toId);
        toList << found;
        return found;
    };
    BrushWraper* preset = moveOut(from->presetBrushes, to->presetBrushes);
    if (!preset)
        preset = moveOut(from->presetEraserBrushes, to->presetEraserBrushes);
    BrushWraper* user = moveOut(from->userBrushes, to->userBrushes);
    if (!user)
        user = moveOut(from->userEraserBrushes, to->userEraserBrushes);
    postIo(0, [preset, user] {
        Database* db = Database::getInstance();
        if (preset)
            db->addOrUpdateBrush(preset, true);
        if (user)
            db->addOrUpdateBrush(user, false);
    });
    return true;
}

bool BrushManager::moveBrushPkg(IOrvBrushPackage* pkg, IOrvBrushPackage* target)
{
    auto* moving = static_cast<BrushPackageEntity*>(pkg);
    if (!moving || !packages.contains(pkg))
        return false;
    const qsizetype k = packages.indexOf(target);
    packages.removeOne(pkg);
    const qsizetype i = std::clamp<qsizetype>(k, 0, packages.size());
    packages.insert(i, pkg);

    Database* db = Database::getInstance();
    const QList<BrushPackageEntity*> list = packageEntities();
    if (i >= 1) {
        moving->sortIndex = list.at(i - 1)->sortIndex + 1;
        db->addOrUpdateBrushPkg(moving);
    } else if (list.size() > 1) {
        moving->sortIndex = list.at(1)->sortIndex - 1;
        db->addOrUpdateBrushPkg(moving);
    }
    int32_t running = list.first()->sortIndex;
    for (qsizetype j = 1; j < list.size(); ++j) {
        BrushPackageEntity* p = list.at(j);
        if (p->sortIndex > running) {
            running = p->sortIndex;
            continue;
        }
        p->sortIndex = ++running;
        db->addOrUpdateBrushPkg(p);
    }
    return true;
}

QList<OrvPresetImage*> BrushManager::buildPresetList(bool shapes, int w, int h)
{
    QList<OrvPresetImage*> out;
    if (shapes) {
        for (int n = 115; n <= 204; ++n) {
            if (n == 117 || n == 124 || n == 126 || n == 154)
                continue;
            auto* image = new OrvPresetImage;
            image->path = QStringLiteral(":/orveng/tex/shape/%1.png").arg(n);
            out << image;
        }
    } else {
        for (const PresetTexture& t : kPresetTextures) {
            auto* image = new OrvPresetImage;
            image->path = QStringLiteral(":/orveng/tex/texture/%1.jpg").arg(t.number);
            image->name = QString::fromUtf8(t.name);
            out << image;
        }
    }
    for (OrvPresetImage* image : std::as_const(out))
        image->image = AssertsManager::getInstance()->readImage(image->path, w, h);
    return out;
}

QList<OrvPresetImage*> BrushManager::getPresetShape(int w, int h)
{
    std::lock_guard<std::mutex> lock(m_presetMutex);
    if (presetShapes.isEmpty())
        presetShapes = buildPresetList(true, w, h);
    return presetShapes;
}

QList<OrvPresetImage*> BrushManager::getPresetTexture(int w, int h)
{
    std::lock_guard<std::mutex> lock(m_presetMutex);
    if (presetTextures.isEmpty())
        presetTextures = buildPresetList(false, w, h);
    return presetTextures;
}

QImage BrushManager::readImage(QString path, int w, int h)
{
    const QString local = orv::paths::urlToLocalPath(path);
    if (orv::paths::isResourcePathOrBrushKey(local)) {
        // Short names ("ps120", "icons/x") are read as the resource they name.
        const QString resolved = orv::paths::brushKeyToResourcePath(local);
        if (resolved.contains(QLatin1String("/brushpkgs/pkg0/textures/")))
            return {};
        return AssertsManager::getInstance()->readImage(resolved, w, h);
    }
    // A "file:///" URL is read as the file it names.
    return loadScaledImage(local, w, h);
}
