// GLSL ES 3.00 sources shared by the native and the web build. Each complete source starts with
// its #version line (WebGL2 and Mesa both insist on it being first).
//
// A fragment shader runs every branch it contains on a software rasteriser (SwiftShader, llvmpipe
// shade four pixels in lock-step and mask what does not apply), so the surface shader is built
// once per mode, texturing and number of lights. But each program also costs such a rasteriser
// its code at its first draw, before the first frame shows: where the branches are short, one
// program serves several kinds. The interface's shapes and glyphs share one (a distance either
// way; pictures have their own), and the surfaces that always blend, which cover little of the
// screen, are drawn by the lit programs.
//
// Vertex inputs by location:
//   surface:  0 position, 1 normal, 2 uv, 3 colour (normalised bytes)
//   particle: 0 centre, 1 corner (-1..1), 2 size and shape, 3 colour (premultiplied)
//   ui:       0 position (framebuffer pixels), 1 local position about the shape's centre,
//             2 half size, 3 params (kind; corner radius or distance scale; outline width or
//             bold offset; icon), 4 colour,
//             5 uv, 6 clip rectangle (x0, y0, x1, y1); a picture samples texture unit 2 at uv
#pragma once

#include <string>

namespace render::shaders {

extern const char* const kSurfaceLighting; // the lighting function of both surface stages
extern const char* const kSurfaceVertex;   // the body, without #version; see surfaceVertexSource
extern const char* const kSurfaceFragment; // the body, without #version; see surfaceFragmentSource
extern const char* const kBackdropVertex;
extern const char* const kBackdropFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kSmoothVertex;
extern const char* const kSmoothFragment;
extern const char* const kStretchFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;     // the inputs and roundBox, without #version; see uiFragmentSource
extern const char* const kUiFragmentMain; // main(); see uiFragmentSource

// Surface modes, as materials name them ("lit", "unlit", "additive", "cornea", "strand"). The three
// that always blend are drawn by the lit programs, which tell them apart per draw.
enum SurfaceMode { Lit = 0, Unlit = 1, Additive = 2, Cornea = 3, Strand = 4 };
constexpr SurfaceMode programMode(SurfaceMode m) {
    return m == Unlit ? Unlit : Lit;
}
// What a lit program's per-draw kind says (see kObjectUniform).
constexpr float surfaceKind(SurfaceMode m) {
    return m == Strand ? 1.f : m == Additive ? 2.f : m == Cornea ? 3.f : 0.f;
}
// Interface primitive kinds (params.x). Icons are glyphs of their own atlas (render/icons.hpp).
enum UiKind { Shape = 0, Glyph = 1, Picture = 4 };

// The surface shaders for a mode's program: the vertex stage, and the fragment stage with or
// without a texture, for `lights` lights (0 to 4), all of them directional or not.
std::string surfaceVertexSource(SurfaceMode mode);
std::string surfaceFragmentSource(SurfaceMode mode, bool textured, int lights, bool directionalOnly);
// The interface fragment shader for pictures, or for the other kinds (shapes and glyphs).
std::string uiFragmentSource(UiKind kind);

} // namespace render::shaders
