// The interface pass and the interface-placed backdrops: flat shapes, icons and text drawn as
// signed distances in framebuffer pixels (crisp at any device pixel ratio), in one batch with
// premultiplied alpha.
#include "engine/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"
#include "render/font_atlas.hpp"
#include "render/icons.hpp"
#include "render/interface_text.hpp"
#include "render/renderer_impl.hpp"
#include "render/shaders.hpp"
#include "render/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace render {

namespace {

// ---- Vertices of shapes and text ----------------------------------------------------------------

constexpr float kNoClip = 1e9f;

struct Clip {
    float x0 = -kNoClip, y0 = -kNoClip, x1 = kNoClip, y1 = kNoClip;
};

Clip clipOf(const std::optional<lv::Rect>& r) {
    if (!r) return {};
    return {r->min.x, r->min.y, r->max.x, r->max.y};
}

// Two triangles covering (x0, y0)-(x1, y1); `local` is measured from (cx, cy) in the frame of a
// shape turned counter-clockwise by the angle whose cosine and sine are given.
void pushQuad(std::vector<UiVertex>& out, float x0, float y0, float x1, float y1, float cx, float cy,
              float hx, float hy, const float params[4], const lv::Color& bottom, const lv::Color& top,
              const float uv[4], const Clip& clip, float cosA = 1, float sinA = 0) {
    auto vertex = [&](float x, float y, float u, float v, const lv::Color& c) {
        UiVertex p{};
        p.position[0] = x, p.position[1] = y;
        const float dx = x - cx, dy = y - cy;
        p.local[0] = cosA * dx + sinA * dy, p.local[1] = -sinA * dx + cosA * dy;
        p.halfSize[0] = hx, p.halfSize[1] = hy;
        std::copy(params, params + 4, p.params);
        p.color[0] = c.r, p.color[1] = c.g, p.color[2] = c.b, p.color[3] = c.a;
        p.uv[0] = u, p.uv[1] = v;
        p.clip[0] = clip.x0, p.clip[1] = clip.y0, p.clip[2] = clip.x1, p.clip[3] = clip.y1;
        out.push_back(p);
    };
    // uv = (u0, v0 at the top, u1, v1 at the bottom), as the atlas is stored.
    vertex(x0, y0, uv[0], uv[3], bottom);
    vertex(x1, y0, uv[2], uv[3], bottom);
    vertex(x1, y1, uv[2], uv[1], top);
    vertex(x0, y0, uv[0], uv[3], bottom);
    vertex(x1, y1, uv[2], uv[1], top);
    vertex(x0, y1, uv[0], uv[1], top);
}

// A shape of kind Shape filling `r`, turned by `degrees` counter-clockwise about its
// centre, with a pixel of margin for the soft edge. A turned shape is drawn on the upright quad
// around it; the shader measures its distances in the shape's own frame.
void pushShape(std::vector<UiVertex>& out, const lv::Rect& r, float kind, float radius, float outline,
               float icon, const lv::Color& bottom, const lv::Color& top, const Clip& clip,
               float degrees = 0) {
    const float params[4] = {kind, radius, outline, icon};
    const float noUv[4] = {0, 0, 0, 0};
    const lv::Vec2 c = r.center();
    const float hx = r.width() * 0.5f, hy = r.height() * 0.5f;
    const float a = degrees * lv::kDeg2Rad, cosA = std::cos(a), sinA = std::sin(a);
    const float ex = std::abs(cosA) * hx + std::abs(sinA) * hy + 1;
    const float ey = std::abs(sinA) * hx + std::abs(cosA) * hy + 1;
    pushQuad(out, c.x - ex, c.y - ey, c.x + ex, c.y + ey, c.x, c.y, hx, hy, params, bottom, top, noUv, clip,
             cosA, sinA);
}

// ---- Icons ----------------------------------------------------------------------------------------

constexpr int kIconColumns = 8;

int iconRows() { return (int(iconNames().size()) + kIconColumns - 1) / kIconColumns; }

// The icon `id` inscribed in `r` (centred, as large as the shorter side allows), drawn from its
// cell of the atlas as a glyph is: the glyph shader's distance (texel - 128/255) * scale is in
// framebuffer pixels, positive inside. The quad reaches a pixel beyond the icon's box for the soft
// edge, as far as its cell does.
void pushIcon(std::vector<UiVertex>& out, const lv::Rect& r, int id, const lv::Color& c, const Clip& clip) {
    const float h = std::min(r.width(), r.height()) * 0.5f;
    if (h <= 0) return;
    const float reach = std::min(kIconCellReach, 1.f + 1.f / h); // of the unit box
    const float atlasW = float(kIconColumns * kIconCell), atlasH = float(iconRows() * kIconCell);
    const int cell = id - 1;
    const float cellX = float(cell % kIconColumns * kIconCell), cellY = float(cell / kIconColumns * kIconCell);
    const float texelsPerUnit = float(kIconCell) / (2.f * kIconCellReach);
    const float uv[4] = {(cellX + (kIconCellReach - reach) * texelsPerUnit) / atlasW,
                         (cellY + (kIconCellReach - reach) * texelsPerUnit) / atlasH,
                         (cellX + (kIconCellReach + reach) * texelsPerUnit) / atlasW,
                         (cellY + (kIconCellReach + reach) * texelsPerUnit) / atlasH};
    const float params[4] = {float(shaders::Glyph), 255.f * h / kIconDistanceScale, 0, 0};
    const lv::Vec2 m = r.center();
    const float e = reach * h;
    pushQuad(out, m.x - e, m.y - e, m.x + e, m.y + e, m.x, m.y, e, e, params, c, c, uv, clip);
}

HAlign toAlign(lv::Text::HAlign a) {
    return a == lv::Text::HAlign::Center  ? HAlign::Center
           : a == lv::Text::HAlign::Right ? HAlign::Right
                                          : HAlign::Left;
}
VAlign toAlign(lv::Text::VAlign a) {
    return a == lv::Text::VAlign::Middle   ? VAlign::Middle
           : a == lv::Text::VAlign::Bottom ? VAlign::Bottom
                                           : VAlign::Top;
}

} // namespace

