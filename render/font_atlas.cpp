// The glyph atlas decoded from its stored differences: each value is its difference plus the
// gradient prediction from the left, upper and upper-left neighbours (0 outside the atlas), as
// tools/bake-font codes it.
#include "render/font_atlas.hpp"

#include <algorithm>
#include <vector>

namespace render::font_data {

const unsigned char* atlasPixels() {
    static std::vector<unsigned char> pixels;
    if (!pixels.empty()) return pixels.data();
    const int w = kFont.atlasWidth, h = kFont.atlasHeight;
    pixels.resize(size_t(w) * size_t(h));
    auto at = [&](int r, int c) {
        return r < 0 || c < 0 ? 0 : int(pixels[size_t(r) * size_t(w) + size_t(c)]);
    };
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int guess = std::clamp(at(r, c - 1) + at(r - 1, c) - at(r - 1, c - 1), 0, 255);
            const size_t i = size_t(r) * size_t(w) + size_t(c);
            pixels[i] = static_cast<unsigned char>(guess + kAtlasCoded[i]);
        }
    return pixels.data();
}

} // namespace render::font_data
