// The glyph atlas baked into lv_render at build time (tools/bake-font, from DejaVu Sans).
//
// The atlas is one 8-bit channel of signed distances: 128 on a glyph's outline, rising inwards by
// 128 / spread per atlas pixel and reaching 0 (outside) or 255 (inside) `spread` pixels away.
// It is stored arithmetic coded as the differences from a prediction by its neighbours
// (kAtlasCoded, render/atlas_coding.hpp) and decoded once, by the first call of atlasPixels().
// Metrics are in pixels at the baked pixel height (`pixelHeight` = ascent - descent); y grows
// downwards from the baseline, as the font tools give them. No GL here: text measuring and
// layout use these tables without a context.
#pragma once

namespace render::font_data {

struct FontInfo {
    int atlasWidth, atlasHeight;
    float pixelHeight;
    int spread;
    float ascent, descent, lineGap; // descent is negative
};

struct Glyph {
    unsigned codepoint;
    int x, y, w, h; // rectangle in the atlas; w = 0 for blanks
    int xoff, yoff; // top left of the rectangle relative to the pen on the baseline (y down)
    float advance;
};

struct KernPair {
    int first, second; // indices into kGlyphs
    float amount;      // added to the first glyph's advance
};

extern const FontInfo kFont;
extern const Glyph kGlyphs[];
extern const int kGlyphCount;
extern const KernPair kKerning[];
extern const int kKerningCount;
extern const unsigned char kAtlasCoded[];
extern const unsigned kAtlasCodedSize;
// The decoded atlas: atlasWidth x atlasHeight values, row by row.
const unsigned char* atlasPixels();

} // namespace render::font_data