TextStyle interfaceTextStyle(const lv::Text& t, float scaleFactor) {
    TextStyle s;
    s.fontSize = t.fontSize * scaleFactor;
    s.hAlign = toAlign(t.hAlign);
    s.vAlign = toAlign(t.vAlign);
    s.wrap = t.wrap;
    s.lineSpacing = t.lineSpacing;
    // Labels shrink a little before they are cut short.
    s.overflow = Overflow::Shrink;
    s.minFontSize = s.fontSize * 0.6f;
    return s;
}

namespace {

int uiProgramOf(const UiVertex& v) {
    return int(std::lround(v.params[0])) == shaders::Picture ? 1 : 0;
}

bool overlaps(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
    return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}

} // namespace

// ---- Batches ------------------------------------------------------------------------------------

// The primitives are regrouped into as few batches of one program as the painter's order allows:
// a primitive joins the latest batch of its program when nothing it would move in front of
// overlaps it, otherwise it starts a new batch. Primitives clipped away entirely are left out.
void Renderer::Impl::batchInterface(int w, int h) {
    uiBatches.clear();
    uiOrdered.clear();
    const size_t count = uiVertices.size() / 6;
    for (size_t i = 0; i < count; ++i) {
        const UiVertex& a = uiVertices[i * 6];     // (x0, y0)
        const UiVertex& c = uiVertices[i * 6 + 2]; // (x1, y1)
        const float x0 = std::max(a.position[0], a.clip[0]), y0 = std::max(a.position[1], a.clip[1]);
        const float x1 = std::min(c.position[0], a.clip[2]), y1 = std::min(c.position[1], a.clip[3]);
        if (x1 <= x0 || y1 <= y0 || x1 <= 0 || y1 <= 0 || x0 >= float(w) || y0 >= float(h)) continue;
        const int program = uiProgramOf(a);
        const GLuint texture = i < uiTextures.size() ? uiTextures[i] : 0;
        UiBatch* target = nullptr;
        for (size_t b = uiBatches.size(); b-- > 0;) {
            UiBatch& batch = uiBatches[b];
            if (batch.program == program && batch.texture == texture) {
                target = &batch;
                break;
            }
            if (!overlaps(x0, y0, x1, y1, batch.x0, batch.y0, batch.x1, batch.y1)) continue;
            // The batch as a whole is in the way; look at its primitives one by one.
            bool blocked = false;
            for (uint32_t p : batch.primitives) {
                const UiVertex& pa = uiVertices[size_t(p) * 6];
                const UiVertex& pc = uiVertices[size_t(p) * 6 + 2];
                if (overlaps(x0, y0, x1, y1, std::max(pa.position[0], pa.clip[0]),
                             std::max(pa.position[1], pa.clip[1]), std::min(pc.position[0], pa.clip[2]),
                             std::min(pc.position[1], pa.clip[3]))) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) break;
        }
        if (!target) {
            uiBatches.push_back({program, texture, x0, y0, x1, y1, {}});
            target = &uiBatches.back();
        }
        target->x0 = std::min(target->x0, x0);
        target->y0 = std::min(target->y0, y0);
        target->x1 = std::max(target->x1, x1);
        target->y1 = std::max(target->y1, y1);
        target->primitives.push_back(uint32_t(i));
    }
    for (const UiBatch& b : uiBatches)
        for (uint32_t p : b.primitives)
            uiOrdered.insert(uiOrdered.end(), uiVertices.begin() + ptrdiff_t(p) * 6,
                             uiVertices.begin() + ptrdiff_t(p) * 6 + 6);
    uiVertices.clear();
    uiTextures.clear();
}

