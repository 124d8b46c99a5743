// A brush package: its stored JSON record and the brush lists the manager
// fills.
#include "BrushPackageEntity.h"

#include "BrushLog.h"
#include "BrushWraper.h"
#include "Database.h"
#include "PaintEngine.h"

#include "BrushModel.pb.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>

namespace {

QString stringOf(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

int32_t intOf(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInt() : 0;
}

bool boolOf(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : false;
}

} // namespace

BrushPackageEntity* BrushPackageEntity::fromJson(const QByteArray& json)
{
    auto* pkg = new BrushPackageEntity;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (doc.isNull() || doc.isEmpty() || !doc.isObject())
        return pkg;
    const QJsonObject o = doc.object();
    pkg->m_id = stringOf(o, "id");
    pkg->folderName = stringOf(o, "folder_name");
    pkg->m_name = stringOf(o, "name");
    pkg->version = intOf(o, "version");
    pkg->m_isBuildin = boolOf(o, "is_buildin");
    pkg->m_isSalixLeaf = boolOf(o, "salixleaf");
    pkg->expandBrush = boolOf(o, "expand_brush");
    pkg->expandSmear = boolOf(o, "expand_smear");
    pkg->expandEraser = boolOf(o, "expand_eraser");
    pkg->sortIndex = intOf(o, "sort_index");
    pkg->selBrush = stringOf(o, "sel_brush");
    pkg->selEraser = stringOf(o, "sel_eraser");
    pkg->selTumo = stringOf(o, "sel_tumo");
    return pkg;
}

BrushPackageEntity* BrushPackageEntity::createNew()
{
    auto* pkg = new BrushPackageEntity;
    pkg->m_id = QUuid::createUuid().toString(QUuid::Id128);
    pkg->m_name = QStringLiteral("新建笔刷组");
    return pkg;
}

QByteArray BrushPackageEntity::toJson()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QJsonObject o;
    o.insert(QStringLiteral("id"), m_id);
    o.insert(QStringLiteral("folder_name"), folderName);
    o.insert(QStringLiteral("name"), m_name);
    o.insert(QStringLiteral("version"), version);
    o.insert(QStringLiteral("is_buildin"), isBuildin());
    o.insert(QStringLiteral("salixleaf"), m_isSalixLeaf);
    o.insert(QStringLiteral("expand_brush"), expandBrush);
    o.insert(QStringLiteral("expand_smear"), expandSmear);
    o.insert(QStringLiteral("expand_eraser"), expandEraser);
    o.insert(QStringLiteral("sort_index"), sortIndex);
    o.insert(QStringLiteral("sel_brush"), selBrush);
    o.insert(QStringLiteral("sel_eraser"), selEraser);
    o.insert(QStringLiteral("sel_tumo"), selTumo);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString BrushPackageEntity::id()
{
    return m_id;
}

QString BrushPackageEntity::name()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_name;
}

void BrushPackageEntity::setName(const QString& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_name = name;
}

bool BrushPackageEntity::rename(const QString& name)
{
    setName(name);
    // The store serialises the package when it runs, under the package's lock.
    PaintEngine::getInstance()->postGlobalIo(0, [this] { Database::getInstance()->addOrUpdateBrushPkg(this); });
    return true;
}

QList<IOrvBrush*> BrushPackageEntity::getBrushes(int brushType)
{
    QList<IOrvBrush*> out;
    auto isAssist = [](const BrushWraper* w) { return w->brush && w->brush->isassistbrush(); };
    auto isStroke = [](const BrushWraper* w) { return w->brush && w->brush->isstrokebru(); };
    if (brushType == 0) {
        for (BrushWraper* w : presetEraserBrushes)
            out << w;
        for (BrushWraper* w : presetBrushes)
            out << w;
    } else if (brushType == 2) {
        for (const QList<BrushWraper*>* list : {&userEraserBrushes, &userBrushes}) {
            for (BrushWraper* w : *list) {
                if (!isAssist(w))
                    out << w;
            }
        }
    } else {
        for (BrushWraper* w : userBrushes) {
            if (!isAssist(w) && !isStroke(w))
                out << w;
        }
    }
    return out;
}

bool BrushPackageEntity::isBuildin()
{
    return m_isBuildin;
}

bool BrushPackageEntity::isSalixLeaf()
{
    return m_isSalixLeaf;
}

bool BrushPackageEntity::isEraserPresetId(const QString& brushId)
{
    static const QStringList ids = {
        QStringLiteral("PEucSCQnQPWuUsVRmk3o2g"),
        QStringLiteral("GZqo0vtmSpmXsgW8vWrIiQ"),
        QStringLiteral("JmKE0HURSj-ZmoL58CjZkg"),
        QStringLiteral("eyjiXHa9QCWR-xusU8QovQ"),
    };
    return ids.contains(brushId);
}

void BrushPackageEntity::organizeBrushes()
{
    QList<BrushWraper*> presets;
    for (BrushWraper* w : std::as_const(presetBrushes)) {
        if (isEraserPresetId(brushIdOf(w)))
            presetEraserBrushes << w;
        else
            presets << w;
    }
    // Stable, so that equal indices keep their row order from run to run.
    std::stable_sort(presets.begin(), presets.end(),
                     [](const BrushWraper* a, const BrushWraper* b) {
                         return brushSortIndexOf(a) < brushSortIndexOf(b);
                     });
    presetBrushes = presets;

    QMap<QString, BrushWraper*> users;
    for (BrushWraper* w : std::as_const(userBrushes))
        users.insert(brushIdOf(w), w);
    QList<BrushWraper*> ordered;
    for (BrushWraper* preset : std::as_const(presetBrushes)) {
        if (BrushWraper* u = users.value(brushIdOf(preset)))
            ordered << u;
    }
    for (BrushWraper* preset : std::as_const(presetEraserBrushes)) {
        if (BrushWraper* u = users.value(brushIdOf(preset)))
            userEraserBrushes << u;
    }
    userBrushes = ordered;
}

QMap<QString, BrushWraper*> BrushPackageEntity::getUserBrushMap() const
{
    QMap<QString, BrushWraper*> map;
    for (BrushWraper* w : userBrushes)
        map.insert(brushIdOf(w), w);
    for (BrushWraper* w : userEraserBrushes)
        map.insert(brushIdOf(w), w);
    return map;
}

BrushWraper* BrushPackageEntity::findUserBrush(const QString& brushId) const
{
    for (const QList<BrushWraper*>* list : {&userBrushes, &userEraserBrushes}) {
        for (BrushWraper* w : *list) {
            if (brushIdOf(w) == brushId)
                return w;
        }
    }
    return nullptr;
}
