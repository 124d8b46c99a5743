#include "LayerRules.h"

#include <algorithm>
#include <array>

namespace orv::schema {
namespace {

// PSD blend keys by blend mode value; empty where PSD has no equivalent.
constexpr std::array<std::string_view, 30> kPsdKeys = {
    "norm", "mul ", "scrn", "lddg", "dark", "idiv", "div ", "over", "sLit", "fdiv",
    "colr", "lum ", "sat ", "diss", "lbrn", "dkCl", "lite", "lgCl", "hLit", "vLit",
    "lLit", "pLit", "hMix", "diff", "smud", "fsub", "hue ", "",     "pass", "",
};

bool inClipGroup(const ClipState& s, int groupId)
{
    return s.type != LayerInfo::Mask_NONE && s.groupId == groupId;
}

class ClipEditor {
public:
    explicit ClipEditor(std::vector<ClipState>& siblings) : m_siblings(siblings) {}

    void set(std::size_t index, LayerInfo::ClipMaskType type, int groupId)
    {
        const ClipState before = m_siblings[index];
        if (before.type == type && before.groupId == groupId)
            return;
        m_siblings[index] = {type, groupId};
        m_outcome.changes.push_back({index, before, m_siblings[index]});
    }

    // Indexes of the members of the item's group above it.
    std::vector<std::size_t> membersAbove(std::size_t index) const
    {
        std::vector<std::size_t> out;
        const int groupId = m_siblings[index].groupId;
        for (std::size_t j = index + 1; j < m_siblings.size() && inClipGroup(m_siblings[j], groupId); ++j)
            out.push_back(j);
        return out;
    }

    ClipOutcome finish()
    {
        m_outcome.status = m_outcome.changes.empty() ? ClipStatus::Unchanged : ClipStatus::Changed;
        return m_outcome;
    }

private:
    std::vector<ClipState>& m_siblings;
    ClipOutcome m_outcome;
};

} // namespace

QString defaultLayerName(const LayerInfo& item)
{
    return (item.isgroup() ? QStringLiteral("图层组%1") : QStringLiteral("图层%1")).arg(item.layerno());
}

QString shownLayerName(const LayerInfo& item)
{
    return item.name().empty() ? defaultLayerName(item) : QString::fromStdString(item.name());
}

int nextLayerNumber(const std::vector<const LayerInfo*>& itemsOfKey, bool forGroup)
{
    int largest = 0;
    for (const LayerInfo* item : itemsOfKey) {
        if (item->isgroup() == forGroup)
            largest = std::max(largest, item->layerno());
    }
    return largest + 1;
}

int nextClipGroupId(const std::vector<const LayerInfo*>& itemsOfTree)
{
    int largest = 0;
    for (const LayerInfo* item : itemsOfTree)
        largest = std::max(largest, item->clipmaskgroupid());
    return largest + 1;
}

ClipOutcome clipOntoBelow(std::vector<ClipState>& siblings, std::size_t index, int newGroupId)
{
    if (index == 0 || index >= siblings.size())
        return {ClipStatus::NoItemBelow, {}};
    ClipEditor edit(siblings);
    const ClipState item = siblings[index];
    const ClipState below = siblings[index - 1];
    const bool itemFree = item.type == LayerInfo::Mask_NONE;
    const bool itemBase = item.type == LayerInfo::MASK_BOTTOM;
    if (itemFree && below.type == LayerInfo::Mask_NONE) {
        const int id = std::max(newGroupId, 1);
        edit.set(index - 1, LayerInfo::MASK_BOTTOM, id);
        edit.set(index, LayerInfo::MASK_TOP, id);
    } else if (itemFree && below.type == LayerInfo::MASK_TOP) {
        edit.set(index - 1, LayerInfo::MASK_MIDDLE, below.groupId);
        edit.set(index, LayerInfo::MASK_TOP, below.groupId);
    } else if (itemBase && below.type == LayerInfo::Mask_NONE) {
        edit.set(index - 1, LayerInfo::MASK_BOTTOM, item.groupId);
        edit.set(index, LayerInfo::MASK_MIDDLE, item.groupId);
    } else if (itemBase && below.type == LayerInfo::MASK_TOP) {
        // Joining two groups: the lower group's top gains items above it.
        const std::vector<std::size_t> members = edit.membersAbove(index);
        edit.set(index - 1, LayerInfo::MASK_MIDDLE, below.groupId);
        edit.set(index, LayerInfo::MASK_MIDDLE, below.groupId);
        for (std::size_t j : members) {
            const bool top = siblings[j].type == LayerInfo::MASK_TOP;
            edit.set(j, top ? LayerInfo::MASK_TOP : LayerInfo::MASK_MIDDLE, below.groupId);
        }
    }
    return edit.finish();
}

ClipOutcome releaseClip(std::vector<ClipState>& siblings, std::size_t index)
{
    if (index >= siblings.size() || siblings[index].type == LayerInfo::Mask_NONE)
        return {ClipStatus::Unchanged, {}};
    ClipEditor edit(siblings);
    const int groupId = siblings[index].groupId;
    const std::vector<std::size_t> members = edit.membersAbove(index);
    edit.set(index, LayerInfo::Mask_NONE, 0);
    for (std::size_t j : members)
        edit.set(j, LayerInfo::Mask_NONE, 0);
    if (index > 0 && inClipGroup(siblings[index - 1], groupId)) {
        if (siblings[index - 1].type == LayerInfo::MASK_BOTTOM)
            edit.set(index - 1, LayerInfo::Mask_NONE, 0);
        else if (siblings[index - 1].type == LayerInfo::MASK_MIDDLE)
            edit.set(index - 1, LayerInfo::MASK_TOP, groupId);
    }
    return edit.finish();
}

ClipState clipStateAbove(const ClipState& below)
{
    if (below.type == LayerInfo::MASK_BOTTOM || below.type == LayerInfo::MASK_MIDDLE)
        return {LayerInfo::MASK_MIDDLE, below.groupId};
    return {};
}

LayerInfo::BlendMode flattenedBlendMode(LayerInfo::BlendMode groupMode)
{
    if (groupMode == LayerInfo::PASS_THROUGH || groupMode == LayerInfo::GROUP_NORMAL)
        return LayerInfo::NORMAL;
    return groupMode;
}

std::string_view psdBlendKey(LayerInfo::BlendMode mode)
{
    const auto index = std::size_t(mode);
    return index < kPsdKeys.size() ? kPsdKeys[index] : std::string_view();
}

std::optional<LayerInfo::BlendMode> blendModeFromPsdKey(std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    const auto it = std::find(kPsdKeys.begin(), kPsdKeys.end(), key);
    if (it == kPsdKeys.end())
        return std::nullopt;
    return LayerInfo::BlendMode(it - kPsdKeys.begin());
}

} // namespace orv::schema