void Renderer::Impl::drawInterfaceBatches(int w, int h, bool verticesChanged) {
    if (uiOrdered.empty()) return;
    gs.enable(GL_DEPTH_TEST, false);
    gs.enable(GL_CULL_FACE, false);
    gs.depthMask(false);
    gs.enable(GL_BLEND, true);
    gs.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gs.bindVertexArray(uiVao);
    // An interface that did not change since the last frame (the usual case) is in the buffer
    // already, unless something else filled the buffer in between (uiUploaded is cleared then).
    if (uiOrdered.size() != uiUploaded.size() ||
        (verticesChanged &&
         std::memcmp(uiOrdered.data(), uiUploaded.data(), uiOrdered.size() * sizeof(UiVertex)) != 0)) {
        glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiOrdered.size() * sizeof(UiVertex)), uiOrdered.data(),
                     GL_STREAM_DRAW);
        uiUploaded = uiOrdered;
    }
    GLint first = 0;
    int current = -1;
    for (const UiBatch& b : uiBatches) {
        if (b.program != current) {
            current = b.program;
            UiProgram& u = ui[size_t(current)];
            gs.useProgram(u.program);
            if (const float v[2] = {float(w), float(h)}; std::memcmp(v, u.viewportValue, sizeof v) != 0) {
                glUniform2f(u.viewport, v[0], v[1]);
                std::memcpy(u.viewportValue, v, sizeof v);
            }
        }
        // Shapes and glyphs sample unit 1: the font's atlas, or the icons'; pictures sample unit 2.
        if (current == 0) gs.bindTexture(1, b.texture ? b.texture : fontTexture);
        else if (b.texture) gs.bindTexture(2, b.texture);
        const GLsizei n = GLsizei(b.primitives.size() * 6);
        glDrawArrays(GL_TRIANGLES, first, n);
        first += n;
        ++stats.drawCalls;
    }
    stats.triangles += int(uiOrdered.size() / 3);
    gs.depthMask(true);
}

// ---- Backdrops ----------------------------------------------------------------------------------

