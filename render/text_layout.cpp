/*
 * Turns UTF-8 text into positioned glyph quads for a box, working in unscaled atlas pixels until a
 * size is chosen. Text is decoded to code points, split at newlines and optionally wrapped, then
 * shrunk or cut with an ellipsis until it fits, and only then placed glyph by glyph. Widths scale
 * linearly with font size, so a single table of advances and kerning serves every size. Measuring
 * and placing look glyphs up in the same lazily built tables, and have to add advances and kerning
 * alike for alignment to come out right.
 */
#include "render/text_layout.hpp"

#include "render/font_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace render {

namespace fd = font_data;

namespace {

// ---- Font tables and line widths ----------------------------------------------------------------

struct FontTables {
    std::unordered_map<char32_t, int> glyphByCodepoint;
    std::unordered_map<uint64_t, float> kerning;
    // Glyph index drawn for code points the font lacks: the question mark if there is one,
    // otherwise glyph 0.
    int fallback = 0;
    // Stays -1 when the font has no ellipsis glyph; ellipsize then uses three full stops.
    int ellipsis = -1;

    FontTables() {
        for (int i = 0; i < fd::kGlyphCount; ++i) glyphByCodepoint[char32_t(fd::kGlyphs[i].codepoint)] = i;
        for (int i = 0; i < fd::kKerningCount; ++i)
            if (fd::kKerning[i].first >= 0)
                kerning[key(fd::kKerning[i].first, fd::kKerning[i].second)] = fd::kKerning[i].amount;
        fallback = glyphByCodepoint.count(U'?') ? glyphByCodepoint[U'?'] : 0;
        if (auto it = glyphByCodepoint.find(U'\u2026'); it != glyphByCodepoint.end()) ellipsis = it->second;
    }
    // Packs an ordered pair into one key, first glyph in the high half: (1, 2) gives 0x100000002,
    // distinct from (2, 1). The casts through uint32_t stop a negative index from sign-extending
    // over the other half.
    static uint64_t key(int a, int b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }
    int glyph(char32_t c) const {
        if (c == U'\t') c = U' ';
        auto it = glyphByCodepoint.find(c);
        return it == glyphByCodepoint.end() ? fallback : it->second;
    }
    float kern(int a, int b) const {
        auto it = kerning.find(key(a, b));
        return it == kerning.end() ? 0.f : it->second;
    }
};

const FontTables& tables() {
    // Built on the first call and kept for the rest of the run, so the references handed out stay
    // valid.
    static const FontTables t;
    return t;
}

// Width in atlas pixels (unscaled) of one line.
float rawWidth(std::u32string_view line) {
    const FontTables& t = tables();
    float w = 0;
    // No glyph comes before the first, so it gets no kerning.
    int prev = -1;
    for (char32_t c : line) {
        int g = t.glyph(c);
        if (prev >= 0) w += t.kern(prev, g);
        w += fd::kGlyphs[g].advance;
        prev = g;
    }
    return w;
}

// ---- Wrapping and shortening --------------------------------------------------------------------

std::u32string_view trimRight(std::u32string_view s) {
    while (!s.empty() && s.back() == U' ') s.remove_suffix(1);
    return s;
}

std::vector<std::u32string> splitParagraphs(const std::u32string& text) {
    // Starts with one line, so empty text still gives one and callers can subtract 1 from the
    // count. "a\n" gives two, the second empty.
    std::vector<std::u32string> out(1);
    for (char32_t c : text) {
        // Dropping carriage returns makes CRLF break lines just as LF does.
        if (c == U'\r') continue;
        if (c == U'\n')
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

// Greedy word wrap; `maxRaw` is the box width in atlas pixels.
std::vector<std::u32string> wrapLines(const std::u32string& text, float maxRaw) {
    std::vector<std::u32string> lines;
    for (const std::u32string& para : splitParagraphs(text)) {
        std::u32string cur;
        // Tells "no word yet" from "an empty word so far", which an empty cur cannot; leading
        // spaces survive because of it.
        bool started = false;
        size_t pos = 0;
        // The <= lets an empty paragraph, or the empty word after a trailing space, go through
        // once.
        while (pos <= para.size()) {
            size_t end = para.find(U' ', pos);
            if (end == std::u32string::npos) end = para.size();
            std::u32string word = para.substr(pos, end - pos);
            pos = end + 1;
            std::u32string candidate = started ? cur + U' ' + word : word;
            // Trailing spaces are left out of the width, so they never push a line over the limit.
            if (rawWidth(trimRight(candidate)) <= maxRaw) {
                cur = std::move(candidate);
                started = true;
                continue;
            }
            if (started && !trimRight(cur).empty()) {
                lines.push_back(cur);
                cur.clear();
            }
            // The word starts a fresh line; break it between characters while it is too wide.
            while (word.size() > 1 && rawWidth(word) > maxRaw) {
                // At least one character is taken even if it is wider than the box, so the loop
                // always advances. With glyphs 10 wide, no kerning and a limit of 25, "abcde"
                // gives "ab" and "cd", and "e" begins the line that following words may join.
                size_t n = 1;
                while (n < word.size() && rawWidth(std::u32string_view(word).substr(0, n + 1)) <= maxRaw) ++n;
                lines.push_back(word.substr(0, n));
                word.erase(0, n);
            }
            cur = std::move(word);
            started = true;
        }
        // Pushed even when empty, so blank lines in the text keep their height.
        lines.push_back(cur);
    }
    return lines;
}

// Shortens `line` and ends it with an ellipsis so that it fits `maxRaw`; empty when even the
// ellipsis is too wide.
std::u32string ellipsize(std::u32string line, float maxRaw) {
    const char32_t dots = tables().ellipsis >= 0 ? U'\u2026' : U'.';
    const std::u32string tail = tables().ellipsis >= 0 ? std::u32string(1, dots) : U"...";
    if (rawWidth(tail) > maxRaw) return {};
    // Copied into a new string first, since the trimmed view points into line itself.
    line = std::u32string(trimRight(line));
    while (!line.empty() && rawWidth(line + tail) > maxRaw) {
        line.pop_back();
        // Trimming again after each removal keeps a space from standing before the dots.
        line = std::u32string(trimRight(line));
    }
    return line + tail;
}

// ---- UTF-8 and line heights ---------------------------------------------------------------------

std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        // The ranges select one to four bytes, six bits in each continuation byte: U+2026 becomes
        // E2 80 A6.
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

float rawLineHeight(float spacing) {
    return (fd::kFont.ascent - fd::kFont.descent + fd::kFont.lineGap) * spacing;
}
float rawTextHeight() {
    return fd::kFont.ascent - fd::kFont.descent;
}

} // namespace

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra;
        char32_t cp;
        if (c < 0x80)
            extra = 0, cp = c;
        else if ((c >> 5) == 6)
            extra = 1, cp = c & 0x1F;
        else if ((c >> 4) == 14)
            extra = 2, cp = c & 0x0F;
        else if ((c >> 3) == 30)
            extra = 3, cp = c & 0x07;
        else
            extra = 99, cp = 0;
        // The whole sequence has to lie inside the text before its continuation bytes are read.
        bool ok = extra != 99 && i + extra < text.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            ok = (cc >> 6) == 2;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Skips only the one byte, so decoding picks up again at the next valid lead byte; a
            // three-byte sequence cut off after two bytes gives two replacement characters.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// ---- Measuring and laying out -------------------------------------------------------------------

float measureText(std::string_view text, float fontSize) {
    float widest = 0;
    // Trailing spaces count here, unlike in layoutText, and nothing is wrapped.
    for (const auto& line : splitParagraphs(decodeUtf8(text))) widest = std::max(widest, rawWidth(line));
    return widest * fontSize / fd::kFont.pixelHeight;
}

float lineHeight(float fontSize) {
    return rawLineHeight(1) * fontSize / fd::kFont.pixelHeight;
}
float textHeight(float fontSize) {
    return rawTextHeight() * fontSize / fd::kFont.pixelHeight;
}

TextLayout layoutText(std::string_view utf8, const TextBox& box, const TextStyle& style) {
    TextLayout out;
    if (box.width <= 0 || box.height <= 0 || style.fontSize <= 0) return out;
    const std::u32string text = decodeUtf8(utf8);
    const float lhRaw = rawLineHeight(style.lineSpacing), thRaw = rawTextHeight();

    auto linesAt = [&](float size) {
        float s = size / fd::kFont.pixelHeight;
        // A smaller size makes the box wider in atlas pixels, so lines have to be wrapped afresh
        // for each size tried.
        return style.wrap ? wrapLines(text, box.width / s) : splitParagraphs(text);
    };
    auto fits = [&](float size, const std::vector<std::u32string>& lines) {
        float s = size / fd::kFont.pixelHeight;
        // The last line takes only its glyph height, without the gap below it.
        float h = (float(lines.size() - 1) * lhRaw + thRaw) * s;
        if (h > box.height + 1e-3f) return false;
        for (auto& l : lines)
            if (rawWidth(trimRight(l)) * s > box.width + 1e-3f) return false;
        return true;
    };

    float size = style.fontSize;
    std::vector<std::u32string> lines = linesAt(size);
    if (!fits(size, lines) && style.overflow == Overflow::Shrink) {
        // The min keeps the range in order when the minimum size is above the requested one.
        float lo = std::min(style.minFontSize, style.fontSize), hi = style.fontSize;
        std::vector<std::u32string> loLines = linesAt(lo);
        if (fits(lo, loLines)) {
            // Bisection in which lo always fits and loLines always belongs to lo. Fourteen
            // halvings narrow a range of 16 to about 0.001. If even the minimum does not fit, it
            // is used anyway and the text is cut below.
            for (int i = 0; i < 14; ++i) {
                float mid = 0.5f * (lo + hi);
                auto midLines = linesAt(mid);
                if (fits(mid, midLines)) {
                    lo = mid;
                    loLines = std::move(midLines);
                } else {
                    hi = mid;
                }
            }
        }
        size = lo;
        lines = std::move(loLines);
    }

    const float s = size / fd::kFont.pixelHeight;
    const float maxRaw = box.width / s;
    // Lines that fit vertically: n lines take (n - 1) line heights plus one glyph height.
    int maxLines = box.height + 1e-3f < thRaw * s
                       ? 0
                       : int(std::floor((box.height + 1e-3f - thRaw * s) / (lhRaw * s))) + 1;
    if (maxLines <= 0) {
        out.truncated = !text.empty();
        out.fontSize = size;
        return out;
    }
    if (int(lines.size()) > maxLines) {
        lines.resize(size_t(maxLines));
        // The last line kept gets an ellipsis even if it fits by itself, to show that more text
        // followed.
        lines.back() = ellipsize(lines.back(), maxRaw);
        out.truncated = true;
    }
    // Catches lines too wide without wrapping, and single characters wider than the box, which
    // wrapping cannot split.
    for (auto& l : lines)
        if (rawWidth(trimRight(l)) > maxRaw + 1e-3f) {
            l = ellipsize(l, maxRaw);
            out.truncated = true;
        }

    out.fontSize = size;
    out.pixelsPerAtlasPixel = s;
    const float blockHeight = (float(lines.size() - 1) * lhRaw + thRaw) * s;
    // y grows upwards, so this is the block's upper edge. Centred, a block of 40 in a box of 100
    // at y 0 has its top at 70, leaving 30 on either side.
    float top = box.y + box.height;
    if (style.vAlign == VAlign::Middle)
        top = box.y + 0.5f * (box.height + blockHeight);
    else if (style.vAlign == VAlign::Bottom)
        top = box.y + blockHeight;
    out.height = blockHeight;

    const FontTables& t = tables();
    const float invW = 1.f / float(fd::kFont.atlasWidth), invH = 1.f / float(fd::kFont.atlasHeight);
    for (size_t li = 0; li < lines.size(); ++li) {
        std::u32string_view line = trimRight(lines[li]);
        float w = rawWidth(line) * s;
        out.width = std::max(out.width, w);
        float x = box.x;
        if (style.hAlign == HAlign::Center)
            x = box.x + 0.5f * (box.width - w);
        else if (style.hAlign == HAlign::Right)
            x = box.x + box.width - w;
        float baseline = top - fd::kFont.ascent * s - float(li) * lhRaw * s;
        float pen = 0;
        int prev = -1;
        for (char32_t c : line) {
            int gi = t.glyph(c);
            if (prev >= 0) pen += t.kern(prev, gi);
            const fd::Glyph& g = fd::kGlyphs[gi];
            // Glyphs without a bitmap get no quad but still move the pen.
            if (g.w > 0) {
                GlyphQuad q;
                q.x0 = x + (pen + float(g.xoff)) * s;
                q.x1 = q.x0 + float(g.w) * s;
                // yoff counts downwards from the baseline: -12 at scale 0.5 puts the glyph's top 6
                // above it.
                q.y1 = baseline - float(g.yoff) * s;
                q.y0 = q.y1 - float(g.h) * s;
                q.u0 = float(g.x) * invW;
                q.u1 = float(g.x + g.w) * invW;
                q.v0 = float(g.y) * invH;
                q.v1 = float(g.y + g.h) * invH;
                out.quads.push_back(q);
            }
            pen += g.advance;
            prev = gi;
        }
        // Records the text as laid out, after trimming and shortening, one entry per line even
        // when it is empty.
        out.lines.push_back(encodeUtf8(line));
    }
    return out;
}

} // namespace render
