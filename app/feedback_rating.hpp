// The star rating that the user last chose in the feedback panel, shared by the whole program and
// kept after the panel closes: 0 until a star is chosen. The feedback panel writes it when a star
// is chosen; the right eye's wink reads it to pick its reaction (3 or more: the good one).
#pragma once

#include <cstdint>

namespace app {

struct FeedbackRating {
    static inline std::int32_t previousRating = 0;
};

} // namespace app