void Renderer::Impl::drawBackdrops(lv::World& world, const lv::MeshRenderer* material, int w, int h,
                                   bool gradientOnly) {
    struct Fill {
        float x0, y0, x1, y1;  // clip space
        float t0, t1;          // gradient: t = t0 + t1 * clip-space y
        lv::Color bottom, top; // premultiplied
    };
    std::vector<Fill> fills;
    bool covered = false; // an opaque rectangle hides the whole screen
    for (lv::Backdrop* b : world.objectsOfType<lv::Backdrop>()) {
        if (!b->enabled || gradientOnly) continue;
        const float alpha = lv::groupStateOf(b->gameObject()).alpha;
        if (alpha <= 0) continue;
        const lv::Rect r = lv::RectTransform::placementOf(b->gameObject()).screenRect();
        if (r.width() <= 0 || r.height() <= 0) continue;
        const float ab = lv::clamp01(b->bottom.a * alpha), at = lv::clamp01(b->top.a * alpha);
        Fill f;
        // Rectangles are in the framebuffer's pixels, whatever size the scene draws at.
        const float sw = float(screenW), sh = float(screenH);
        f.x0 = r.min.x / sw * 2.f - 1.f, f.y0 = r.min.y / sh * 2.f - 1.f;
        f.x1 = r.max.x / sw * 2.f - 1.f, f.y1 = r.max.y / sh * 2.f - 1.f;
        f.t1 = 1.f / (f.y1 - f.y0);
        f.t0 = -f.y0 * f.t1;
        f.bottom = {b->bottom.r * ab, b->bottom.g * ab, b->bottom.b * ab, ab};
        f.top = {b->top.r * at, b->top.g * at, b->top.b * at, at};
        if (ab >= 1.f && at >= 1.f && r.min.x <= 0 && r.min.y <= 0 && r.max.x >= sw && r.max.y >= sh) {
            covered = true;
            fills.clear(); // everything before it is hidden
        }
        fills.push_back(f);
    }
    if (material && !covered) {
        const lv::Material& m = *material->sharedMaterials[0];
        const lv::Color b = m.getColor("_BottomColor"), t = m.getColor("_TopColor");
        const float stretch = std::max(material->gameObject().localScale.y, 1e-3f);
        fills.insert(fills.begin(),
                     Fill{-1, -1, 1, 1, 0.5f, 0.5f / stretch, {b.r, b.g, b.b, 1}, {t.r, t.g, t.b, 1}});
    }
    if (fills.empty()) return;

    gs.enable(GL_DEPTH_TEST, true);
    gs.depthFunc(GL_LEQUAL);
    gs.depthMask(false);
    gs.enable(GL_CULL_FACE, false);
    gs.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gs.useProgram(backdrop.program);
    gs.bindVertexArray(emptyVao);
    for (const Fill& f : fills) {
        if (f.bottom.a >= 1.f && f.top.a >= 1.f)
            gs.enable(GL_BLEND, false);
        else
            gs.enable(GL_BLEND, true);
        // A backdrop that stays as it was (the usual case) keeps the values its program holds.
        const float v[14] = {f.x0, f.y0, f.x1, f.y1, f.t0, f.t1, f.bottom.r, f.bottom.g, f.bottom.b, f.bottom.a,
                             f.top.r, f.top.g, f.top.b, f.top.a};
        if (!backdrop.holding || std::memcmp(v, backdrop.held, sizeof v) != 0) {
            glUniform4fv(backdrop.rect, 1, v);
            glUniform2fv(backdrop.gradient, 1, v + 4);
            glUniform4fv(backdrop.bottom, 1, v + 6);
            glUniform4fv(backdrop.top, 1, v + 10);
            std::memcpy(backdrop.held, v, sizeof v);
            backdrop.holding = true;
        }
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats.drawCalls;
    }
}

// ---- The icons' atlas -----------------------------------------------------------------------------

