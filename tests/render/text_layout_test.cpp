/*
 * Checks text measuring, UTF-8 decoding and box layout through the numbers and strings they
 * return, so no render target is set up. The layout tests hand a string, a box and a style to
 * layoutText, then read back its quads, lines, font size and truncated flag. A glyph quad is
 * larger than the ink it shows, so quads are trimmed to their ink before they are compared with
 * the box. The tests share no state and can run in any order.
 */
#include "render/font_atlas.hpp"
#include "render/text_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace render;

namespace {
// The inked part of a glyph quad: the atlas keeps `spread` pixels of distance field around it.
struct Ink {
    float x0, y0, x1, y1;
};
Ink inkOf(const GlyphQuad& q, float pixelsPerAtlasPixel) {
    // The spread is counted in atlas pixels and the quad in layout units, hence the scale: a
    // spread of 4 at 0.5 units per atlas pixel would take 2 units off each side.
    float pad = float(font_data::kFont.spread) * pixelsPerAtlasPixel;
    return {q.x0 + pad, q.y0 + pad, q.x1 - pad, q.y1 - pad};
}
} // namespace

TEST(TextMeasure, ScalesWithSizeAndTakesTheWidestLine) {
    EXPECT_EQ(measureText("", 20), 0.f);
    float w = measureText("Hello", 20);
    EXPECT_GT(w, 20.f);
    EXPECT_NEAR(measureText("Hello", 40), 2 * w, 1e-3f);
    EXPECT_NEAR(measureText("Hi\nHello\nHey", 20), w, 1e-3f);
    // Kerning pulls A and V together.
    EXPECT_LT(measureText("AV", 30), measureText("A", 30) + measureText("V", 30));
    EXPECT_GT(lineHeight(20), textHeight(20) - 1e-3f);
}

TEST(TextMeasure, DecodesUtf8AndDrawsUnknownCodePointsAsQuestionMarks) {
    EXPECT_EQ(decodeUtf8("a\xC2\xB0\xE2\x86\x92"), std::u32string(U"a\u00B0\u2192"));
    // A sequence cut off before its last byte gives one U+FFFD for each byte present, not one for
    // the whole.
    EXPECT_EQ(decodeUtf8("\xE2\x86"), std::u32string(U"\uFFFD\uFFFD"));
    // 0xFF never occurs in valid UTF-8; it costs one replacement and decoding resumes at the very
    // next byte, so the x survives.
    EXPECT_EQ(decodeUtf8("\xFFx"), std::u32string(U"\uFFFDx"));
    EXPECT_EQ(measureText("\xE4\xB8\xAD", 20), measureText("?", 20)); // a CJK character
    for (const char* symbol :
         {"\xC2\xB0", "\xC2\xB1", "\xE2\x80\x93", "\xE2\x80\x94", "\xE2\x80\x99", "\xE2\x80\x9C",
          "\xE2\x80\x9D", "\xE2\x98\x85", "\xE2\x98\x86", "\xC3\x97", "\xE2\x86\x92"}) {
        SCOPED_TRACE(symbol);
        // Width stands in for glyph identity: a symbol drawn as the fallback would measure the
        // same as a question mark. A real glyph of exactly that width would fail here too.
        EXPECT_NE(measureText(symbol, 20), measureText("?", 20));
    }
}

