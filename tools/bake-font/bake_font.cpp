// bake-font: turns a TrueType font into the signed-distance glyph atlas that lv_render compiles in.
//
//   bake-font <font.ttf> <output.cpp> [pixelHeight] [spread]
//
// The output is a C++ source defining render::font_data (declared in render/font_atlas.hpp): one
// 8-bit channel of distance values (128 on the outline, rising inwards by 128/spread per pixel,
// kept to steps of 4 from 128: an eighth of a pixel at the default spread), the metrics of
// every glyph at the baked pixel height, and the kerning pairs among them. The channel is stored
// arithmetic coded as each value's difference from its gradient prediction (left + above -
// above left, render/atlas_coding.hpp).
// The tool runs on the build machine with the host compiler, also for the web build.
// It fails (exit status 1, a message on stderr) when the font cannot be read or lacks a glyph
// of the printable ASCII range; the extra symbols are baked only when the font has them.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "render/atlas_coding.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Baked {
    unsigned codepoint;
    int glyphIndex;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    int x = 0, y = 0;
    float advance = 0;
    std::vector<unsigned char> pixels;
};

const unsigned kSymbols[] = {
    0x00B0,                         // degree
    0x00B1,                         // plus-minus
    0x00D7,                         // multiplication
    0x00B7,                         // middle dot
    0x2013,                         // en dash
    0x2014,                         // em dash
    0x2018, 0x2019, 0x201C, 0x201D, // quotes
    0x2022,                         // bullet
    0x2026,                         // ellipsis
    0x2190, 0x2192,                 // arrows
    0x2605, 0x2606,                 // stars
    0x2713,                         // check mark
    // The letters of the German, Spanish and French texts (tests/render/catalogue_test.cpp checks
    // that every character of the catalogues is here) and their punctuation.
    0x00A1, 0x00AB, 0x00BB, 0x00BF,                                 // ¡ « » ¿
    0x00C0, 0x00C4, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00DF,         // À Ä É Ñ Ö Ü ß
    0x00E0, 0x00E1, 0x00E2, 0x00E4, 0x00E7, 0x00E8, 0x00E9, 0x00EA, // à á â ä ç è é ê
    0x00ED, 0x00EE, 0x00F1, 0x00F3, 0x00F4, 0x00F6, 0x00FA, 0x00FB, // í î ñ ó ô ö ú û
    0x00FC, 0x0152, 0x0153,                                         // ü Œ œ
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bake-font <font.ttf> <output.cpp> [pixelHeight] [spread]\n");
        return 1;
    }
    const float pixelHeight = argc > 3 ? float(std::atof(argv[3])) : 28.f;
    const int spread = argc > 4 ? std::atoi(argv[4]) : 4;
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (ttf.empty() || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        std::fprintf(stderr, "bake-font: cannot read font %s\n", argv[1]);
        return 1;
    }
    const float scale = stbtt_ScaleForPixelHeight(&font, pixelHeight);
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);

    std::vector<unsigned> codepoints;
    for (unsigned c = 32; c < 127; ++c) codepoints.push_back(c);
    for (unsigned c : kSymbols) codepoints.push_back(c);

    std::vector<Baked> glyphs;
    for (unsigned c : codepoints) {
        int gi = stbtt_FindGlyphIndex(&font, int(c));
        if (gi == 0) {
            if (c < 127) {
                std::fprintf(stderr, "bake-font: the font lacks U+%04X\n", c);
                return 1;
            }
            continue;
        }
        Baked b{c, gi};
        int adv, lsb;
        stbtt_GetGlyphHMetrics(&font, gi, &adv, &lsb);
        b.advance = float(adv) * scale;
        unsigned char* sdf = stbtt_GetGlyphSDF(&font, scale, gi, spread, 128, 128.f / float(spread), &b.w,
                                               &b.h, &b.xoff, &b.yoff);
        if (sdf) {
            b.pixels.assign(sdf, sdf + b.w * b.h);
            stbtt_FreeSDF(sdf, nullptr);
        } else {
            b.w = b.h = 0;
        }
        glyphs.push_back(std::move(b));
    }

    // Shelf packing, tallest first, into a fixed width.
    const int width = 384;
    std::vector<Baked*> order;
    for (auto& g : glyphs)
        if (g.w > 0) order.push_back(&g);
    std::sort(order.begin(), order.end(), [](Baked* a, Baked* b) { return a->h > b->h; });
    int x = 0, y = 0, shelf = 0;
    for (Baked* g : order) {
        if (x + g->w > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->w;
        shelf = std::max(shelf, g->h);
    }
    const int height = (y + shelf + 3) / 4 * 4;
    std::vector<unsigned char> atlas(size_t(width) * size_t(height), 0);
    for (Baked* g : order)
        for (int r = 0; r < g->h; ++r)
            std::copy_n(&g->pixels[size_t(r * g->w)], g->w, &atlas[size_t(g->y + r) * width + size_t(g->x)]);

    // Steps of 4 from the outline (the edge moves by a sixteenth of an atlas pixel at most), then
    // the differences from the prediction.
    for (unsigned char& v : atlas)
        v = (unsigned char)std::clamp(128 + 4 * (int(std::lround((v - 128) / 4.0))), 0, 255);
    std::vector<unsigned char> levels(atlas.size());
    for (size_t i = 0; i < atlas.size(); ++i) {
        levels[i] = (unsigned char)render::font_data::atlasLevel(atlas[i]);
        if (render::font_data::atlasValue(levels[i]) != atlas[i]) {
            std::fprintf(stderr, "bake-font: atlas value %d is not a step\n", atlas[i]);
            return 1;
        }
    }
    lv::BitEncoder encoder;
    render::font_data::AtlasModels models;
    models.walk(width, height, levels.data(), [&](lv::NumberModel& model, int prediction, size_t i) {
        model.put(encoder, render::font_data::atlasZigzag(int(levels[i]) - prediction));
    });
    const std::vector<unsigned char> coded = encoder.finish();

    struct Kern {
        int a, b;
        float amount;
    };
    std::vector<Kern> kerns;
    for (size_t i = 0; i < glyphs.size(); ++i)
        for (size_t j = 0; j < glyphs.size(); ++j) {
            int k = stbtt_GetGlyphKernAdvance(&font, glyphs[i].glyphIndex, glyphs[j].glyphIndex);
            if (k != 0) kerns.push_back({int(i), int(j), float(k) * scale});
        }

    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::fprintf(stderr, "bake-font: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Generated by tools/bake-font from %s; do not edit.\n", argv[1]);
    std::fprintf(out, "#include \"render/font_atlas.hpp\"\n\nnamespace render::font_data {\n\n");
    std::fprintf(out, "const FontInfo kFont = {%d, %d, %.1ff, %d, %.4ff, %.4ff, %.4ff};\n\n", width, height,
                 pixelHeight, spread, float(ascent) * scale, float(descent) * scale, float(lineGap) * scale);
    std::fprintf(out, "const Glyph kGlyphs[] = {\n");
    for (auto& g : glyphs)
        std::fprintf(out, "    {0x%04X, %d, %d, %d, %d, %d, %d, %.4ff},\n", g.codepoint, g.x, g.y, g.w, g.h,
                     g.xoff, g.yoff, g.advance);
    std::fprintf(out, "};\nconst int kGlyphCount = %zu;\n\n", glyphs.size());
    std::fprintf(out, "const KernPair kKerning[] = {\n");
    for (auto& k : kerns) std::fprintf(out, "    {%d, %d, %.3ff},\n", k.a, k.b, k.amount);
    if (kerns.empty()) std::fprintf(out, "    {-1, -1, 0.f},\n");
    std::fprintf(out, "};\nconst int kKerningCount = %zu;\n\n", kerns.size());
    std::fprintf(out, "const unsigned char kAtlasCoded[] = {\n");
    for (size_t i = 0; i < coded.size(); ++i) {
        std::fprintf(out, "%d,", coded[i]);
        if (i % 32 == 31) std::fputc('\n', out);
    }
    std::fprintf(out, "};\nconst unsigned kAtlasCodedSize = %zu;\n\n} // namespace render::font_data\n", coded.size());
    std::fclose(out);
    std::fprintf(stderr, "bake-font: %zu glyphs, %zu kerning pairs, atlas %dx%d (%zu bytes, %zu coded)\n",
                 glyphs.size(), kerns.size(), width, height, atlas.size(), coded.size());
    return 0;
}
