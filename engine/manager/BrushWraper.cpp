// The brush object: construction, per-type values, stored forms, the retired
// set and the hooks through which other parts of the engine answer it.
#include "BrushWraper.h"

#include "BrushLog.h"
#include "BrushManager.h"
#include "BrushToolSlots.h"
#include "BrushUpgrade.h"

#include "BrushModel.pb.h"

#include <QMutex>
#include <QSet>
#include <QUuid>

#include <utility>

namespace {

constexpr int kToolIdPot = 5; // the paint-pot fill tool

// Hooks installed by the brush manager and the view side.
struct BrushHooks {
    QMutex mutex;
    BrushByIdLookup byId;
    std::function<bool(const BrushWraper*)> isLiquefy;
    std::function<void(const QString&)> toast;
};

BrushHooks& hooks()
{
    static BrushHooks h;
    return h;
}

template <typename F>
F hookCopy(F BrushHooks::*member)
{
    BrushHooks& h = hooks();
    QMutexLocker lock(&h.mutex);
    return h.*member;
}

template <typename F>
void hookSet(F BrushHooks::*member, F value)
{
    BrushHooks& h = hooks();
    QMutexLocker lock(&h.mutex);
    h.*member = std::move(value);
}

// Deleted library brushes stay alive: the main program may still hold them.
struct RetiredSet {
    QRecursiveMutex mutex;
    QSet<BrushWraper*> objects;
};

RetiredSet& retired()
{
    // Never destroyed: the retired objects stay reachable to the very end.
    static auto* const set = new RetiredSet;
    return *set;
}

bool parseInto(google::protobuf::Message& record, const QByteArray& bytes)
{
    return record.ParseFromArray(bytes.constData(), int(bytes.size()));
}

} // namespace

BrushWraper* BrushWraper::fromBytes(const QByteArray& params, const QByteArray& diffBytes, QString* error)
{
    auto* object = new BrushWraper;
    object->brush = new Brush;
    QString problem;
    if (!parseInto(*object->brush, params))
        problem = QStringLiteral("brush record does not parse (%1 bytes)").arg(params.size());
    if (!diffBytes.isEmpty()) {
        object->diff = new BrushDiffs::BrushDiff;
        if (!parseInto(*object->diff, diffBytes) && problem.isEmpty())
            problem = QStringLiteral("per-type values do not parse (%1 bytes)").arg(diffBytes.size());
    }
    if (!problem.isEmpty())
        qCWarning(lcOrvBrush).noquote() << "BrushWraper::fromBytes" << problem << "id="
                                        << QString::fromStdString(object->brush->id());
    if (error)
        *error = problem;
    // Sub-wrappers are borrowed views of the nested records; their owner
    // link is set when they are refreshed.
    if (object->brush->has_dualbrush())
        object->assistWraper = wrap(object->brush->mutable_dualbrush(), true);
    if (object->brush->has_strokebrush())
        object->strokeWraper = wrap(object->brush->mutable_strokebrush(), true);
    return object;
}

BrushWraper* BrushWraper::wrap(Brush* record, bool isBorrowed)
{
    auto* object = new BrushWraper;
    object->brush = record;
    object->borrowed = isBorrowed;
    return object;
}

BrushWraper* BrushWraper::createNew()
{
    auto* record = new Brush;
    record->set_id(QUuid::createUuid().toString(QUuid::Id128).toStdString());
    return wrap(record, false);
}

BrushWraper::~BrushWraper()
{
    if (!borrowed)
        delete brush;
    brush = nullptr;
    delete diff;
    diff = nullptr;
    dropSubWrapers();
}

void BrushWraper::dropSubWrapers()
{
    if (subWrapersOwned_) {
        delete assistWraper;
        delete strokeWraper;
    }
    assistWraper = nullptr;
    strokeWraper = nullptr;
    subWrapersOwned_ = true;
}

QString BrushWraper::getPackageId()
{
    return brush ? QString::fromStdString(brush->pkgid()) : QString();
}

bool BrushWraper::isBuildIn()
{
    return brush && brush->buildin();
}

void BrushWraper::ensureDiff()
{
    if (diff || !brush)
        return;
    diff = new BrushDiffs::BrushDiff;
    orv::schema::fillAllSlots(*brush, *diff);
}

void BrushWraper::storeTypeValues(int type)
{
    if (!brush)
        return;
    ensureDiff();
    orv::schema::storeToolSlot(*brush, *diff, type);
}

void BrushWraper::prepareForType(int type)
{
    brushType = type;
    if (!brush)
        return;
    brush->set_eraser(type == BRUSH_TYPE_ERASER);
    ensureDiff();
    orv::schema::loadToolSlot(*diff, *brush, type);
}

BrushDiffs_BrushDiff* BrushWraper::applyTypeValuesTo(Brush& target, int type)
{
    if (type < BRUSH_TYPE_PEN || type > BRUSH_TYPE_LEAF)
        return nullptr;
    ensureDiff();
    if (!diff)
        return nullptr;
    orv::schema::loadToolSlot(*diff, target, type);
    return diff;
}

float BrushWraper::getTypeWidth(int type)
{
    ensureDiff();
    if (!diff)
        return 0.0f;
    switch (type) {
    case BRUSH_TYPE_ERASER:
        return diff->eraserwidth();
    case BRUSH_TYPE_SMEAR:
        return diff->smearwidth();
    default:
        return diff->brushwidth();
    }
}

