#include "LegacyFrameRules.h"

#include <algorithm>
#include <cmath>

namespace orv::schema {
namespace {

int indexOfFrame(const GifAllFrameData& list, int id)
{
    for (int i = 0; i < list.datas_size(); ++i) {
        if (list.datas(i).id() == id)
            return i;
    }
    return -1;
}

// Where a new frame goes, and whose map it may copy.
struct Placement {
    int index = 0;
    int copyFrom = -1;
};

Placement placeFrame(const GifAllFrameData& list, const AddFrameParams& params)
{
    if (!params.afterFrameId) {
        const int selected = indexOfFrame(list, list.selframeid());
        return {selected < 0 ? list.datas_size() : selected + 1, -1};
    }
    const int after = indexOfFrame(list, *params.afterFrameId);
    if (after < 0)
        return {0, -1};
    return {after + 1, *params.afterFrameId > 0 ? after : -1};
}

void insertAt(GifAllFrameData& list, int index, GifFrameData&& frame)
{
    auto& datas = *list.mutable_datas();
    *datas.Add() = std::move(frame);
    for (int i = datas.size() - 1; i > index; --i)
        datas.SwapElements(i, i - 1);
}

} // namespace

void FrameIdCounter::resetFrom(const GifAllFrameData& list)
{
    int largest = 0;
    for (const GifFrameData& frame : list.datas())
        largest = std::max(largest, frame.id());
    m_next = largest + 1;
}

void FrameIdCounter::observe(int id)
{
    if (id >= m_next)
        m_next = id + 1;
}

int addFrame(GifAllFrameData& list, FrameIdCounter& ids, const AddFrameParams& params)
{
    const Placement place = placeFrame(list, params);
    GifFrameData frame;
    if (params.frameId) {
        frame.set_id(*params.frameId);
        ids.observe(*params.frameId);
    } else {
        frame.set_id(ids.take());
    }
    frame.set_bgvisible(params.bgVisible);
    if (!params.visibility.empty())
        *frame.mutable_allvislayersinfo() = params.visibility;
    else if (place.copyFrom >= 0)
        *frame.mutable_allvislayersinfo() = list.datas(place.copyFrom).allvislayersinfo();
    else
        *frame.mutable_allvislayersinfo() = params.current;
    insertAt(list, place.index, std::move(frame));
    return place.index;
}

void deleteSelectedFrame(GifAllFrameData& list)
{
    const int index = indexOfFrame(list, list.selframeid());
    if (index < 0)
        return;
    list.mutable_datas()->DeleteSubrange(index, 1);
    if (list.datas_size() == 0)
        list.set_selframeid(0);
    else
        list.set_selframeid(list.datas(std::max(index - 1, 0)).id());
}

int frameRateFromInterval(float intervalSeconds)
{
    // In float, as stored: 0.4 s gives 2.5 and rounds up. Compared before
    // rounding so that a tiny interval cannot overflow the integer.
    const float rate = 1.0f / intervalSeconds;
    if (!(rate < 24.5f))
        return 24;
    return std::max(1, int(std::lround(rate)));
}

std::optional<int> openingFrameRate(const GifAllFrameData& working, const GifAllFrameData& loaded)
{
    if (working.framerate() > 0)
        return working.framerate();
    if (loaded.framerate() > 0)
        return loaded.framerate();
    if (loaded.frameintervaltime() > 0.0f)
        return frameRateFromInterval(loaded.frameintervaltime());
    return std::nullopt;
}

int framePlayIntervalMs(int frameRate)
{
    return 1000 / std::max(frameRate, 1);
}

} // namespace orv::schema
