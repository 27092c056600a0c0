// How the glyph atlas is stored, shared by tools/bake-font (which codes it) and font_atlas.cpp
// (which decodes it at the first call of atlasPixels()).
//
// The atlas's values are steps of 4 (0, 4, ..., 252, and 255 for the deepest inside): each is
// stored as its level (value / 4, 64 for 255), as the difference from the gradient prediction
// of its left, upper and upper-left neighbours (0 outside the atlas), arithmetic coded
// (engine/bit_coder.hpp) in the context of how much the neighbours differ (flat areas and the
// empty space between glyphs predict nearly perfectly, the glyphs' medial lines poorly).
// Header-only, C++17: the host tool includes it too.
#pragma once

#include "engine/bit_coder.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace render::font_data {

constexpr int kAtlasTopLevel = 64;

inline int atlasLevel(unsigned char value) {
    return (value + 3) / 4;
}
inline unsigned char atlasValue(int level) {
    return static_cast<unsigned char>(std::min(4 * level, 255));
}

struct AtlasModels {
    lv::NumberModel residual[16];

    // Visits the levels row by row; `code(model, prediction, i)` codes or decodes levels[i]
    // (the ones before it are known).
    template <class Code> void walk(int w, int h, const unsigned char* levels, Code code) {
        for (int r = 0; r < h; ++r) {
            const unsigned char* row = levels + size_t(r) * size_t(w);
            const unsigned char* up = r ? row - w : nullptr;
            for (int c = 0; c < w; ++c) {
                // Neighbours: left, up, up-left and up-right, 0 outside the atlas.
                const int a = c ? row[c - 1] : 0, b = up ? up[c] : 0, ab = up && c ? up[c - 1] : 0,
                          br = up && c + 1 < w ? up[c + 1] : 0;
                const int prediction = std::clamp(a + b - ab, 0, kAtlasTopLevel);
                int activity = std::abs(a - ab) + std::abs(b - ab) + std::abs(br - b), size = 0;
                while (activity && size < 7) activity >>= 1, ++size;
                code(residual[size + (a == 0 && b == 0 ? 8 : 0)], prediction, size_t(row - levels) + size_t(c));
            }
        }
    }
};

inline uint32_t atlasZigzag(int d) {
    return d < 0 ? uint32_t(-d) * 2 - 1 : uint32_t(d) * 2;
}
inline int atlasUnzigzag(uint32_t z) {
    return z & 1 ? -int((z + 1) / 2) : int(z / 2);
}

} // namespace render::font_data