QByteArray BrushWraper::toBrushBytes() const
{
    if (!brush)
        return {};
    QByteArray bytes(qsizetype(brush->ByteSizeLong()), Qt::Uninitialized);
    if (!brush->SerializeToArray(bytes.data(), int(bytes.size()))) {
        qCWarning(lcOrvBrush) << "BrushWraper::toBrushBytes failed id=" << QString::fromStdString(brush->id());
        return {};
    }
    return bytes;
}

QByteArray BrushWraper::toDiffBytes() const
{
    if (!diff)
        return {};
    QByteArray bytes(qsizetype(diff->ByteSizeLong()), Qt::Uninitialized);
    if (!diff->SerializeToArray(bytes.data(), int(bytes.size())))
        return {};
    return bytes;
}

void BrushWraper::resetToPlainBrush()
{
    if (!brush)
        return;
    Brush& b = *brush;
    b.set_alpha(1.0f);
    b.set_brushflow(1.0f);
    b.set_smallalpha(1.0f);
    b.set_smallbrushflow(1.0f);
    b.set_roundness(1.0f);
    b.set_width(3.0f);
    b.set_smallwidth(3.0f);
    b.set_spacing(0.08f);
    b.set_contrast(0);
    b.set_depth(100);
    for (void (Brush::*zero)(float) :
         {&Brush::set_dynamicalpha, &Brush::set_dynamicbrushflow, &Brush::set_dynamicrot, &Brush::set_dynamicspa,
          &Brush::set_dynamicwidth, &Brush::set_hardness, &Brush::set_rotation, &Brush::set_hollowval})
        (b.*zero)(0.0f);
    b.set_texblendtype(TEX_MULTIPLY);
    b.set_stronglymix(0);
    b.set_blendtype(NORMAL);
    b.set_shapefiltertype(0);
    b.set_rotflowfinger(true);
    b.set_isvisible(true);
    for (void (Brush::*off)(bool) :
         {&Brush::set_eraser, &Brush::set_reverseshape, &Brush::set_reversetex, &Brush::set_pressusepercent,
          &Brush::set_supportpressure, &Brush::set_usetex, &Brush::set_useshape, &Brush::set_pixelpen,
          &Brush::set_transmit, &Brush::set_opencolorrand, &Brush::set_spread, &Brush::set_brushflowsmooth,
          &Brush::set_speedpress, &Brush::set_noaa, &Brush::set_border, &Brush::set_usedualbrush})
        (b.*off)(false);
    b.clear_id();
    b.clear_masktexpath();
    b.clear_dualbrushid();
    b.clear_dualbrush();
    refreshAssistWraper();
}

void BrushWraper::resetScratch(int type, Brush* record, BrushWraper* parent)
{
    if (!borrowed && brush != record)
        delete brush;
    brush = record;
    borrowed = true;
    brushType = type;
    ownerWraper = parent;
    dropSubWrapers();
}

void BrushWraper::linkDualWraper(BrushWraper* dual)
{
    if (subWrapersOwned_ && assistWraper != dual)
        delete assistWraper;
    assistWraper = dual;
    if (dual)
        dual->ownerWraper = this;
    subWrapersOwned_ = false;
}

void BrushWraper::linkStrokeWraper(BrushWraper* stroke)
{
    if (subWrapersOwned_ && strokeWraper != stroke)
        delete strokeWraper;
    strokeWraper = stroke;
    subWrapersOwned_ = false;
}

QString brushIdOf(const BrushWraper* wrapper)
{
    return wrapper && wrapper->brush ? QString::fromStdString(wrapper->brush->id()) : QString();
}

int32_t brushSortIndexOf(const BrushWraper* wrapper)
{
    return wrapper && wrapper->brush ? wrapper->brush->sortindex() : 0;
}

void retireBrushWraper(BrushWraper* wrapper)
{
    if (!wrapper)
        return;
    RetiredSet& set = retired();
    QMutexLocker lock(&set.mutex);
    set.objects.insert(wrapper);
}

void releaseBrushWraper(BrushWraper* wrapper)
{
    if (!wrapper)
        return;
    RetiredSet& set = retired();
    QMutexLocker lock(&set.mutex);
    set.objects.remove(wrapper);
    delete wrapper;
}

bool isBrushWraperRetired(BrushWraper* wrapper)
{
    RetiredSet& set = retired();
    QMutexLocker lock(&set.mutex);
    return set.objects.contains(wrapper);
}

void setBrushByIdLookup(BrushByIdLookup lookup)
{
    hookSet(&BrushHooks::byId, std::move(lookup));
}

BrushWraper* findLibraryBrushById(const QString& id)
{
    const BrushByIdLookup lookup = hookCopy(&BrushHooks::byId);
    return lookup && !id.isEmpty() ? lookup(id) : nullptr;
}

void setLiquefyBrushTest(std::function<bool(const BrushWraper*)> test)
{
    hookSet(&BrushHooks::isLiquefy, std::move(test));
}

bool isLiquefyBrush(const BrushWraper* wrapper)
{
    const auto test = hookCopy(&BrushHooks::isLiquefy);
    return test && test(wrapper);
}

bool isPaintPotActive()
{
    const BrushViewHooks& view = BrushManager::viewHooks();
    return view.isViewReady && view.currentToolId && view.isViewReady() && view.currentToolId() == kToolIdPot;
}

void setBrushToastHook(std::function<void(const QString&)> toast)
{
    hookSet(&BrushHooks::toast, std::move(toast));
}

void showBrushToast(const QString& text)
{
    if (const auto toast = hookCopy(&BrushHooks::toast))
        toast(text);
}

bool upgradeBrushParams(Brush& record)
{
    return orv::schema::upgradeBrush(record);
}
