#include "BackgroundPaper.h"

#include "AssertsManager.h"

#include "DrawModel.pb.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Guards every field of every paper.
std::mutex& paperMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString nameOfIndex(int index)
{
    switch (index) {
    case 0: return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "无纸纹"));
    case 1: return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "粗水彩"));
    case 2: return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "中水彩"));
    case 3: return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "细水彩"));
    case 4: return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "水墨"));
    case 5: return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "油画"));
    case 6: return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "书法"));
    default: return {};
    }
}

QString resourcePath(const char* folder, const QString& file)
{
    return file.isEmpty() ? QString() : QLatin1String(folder) + file;
}

// The masters keep the built-in values; the host, the views and the drafts
// share the working copies. Built once, whichever thread asks first.
struct PresetLists {
    QList<BackgroundPaper*> masters;
    QList<BackgroundPaper*> working;
};

const PresetLists& presetLists()
{
    // Callers keep the papers' pointers for the whole process: the lists are
    // never destroyed, so no paper dies under a late caller at exit.
    static const PresetLists* const lists = [] {
        auto* built = new PresetLists;
        built->masters = {
            new BackgroundPaper(0, {}, {}, {}, -1, -1, -1, -1, -1, 0),
            new BackgroundPaper(1, QStringLiteral("paper_watercolor_rough.jpg"),
                                QStringLiteral("paper_watercolor_rough_color.jpg"),
                                QStringLiteral("paper_watercolor_rough_icon"), 0.6f, 0.5f, 0.5f, 0.35f, 0.6f, 0),
            new BackgroundPaper(2, QStringLiteral("paper_watercolor_half_rough.jpg"),
                                QStringLiteral("paper_watercolor_rough_color.jpg"),
                                QStringLiteral("paper_watercolor_half_rough_icon"), 0.45f, 0.6f, 0.35f, 0.35f, 0.5f, 0),
            new BackgroundPaper(3, QStringLiteral("paper_watercolor_fine.jpg"),
                                QStringLiteral("paper_watercolor_rough_color.jpg"),
                                QStringLiteral("paper_watercolor_fine_icon"), 0.75f, 0.75f, 0.5f, 0.35f, 0.4f, 0),
            new BackgroundPaper(4, QStringLiteral("paper_ink.jpg"), QStringLiteral("paper_ink_color.jpg"),
                                QStringLiteral("paper_ink_icon"), 0.8f, -1, -1, 0.8f, 1.0f, 1),
            new BackgroundPaper(6, QStringLiteral("paper_calligraphy.jpg"), QStringLiteral("paper_ink_color.jpg"),
                                QStringLiteral("paper_calligraphy_icon"), 0.5f, -1, -1, 0.6f, 0.9f, 1),
            new BackgroundPaper(5, QStringLiteral("paper_oil.jpg"), QStringLiteral("paper_oil_light.jpg"),
                                QStringLiteral("paper_oil_icon"), 0.3f, 0.4f, 0.6f, -1, 0.8f, 2),
        };
        for (const BackgroundPaper* master : built->masters)
            built->working.append(new BackgroundPaper(*master));
        return built;
    }();
    return *lists;
}

// Qt's qFuzzyCompare rule: equal within a relative 1e-5; two zeros are equal.
bool fuzzyEqual(float a, float b)
{
    return std::fabs(a - b) * 100000.f <= std::min(std::fabs(a), std::fabs(b));
}

} // namespace

BackgroundPaper::BackgroundPaper() = default;

BackgroundPaper::BackgroundPaper(int index, const QString& textureFile, const QString& secondTextureFile,
                                 const QString& iconName, float alpha, float light, float shadow, float deposition,
                                 float scale, int paperType)
{
    m.index = index;
    m.name = nameOfIndex(index);
    m.iconPath = resourcePath(":/orveng/paper/icons/", iconName);
    m.texturePath = resourcePath(":/orveng/paper/", textureFile);
    m.secondTexturePath = resourcePath(":/orveng/paper/", secondTextureFile);
    m.paperType = paperType;
    m.values = {alpha, light, shadow, deposition, scale};
}

BackgroundPaper::BackgroundPaper(const BackgroundPaper& other) : BackGroundParams(other), m(other.fields()) {}

BackgroundPaper& BackgroundPaper::operator=(const BackgroundPaper& other)
{
    if (this != &other) {
        std::lock_guard<std::mutex> lock(paperMutex());
        m = other.m;
    }
    return *this;
}

