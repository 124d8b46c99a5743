#pragma once

// Rules of the legacy frame list: frame ids, adding and deleting frames, and
// the frame rate a draft opens with.

#include "LayerListRebuild.h"

#include <optional>

namespace orv::schema {

inline constexpr int kDefaultLegacyFrameRate = 10;

// The model's next-id counter.
class FrameIdCounter {
public:
    // One above the largest id of the list (1 for an empty list).
    void resetFrom(const GifAllFrameData& list);
    // An id for a frame added without one.
    int take() { return m_next++; }
    // A frame added with an id raises the counter above it.
    void observe(int id);
    int next() const { return m_next; }

private:
    int m_next = 1;
};

struct AddFrameParams {
    std::optional<int> frameId;       // absent: the counter gives one
    std::optional<int> afterFrameId;  // absent: after the selected frame
    FrameVisibility visibility;       // used when not empty
    FrameVisibility current;          // the items' current visibility
    bool bgVisible = true;
};

// Inserts a frame and returns its position in `datas`.
int addFrame(GifAllFrameData& list, FrameIdCounter& ids, const AddFrameParams& params);

// Deletes the selected frame; the frame before it (or the new first frame)
// becomes selected, 0 when none is left.
void deleteSelectedFrame(GifAllFrameData& list);

// 1 / interval rounded, within 1-24.
int frameRateFromInterval(float intervalSeconds);

// The rate a draft opens its frame list with, from the working record's list
// and the list taken for loading; absent when neither a rate nor an interval
// is above 0 (the stored list is then not applied).
std::optional<int> openingFrameRate(const GifAllFrameData& working, const GifAllFrameData& loaded);

// Milliseconds per frame while playing; a rate below 1 counts as 1.
int framePlayIntervalMs(int frameRate);

} // namespace orv::schema
