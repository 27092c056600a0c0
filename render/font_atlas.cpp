// The glyph atlas decoded from its arithmetic-coded levels (render/atlas_coding.hpp), as
// tools/bake-font codes it.
#include "render/font_atlas.hpp"

#include "render/atlas_coding.hpp"

#include <algorithm>
#include <vector>

namespace render::font_data {

const unsigned char* atlasPixels() {
    static std::vector<unsigned char> pixels;
    if (!pixels.empty()) return pixels.data();
    const int w = kFont.atlasWidth, h = kFont.atlasHeight;
    pixels.resize(size_t(w) * size_t(h));
    // The levels first, in place (the walk predicts each from those before it), then the values.
    lv::BitDecoder decoder(kAtlasCoded, kAtlasCodedSize);
    AtlasModels models;
    models.walk(w, h, pixels.data(), [&](lv::NumberModel& model, int prediction, size_t i) {
        pixels[i] = static_cast<unsigned char>(
            std::clamp(prediction + atlasUnzigzag(model.get(decoder)), 0, kAtlasTopLevel));
    });
    for (unsigned char& v : pixels) v = atlasValue(v);
    return pixels.data();
}

} // namespace render::font_data
