// Text measuring and layout with the baked glyph atlas, without any graphics API.
//
// Text is UTF-8; a code point the atlas lacks is drawn as '?'. A font size is the pixel height
// from the font's ascender to its descender (the size the atlas was baked at scales linearly).
// Coordinates are pixels with y up (the screen convention: origin at the lower left).
//
// layoutText() places glyphs in a box: horizontal and vertical alignment, word wrapping within
// the box's width (an over-long word breaks between characters) and explicit '\n' breaks. What
// does not fit is handled by the style's overflow rule, so that no glyph ever lies outside the
// box: Shrink lowers the font size (down to minFontSize) until the text fits and then truncates
// like Ellipsis; Ellipsis keeps the lines that fit and ends the last one with "…".
// A box too small for even one line at minFontSize produces no glyphs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace render {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class Overflow { Ellipsis, Shrink };

struct TextStyle {
    float fontSize = 16;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wrap = true;
    Overflow overflow = Overflow::Ellipsis;
    float minFontSize = 6; // Shrink goes no lower
    float lineSpacing = 1; // multiple of the font's line height
};

struct TextBox {
    float x = 0, y = 0, width = 0, height = 0; // lower left corner and size
};

// One glyph's quad: screen rectangle (x0, y0) lower left to (x1, y1) upper right, and its atlas
// rectangle in normalised texture coordinates (v grows downwards in the atlas).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

struct TextLayout {
    float fontSize = 0; // the size used (smaller than asked after shrinking)
    float pixelsPerAtlasPixel = 0;
    std::vector<GlyphQuad> quads;
    std::vector<std::string> lines; // the text of each placed line, after truncation
    float width = 0, height = 0;    // extent of the placed lines
    bool truncated = false;
};

// Width in pixels of the widest line of `text` ('\n' separates lines) at `fontSize`.
float measureText(std::string_view text, float fontSize);
// Distance between two baselines at `fontSize`.
float lineHeight(float fontSize);
// Height of one line's glyphs, ascender to descender.
float textHeight(float fontSize);

TextLayout layoutText(std::string_view text, const TextBox& box, const TextStyle& style);

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);

} // namespace render
