// The renderer: draws a World's 3D scene and its interface with OpenGL ES 3 / WebGL2.
//
// The shell makes a GL ES 3 context current, calls init() once, and then draw() once per frame
// between the World's beginFrame and endFrame, into whatever framebuffer is bound (the window's,
// the canvas', or an offscreen one). When the context is lost, releaseGpu() forgets every GL
// object without touching the (dead) context; init() again after the context is restored. The
// renderer only reads the World; it owns GPU copies of meshes and textures, re-uploaded when a
// mesh's or texture's `version` changes or a skinned renderer's blend-shape weights change, and
// dropped when the data they came from is gone.
//
// What a frame draws, in order:
//   1. clear to the main camera's background colour;
//   2. opaque submeshes (render queue below 2500) in queue order, within a queue grouped by the
//      program that draws them and nearest first within a group (by the distance of each mesh's
//      bounds' centre), with depth;
//   3. behind them, filling only what they leave uncovered: the "backdrop" material (the first
//      active renderer using it) as a full-screen gradient, then every lv::Backdrop component as
//      a gradient over its interface rectangle (a backdrop that hides the whole screen
//      opaquely leaves out everything behind it);
//   4. transparent submeshes (queue 2500 on, and every "additive", "cornea" or "strand" material) by queue,
//      back to front within a queue; a transparent material whose "_Color" alpha is 0 draws nothing;
//   5. particles of active particle systems as camera-facing soft sprites;
//   5b. with smoothEdges, the edge-smoothing pass over the meshes' screen rectangle;
//   6. the interface on top, in the order of lv::collectDrawList: images as rectangles, rounded
//      rectangles, circles or named icons (render/icons.hpp), texts from the glyph atlas laid out
//      as render/interface_text.hpp says, each clipped to its masks and faded by its groups.
// Before step 1, the World's pending scene captures (lv::SceneCaptures) are drawn into their
// render-target textures: steps 2 to 4 from each capture's camera, with only the full-screen
// backdrop. An interface image of shape Picture shows a texture (a render target once drawn).
// The main camera is lv::Camera::main; its field of view and clip planes with the framebuffer's
// aspect give the projection. Without a main camera, steps 3 to 5 are skipped.
//
// Meshes: a front face turns clockwise as seen from outside (cross(b - a, c - a) points out of the
// surface with the left-handed axes). Material float "_Cull" picks the culled side: 2 back
// (default), 1 front, 0 none (two-sided, normals flipped on back faces).
//
// Material shaders and properties:
//   "lit"      _Color × texture × vertex colour, lit by up to four lights (directional, point,
//              spot; colour × intensity; the four that give the most light, a point or spot
//              light's share falling with its distance over its range) plus `ambient`; "_Glossiness" (0..1, highlight
//              tightness), "_Specular" (0..1, highlight strength), "_Wrap" (0..1, light wrapping
//              past the terminator, for skin), "_Rim" (0..1, fresnel rim light). Under
//              directional lights only, a one-sided material up to "_Glossiness" 0.45 is lit per
//              vertex (its broad highlight varies little across a triangle), others per pixel.
//   "unlit"    _Color × texture × vertex colour.
//   "additive" _Color × texture × vertex colour, rgb × alpha added to what is behind.
//   "cornea"   a clear glossy shell: the lit highlight ("_Glossiness", default 0.9; "_Specular",
//              default 1) and a rim reflection over a body tinted by _Color at its (small) alpha.
//   "strand"   a fine fibre (lashes), lit as "lit" but always facing the viewer, blended: a ribbon
//              whose vertex normals point across it to its other edge, uv.x the edge (0 or 1)
//              and uv.y the ribbon's width there. Drawn at least a pixel and a half wide with
//              soft edges, fainter where it is thinner than that (no multisampling needed).
//   "backdrop" colours "_BottomColor" and "_TopColor"; the object's localScale.y stretches the
//              gradient about the screen's centre.
// An unknown shader name draws as "lit".
#pragma once

#include "engine/math.hpp"
#include "engine/render_data.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lv {
class World;
}