GLuint Renderer::Impl::iconAtlas(int id) {
    const int count = int(iconNames().size());
    if (id < 1 || id > count) return 0;
    const int atlasW = kIconColumns * kIconCell, atlasH = iconRows() * kIconCell;
    if (!iconTexture) {
        // Cleared to "far outside", so that a cell not baked yet is empty where it is sampled.
        const std::vector<unsigned char> empty(size_t(atlasW) * size_t(atlasH), 0);
        glGenTextures(1, &iconTexture);
        gs.bindTexture(1, iconTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasW, atlasH, 0, GL_RED, GL_UNSIGNED_BYTE, empty.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        iconsBaked.assign(size_t(count), false);
    }
    if (!iconsBaked[size_t(id - 1)]) {
        std::vector<unsigned char> cell(size_t(kIconCell) * kIconCell);
        bakeIcon(id, cell.data(), kIconCell);
        gs.bindTexture(1, iconTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, (id - 1) % kIconColumns * kIconCell, (id - 1) / kIconColumns * kIconCell,
                        kIconCell, kIconCell, GL_RED, GL_UNSIGNED_BYTE, cell.data());
        iconsBaked[size_t(id - 1)] = true;
    }
    return iconTexture;
}

// ---- The interface pass -------------------------------------------------------------------------

void Renderer::Impl::drawInterface(lv::World& world, int w, int h) {
    const std::vector<lv::DrawItem> items = lv::collectDrawList(world);
    // Each item's inputs, with its picture's texture found (or made) and its icon named: those
    // are looked up every frame, whatever else is reused.
    bool same = w == uiKeysW && h == uiKeysH && items.size() == uiKeys.size();
    uiKeysNext.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const lv::DrawItem& item = items[i];
        UiItemKey& k = uiKeysNext[i];
        std::memset(&k, 0, sizeof k); // padding included: keys are compared as bytes
        k.graphic = item.graphic;
        const lv::Rect& r = item.screenRect;
        k.rect[0] = r.min.x, k.rect[1] = r.min.y, k.rect[2] = r.max.x, k.rect[3] = r.max.y;
        k.color[0] = item.color.r, k.color[1] = item.color.g, k.color[2] = item.color.b, k.color[3] = item.color.a;
        if (item.clip) {
            k.hasClip = 1;
            k.clip[0] = item.clip->min.x, k.clip[1] = item.clip->min.y;
            k.clip[2] = item.clip->max.x, k.clip[3] = item.clip->max.y;
        }
        k.scaleFactor = item.scaleFactor;
        const bool shown = item.color.a > 0.f && r.width() > 0 && r.height() > 0;
        if (const auto* image = dynamic_cast<const lv::Image*>(item.graphic)) {
            k.kind = 1 + uint32_t(image->shape);
            k.radius = image->cornerRadius;
            k.rotation = image->rotation;
            if (image->shape == lv::Image::Shape::Picture && shown) {
                std::copy(image->uv, image->uv + 4, k.uv);
                GLuint tex = 0;
                if (image->texture && image->texture->renderTarget) {
                    const auto found = targets.find(image->texture.get());
                    if (found != targets.end() && found->second.drawn &&
                        found->second.source.lock() == image->texture)
                        tex = found->second.texture;
                } else if (image->texture) {
                    tex = textureFor(image->texture);
                    if (tex == whiteTexture) tex = 0;
                }
                k.texture = tex;
            }
            if (image->shape == lv::Image::Shape::Icon) k.icon = iconId(image->icon);
        } else if (const auto* text = dynamic_cast<const lv::Text*>(item.graphic)) {
            k.kind = 100;
            k.fontSize = text->fontSize;
            k.lineSpacing = text->lineSpacing;
            k.flags = uint32_t(text->hAlign) | uint32_t(text->vAlign) << 2 | uint32_t(text->wrap) << 4 |
                      uint32_t(text->bold) << 5;
        }
        same = same && std::memcmp(&k, &uiKeys[i], sizeof k) == 0 && uiKeyTexts[i] == item.text;
    }
    if (!same) {
        ++stats.interfaceBuilds;
        buildInterface(world, items);
        batchInterface(w, h);
        std::swap(uiKeys, uiKeysNext);
        uiKeyTexts.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i) uiKeyTexts[i] = items[i].text;
        uiKeysW = w, uiKeysH = h;
        for (auto it = textCache.begin(); it != textCache.end();)
            it = frame - it->second.lastUsedFrame > 60 ? textCache.erase(it) : std::next(it);
    }
    drawInterfaceBatches(w, h, !same);
}