TEST(TextLayout, NothingInkedLeavesTheBox) {
    const std::string sentence = "The lateral rectus turns the eye outwards, away from the nose.";
    struct Case {
        const char* name;
        std::string text;
        TextBox box;
        TextStyle style;
    };
    TextStyle wrapTop{24, HAlign::Left, VAlign::Top, true, Overflow::Ellipsis};
    TextStyle oneLine{24, HAlign::Center, VAlign::Middle, false, Overflow::Ellipsis};
    TextStyle shrink{24, HAlign::Right, VAlign::Bottom, true, Overflow::Shrink, 8};
    const Case cases[] = {
        {"wraps", sentence, {10, 20, 200, 300}, wrapTop},
        {"wrap then ellipsis", sentence, {10, 20, 200, 60}, wrapTop},
        {"one line ellipsis", sentence, {0, 0, 150, 40}, oneLine},
        {"long word breaks", "Supercalifragilisticexpialidocious", {5, 5, 90, 200}, wrapTop},
        {"shrinks", sentence, {0, 0, 180, 50}, shrink},
        {"shrink floor then ellipsis", sentence + " " + sentence + " " + sentence, {0, 0, 60, 30}, shrink},
        {"explicit breaks", "one\ntwo\nthree\nfour", {0, 0, 300, 70}, wrapTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout l = layoutText(c.text, c.box, c.style);
        // Without quads the loop below would check nothing and pass, so an empty layout has to
        // stop the test.
        ASSERT_FALSE(l.quads.empty());
        for (const GlyphQuad& q : l.quads) {
            Ink ink = inkOf(q, l.pixelsPerAtlasPixel);
            EXPECT_GE(ink.x0, c.box.x - 1.f);
            EXPECT_LE(ink.x1, c.box.x + c.box.width + 1.f);
            EXPECT_GE(ink.y0, c.box.y - 1.f);
            EXPECT_LE(ink.y1, c.box.y + c.box.height + 1.f);
        }
        EXPECT_LE(l.width, c.box.width + 1e-3f);
        EXPECT_LE(l.height, c.box.height + 1e-3f);
    }
}

TEST(TextLayout, OverflowRules) {
    const std::string sentence = "The lateral rectus turns the eye outwards, away from the nose.";
    TextStyle style{24, HAlign::Left, VAlign::Top, true, Overflow::Ellipsis};

    TextLayout roomy = layoutText(sentence, {0, 0, 200, 400}, style);
    EXPECT_FALSE(roomy.truncated);
    EXPECT_GT(roomy.lines.size(), 2u);
    EXPECT_EQ(roomy.fontSize, 24.f);

    TextLayout cut = layoutText(sentence, {0, 0, 200, 60}, style);
    EXPECT_TRUE(cut.truncated);
    ASSERT_EQ(cut.lines.size(), 2u);
    // The ellipsis U+2026 takes three bytes in UTF-8, hence the last three bytes are compared.
    EXPECT_EQ(cut.lines.back().substr(cut.lines.back().size() - 3), "\xE2\x80\xA6");

    style.overflow = Overflow::Shrink;
    style.minFontSize = 8;
    TextLayout shrunk = layoutText(sentence, {0, 0, 200, 60}, style);
    EXPECT_FALSE(shrunk.truncated);
    EXPECT_LT(shrunk.fontSize, 24.f);
    EXPECT_GE(shrunk.fontSize, 8.f);
    std::string joined;
    // Wrapping drops the space at each break, so joining the lines with single spaces must give
    // the sentence back; a lost or split word would show.
    for (auto& l : shrunk.lines) joined += (joined.empty() ? "" : " ") + l;
    EXPECT_EQ(joined, sentence);

    // A box lower than one line at the smallest size shows nothing rather than overflowing.
    TextLayout none = layoutText(sentence, {0, 0, 200, 4}, style);
    EXPECT_TRUE(none.quads.empty());
    EXPECT_TRUE(none.truncated);
}

TEST(TextLayout, AlignsLinesInTheBox) {
    const TextBox box{100, 50, 300, 200};
    struct Case {
        HAlign h;
        VAlign v;
    };
    // Three pairs cover each horizontal and each vertical alignment once, not all nine
    // combinations.
    for (Case c : {Case{HAlign::Left, VAlign::Top}, Case{HAlign::Center, VAlign::Middle},
                   Case{HAlign::Right, VAlign::Bottom}}) {
        SCOPED_TRACE(int(c.h));
        TextStyle style{30, c.h, c.v, false};
        TextLayout l = layoutText("Pupil", box, style);
        ASSERT_FALSE(l.quads.empty());
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (auto& q : l.quads) {
            Ink ink = inkOf(q, l.pixelsPerAtlasPixel);
            left = std::min(left, ink.x0), right = std::max(right, ink.x1);
            bottom = std::min(bottom, ink.y0), top = std::max(top, ink.y1);
        }
        const float glyphs = textHeight(30);
        switch (c.h) {
        case HAlign::Left:
            EXPECT_NEAR(left, box.x, 4);
            break;
        case HAlign::Center:
            EXPECT_NEAR((left + right) / 2, box.x + box.width / 2, 3);
            break;
        case HAlign::Right:
            EXPECT_NEAR(right, box.x + box.width, 4);
            break;
        }
        // Y grows upwards, so box.y is the bottom edge: the top is expected near 250, the middle
        // near 150, the bottom near 50. The tolerances scale with the text height because a word's
        // ink need not fill it.
        switch (c.v) {
        case VAlign::Top:
            EXPECT_NEAR(top, box.y + box.height, glyphs * 0.35f);
            break;
        case VAlign::Middle:
            EXPECT_NEAR((top + bottom) / 2, box.y + box.height / 2, glyphs * 0.3f);
            break;
        case VAlign::Bottom:
            EXPECT_NEAR(bottom, box.y, glyphs * 0.35f);
            break;
        }
    }
}
