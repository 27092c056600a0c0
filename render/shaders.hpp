// GLSL ES 3.00 sources shared by the native and the web build. Each source starts with its
// #version line (WebGL2 and Mesa both insist on it being first).
//
// Vertex inputs by location:
//   surface:  0 position, 1 normal, 2 uv, 3 colour (normalised bytes)
//   particle: 0 centre, 1 corner (-1..1), 2 size and shape, 3 colour (premultiplied)
//   ui:       0 position (framebuffer pixels), 1 local position about the shape's centre,
//             2 half size, 3 params (kind; corner radius or distance scale; outline width or
//             bold offset; icon), 4 colour,
//             5 uv, 6 clip rectangle (x0, y0, x1, y1)
#pragma once

namespace render::shaders {

extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;
extern const char* const kBackdropVertex;
extern const char* const kBackdropFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// Surface modes (uniform uMode).
enum SurfaceMode { Lit = 0, Unlit = 1, Additive = 2, Cornea = 3 };
// Interface primitive kinds (params.x).
enum UiKind { Shape = 0, Glyph = 1, Icon = 3 };

} // namespace render::shaders