namespace render {

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshUploads = 0; // meshes (re)uploaded in this frame
    int textureUploads = 0;
    int programBuilds = 0; // surface programs compiled in this frame
    int captures = 0;      // scene captures drawn into render targets in this frame
    // 1 when the interface's vertices were built in this frame, 0 when it was drawn as it was
    // built before (nothing in it changed).
    int interfaceBuilds = 0;
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and makes the shared GL objects; a GL ES 3 / WebGL2 context is current.
    // On failure returns false with the reason (a shader log) in *error.
    bool init(std::string* error);
    // The context is gone: forget every GL object without calling GL.
    void releaseGpu();
    // Deletes every GL object while the context is still current (orderly shutdown).
    void shutdown();
    bool ready() const;

    // The framebuffer size is the World's screen size (clock.screenWidth / screenHeight), which
    // the interface is laid out against.
    void draw(lv::World& world, int framebufferWidth, int framebufferHeight);
    // Everything the next draw of this World would otherwise make on the way: its meshes and
    // textures uploaded and, with Prepare::Everything, its surface programs compiled side by side
    // (optional; draw() makes what is missing, the programs of one pass side by side too).
    // Prepare::Uploads suits a caller whose first frame changes the lights (a light count is part
    // of a program): programs made now for the lights as they stand would not be drawn with.
    enum class Prepare { Everything, Uploads };
    void prepare(lv::World& world, Prepare what = Prepare::Everything);
    // Hands the driver one draw of each of the frame's fixed programs (the backdrop, the
    // stretch of a scaled scene, the interface's shapes, text and icons) and of each surface
    // firstFrame names, in the state a frame draws it in, into the same targets and clipped to
    // their lower-left pixel, and flushes them.
    // A software rasteriser builds its code for a program and state at their first draw: warmed
    // up at start-up before a long stretch of CPU work (building the scene), it builds that code
    // meanwhile instead of in the first frame. The frame that follows covers that pixel again.
    void warmUp(int framebufferWidth, int framebufferHeight);

    // What the caller expects its first frame to draw, known before its scene is built (no
    // lights: nothing). init() builds the surface programs it needs together with the fixed ones,
    // and warmUp() draws each surface once in its state, so that a software rasteriser builds
    // that code while the caller builds its scene rather than in the first frame. A surface that
    // is not drawn after all costs only its build; one left out is built in the first frame, as
    // without this.
    lv::FirstFrameLook firstFrame;
    // How many surface programs the last init() built for firstFrame.
    int expectedPrograms() const;
    // Reads the bound read framebuffer's lower-left w × h pixels, rows from the top down.
    bool readPixels(int w, int h, std::vector<uint8_t>& rgbaTopDown);

    const FrameStats& lastFrame() const;

    // Light that reaches every surface of "lit" materials regardless of the scene's lights.
    lv::Color ambient{0.22f, 0.22f, 0.24f, 1};
    // For a framebuffer without multisampling: after the 3D passes, one pass over the part of the
    // framebuffer the meshes cover finds high-contrast edges and blends each pixel on an edge
    // along it (the interface is drawn after it, untouched). Costs far less than multisampling
    // on a software rasteriser; needs a framebuffer whose colour can be copied to an RGB texture.
    bool smoothEdges = false;
    // The 3D passes draw at this fraction of the framebuffer's width and height (at most 1) and
    // are stretched over it; the interface is drawn after them at the full size, so that text stays
    // sharp while a dense screen shades fewer pixels of the scene.
    float sceneScale = 1.f;
    // False for a framebuffer made without a depth buffer (a canvas whose scene is always drawn
    // apart spares the browser allocating and clearing one): the 3D passes then always draw into
    // the scene's own target, at sceneScale or at the full size, which is copied over it.
    bool framebufferHasDepth = true;
    // The framebuffer draw() draws the frame into when the scene is drawn apart;
    // -1: the one bound when draw() is called, asked of GL every frame (a query that some
    // drivers and WebGL's bindings make slow; a shell that always draws to one names it).
    int targetFramebuffer = -1;
    // True when nothing but this renderer uses the GL context between its frames (no other
    // renderer, no GL calls of the shell's): the GL state one frame leaves is then known to the
    // next, which sends only what differs. False: each frame sets all it needs.
    bool ownsContext = false;

    struct Impl; // defined in render/renderer_impl.hpp

  private:
    std::unique_ptr<Impl> impl_;
};

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgbaTopDown,
              std::string* error);
// The same PNG in memory (the page has no files).
bool encodePng(int w, int h, const std::vector<uint8_t>& rgbaTopDown, std::vector<uint8_t>& png,
               std::string* error);

} // namespace render
