#pragma once

// What the view interface tests of this folder share.

namespace orv::test::api {

// How long a view's threads get for one step before the test gives up.
inline constexpr int kViewWaitMs = 10000;

// The size of the drafts the interface tests open.
inline constexpr int kDraftW = 32;
inline constexpr int kDraftH = 24;

} // namespace orv::test::api