BackgroundPaper::Fields BackgroundPaper::fields() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m;
}

int BackgroundPaper::index() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m.index;
}

QString BackgroundPaper::name() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m.name;
}

QString BackgroundPaper::iconPath() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m.iconPath;
}

QString BackgroundPaper::texturePath() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m.texturePath;
}

QString BackgroundPaper::secondTexturePath() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m.secondTexturePath;
}

int BackgroundPaper::paperType() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m.paperType;
}

float BackgroundPaper::alphaPercent() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m.values.alpha;
}

float BackgroundPaper::lightPercent() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m.values.light;
}

float BackgroundPaper::shadowPercent() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m.values.shadow;
}

float BackgroundPaper::depositionPercent() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m.values.deposition;
}

float BackgroundPaper::scalePercent() const
{
    std::lock_guard<std::mutex> lock(paperMutex());
    return m.values.scale;
}

QImage BackgroundPaper::getIconImage(int width, int height) const
{
    const QString path = iconPath();
    if (path.isEmpty())
        return {};
    return AssertsManager::getInstance()->readImage(path, width, height);
}

void BackgroundPaper::update(float Values::*field, float value)
{
    std::lock_guard<std::mutex> lock(paperMutex());
    float& current = m.values.*field;
    if (current > 0 && value > 0)
        current = value;
}

QList<BackGroundParams*> BackgroundPaper::catalogue()
{
    const QList<BackgroundPaper*>& presets = backgroundPaperPresets();
    return QList<BackGroundParams*>(presets.begin(), presets.end());
}

const QList<BackgroundPaper*>& backgroundPaperPresets() { return presetLists().working; }

BackgroundPaper* BackgroundPaper::presetLocked(int index)
{
    const QList<BackgroundPaper*>& presets = presetLists().working;
    for (BackgroundPaper* preset : presets) {
        if (preset->m.index == index)
            return preset;
    }
    return presets.front();
}

BackgroundPaper* backgroundPaperByIndex(int index)
{
    presetLists(); // built before the lock: building copies papers, which takes it
    std::lock_guard<std::mutex> lock(paperMutex());
    return BackgroundPaper::presetLocked(index);
}

BackgroundPaper* backgroundPaperFromData(const BgPaperData& record)
{
    presetLists();
    std::lock_guard<std::mutex> lock(paperMutex());
    BackgroundPaper* preset = BackgroundPaper::presetLocked(record.index());
    if (preset->m.index > 0) {
        preset->m.values = {record.alphapercent(), record.lightpercent(), record.shadowpercent(),
                            record.depositionpercent(), record.scalepercent()};
        preset->m.paperType = record.papertype();
    }
    return preset;
}

BackgroundPaper* backgroundPaperWithValues(const BackgroundPaper* paper)
{
    presetLists();
    std::lock_guard<std::mutex> lock(paperMutex());
    if (!paper)
        return BackgroundPaper::presetLocked(0);
    BackgroundPaper* preset = BackgroundPaper::presetLocked(paper->m.index);
    if (preset->m.index > 0) {
        preset->m.values = paper->m.values;
        preset->m.paperType = paper->m.paperType;
    }
    return preset;
}

void backgroundPaperToData(const BackgroundPaper* paper, BgPaperData* record)
{
    if (!record)
        return;
    if (!paper) {
        record->set_index(0);
        return;
    }
    const BackgroundPaper::Fields f = paper->fields();
    record->set_index(f.index);
    record->set_alphapercent(f.values.alpha);
    record->set_lightpercent(f.values.light);
    record->set_shadowpercent(f.values.shadow);
    record->set_depositionpercent(f.values.deposition);
    record->set_scalepercent(f.values.scale);
    record->set_papertype(f.paperType);
}

bool isSameBackgroundPaper(const BackgroundPaper* a, const BackgroundPaper* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    std::lock_guard<std::mutex> lock(paperMutex());
    const BackgroundPaper::Values& x = a->m.values;
    const BackgroundPaper::Values& y = b->m.values;
    return a->m.index == b->m.index && a->m.paperType == b->m.paperType && fuzzyEqual(x.alpha, y.alpha)
        && fuzzyEqual(x.light, y.light) && fuzzyEqual(x.shadow, y.shadow)
        && fuzzyEqual(x.deposition, y.deposition) && fuzzyEqual(x.scale, y.scale);
}