void Renderer::Impl::buildInterface(lv::World& world, const std::vector<lv::DrawItem>& items) {
    const auto* fontInfo = &font_data::kFont;
    for (size_t i = 0; i < items.size(); ++i) {
        const lv::DrawItem& item = items[i];
        const UiItemKey& key = uiKeysNext[i];
        if (item.color.a <= 0.f) continue;
        const lv::Rect& r = item.screenRect;
        if (r.width() <= 0 || r.height() <= 0) continue;
        const Clip clip = clipOf(item.clip);
        const lv::Color& c = item.color; // the shader multiplies by alpha
        // Every primitive pushed gets its texture entry (0 unless a picture's).
        uiTextures.resize(uiVertices.size() / 6, 0);
        if (const auto* image = dynamic_cast<const lv::Image*>(item.graphic)) {
            switch (image->shape) {
            case lv::Image::Shape::Picture: {
                const GLuint tex = key.texture;
                const float radius = image->cornerRadius * item.scaleFactor;
                if (!tex) {
                    pushShape(uiVertices, r, shaders::Shape, radius, 0, 0, c, c, clip);
                    break;
                }
                const float params[4] = {float(shaders::Picture), radius, 0, 0};
                // pushQuad takes v at the top first; the picture's uv has its origin at the bottom.
                const float uv[4] = {image->uv[0], image->uv[3], image->uv[2], image->uv[1]};
                const lv::Vec2 m = r.center();
                pushQuad(uiVertices, r.min.x, r.min.y, r.max.x, r.max.y, m.x, m.y, r.width() * 0.5f,
                         r.height() * 0.5f, params, c, c, uv, clip);
                uiTextures.push_back(tex);
                break;
            }
            case lv::Image::Shape::Rect:
                pushShape(uiVertices, r, shaders::Shape, 0, 0, 0, c, c, clip, image->rotation);
                break;
            case lv::Image::Shape::RoundedRect:
                pushShape(uiVertices, r, shaders::Shape, image->cornerRadius * item.scaleFactor, 0, 0, c, c,
                          clip, image->rotation);
                break;
            case lv::Image::Shape::Circle: {
                const float d = std::min(r.width(), r.height());
                const lv::Vec2 m = r.center();
                lv::Rect sq{{m.x - d / 2, m.y - d / 2}, {m.x + d / 2, m.y + d / 2}};
                pushShape(uiVertices, sq, shaders::Shape, d / 2, 0, 0, c, c, clip);
                break;
            }
            case lv::Image::Shape::Icon: {
                const int id = key.icon;
                if (id < 0) {
                    if (unknownIcons.insert(image->icon).second)
                        world.log.info("Unknown icon \"" + image->icon + "\" on " +
                                       image->gameObject().path());
                    break;
                }
                if (const GLuint atlas = iconAtlas(id)) {
                    pushIcon(uiVertices, r, id, c, clip);
                    uiTextures.resize(uiVertices.size() / 6, atlas);
                }
                break;
            }
            }
        } else if (const auto* text = dynamic_cast<const lv::Text*>(item.graphic)) {
            if (item.text.empty()) continue;
            TextCacheEntry& e = textCache[text];
            e.lastUsedFrame = frame;
            TextStyle style = interfaceTextStyle(*text, item.scaleFactor);
            TextBox box{r.min.x, r.min.y, r.width(), r.height()};
            if (e.text != item.text || e.box.x != box.x || e.box.y != box.y || e.box.width != box.width ||
                e.box.height != box.height || e.fontSize != style.fontSize || e.hAlign != style.hAlign ||
                e.vAlign != style.vAlign || e.wrap != style.wrap || e.lineSpacing != style.lineSpacing) {
                e.text = item.text;
                e.box = box;
                e.fontSize = style.fontSize;
                e.hAlign = style.hAlign;
                e.vAlign = style.vAlign;
                e.wrap = style.wrap;
                e.lineSpacing = style.lineSpacing;
                e.layout = layoutText(item.text, box, style);
            }
            // The glyphs never reach past the text's rectangle.
            Clip textClip = clip;
            textClip.x0 = std::max(textClip.x0, r.min.x);
            textClip.y0 = std::max(textClip.y0, r.min.y);
            textClip.x1 = std::min(textClip.x1, r.max.x);
            textClip.y1 = std::min(textClip.y1, r.max.y);
            const float distanceScale =
                255.f / 128.f * float(fontInfo->spread) * e.layout.pixelsPerAtlasPixel;
            // Bold thickens the strokes by moving the edge outwards.
            const float bold = text->bold ? std::max(0.5f, e.layout.fontSize * 0.035f) : 0.f;
            const float params[4] = {float(shaders::Glyph), distanceScale, bold, 0};
            for (const GlyphQuad& q : e.layout.quads) {
                const float uv[4] = {q.u0, q.v0, q.u1, q.v1};
                pushQuad(uiVertices, q.x0, q.y0, q.x1, q.y1, 0, 0, 0, 0, params, c, c, uv, textClip);
            }
        }
    }
    uiTextures.resize(uiVertices.size() / 6, 0);
}

} // namespace render
