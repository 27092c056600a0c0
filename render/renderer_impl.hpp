// The renderer's private state, shared by its parts: renderer.cpp (GPU caches, the 3D passes,
// particles) and interface.cpp (the interface pass).
#pragma once

#include "engine/render_data.hpp"
#include "render/gl.hpp"
#include "render/renderer.hpp"
#include "render/text_layout.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace lv {
class Camera;
class World;
struct DrawItem;
} // namespace lv

namespace render {

// One interface vertex; see shaders.hpp for the meaning of each attribute.
struct UiVertex {
    float position[2];
    float local[2];
    float halfSize[2];
    float params[4];
    float color[4];
    float uv[2];
    float clip[4];
};

struct Renderer::Impl {
    bool ready = false;
    FrameStats stats;

    // Surface programs by mode, texturing, lights and where they are lit (see surfaceProgram),
    // built on first use.
    struct SurfaceProgram {
        GLuint program = 0;
        GLint object, viewProjection, texture, cameraPos, ambient, lightPos, lightDir, lightColor, viewport;
        int lights = 0;
        long frame = -1; // the drawScene pass whose camera and lights it was last given
        // What its per-draw uniforms hold (a program keeps them, from zeros at its link): set
        // again only when they change.
        float objectValue[48] = {};
        // The same for the camera's and the lights' uniforms, once it has been given them.
        bool frameHeld = false;
        float viewProjectionValue[16] = {}, cameraValue[3] = {}, ambientValue[3] = {}, viewportValue[2] = {},
              lightPosValue[16] = {}, lightDirValue[16] = {}, lightColorValue[16] = {};
    };
    std::unordered_map<int, SurfaceProgram> surfaces;
    std::set<int> failedSurfaces; // variants that would not build (reported once)
    // The surfaces init() built programs for (firstFrame), each with the state warmUp draws it in.
    struct WarmSurface {
        int key; // in `surfaces`
        bool blended;
        int cull;
    };
    std::vector<WarmSurface> warmSurfaces;
    int expectedPrograms = 0;
    struct BackdropProgram {
        GLuint program = 0;
        GLint rect, gradient, bottom, top;
        float held[14] = {}; // what its uniforms hold, in that order (all four set together)
        bool holding = false;
    } backdrop;
    struct ParticleProgram {
        GLuint program = 0;
        GLint viewProjection, cameraRight, cameraUp;
    } particle;
    // The interface's programs: shapes and glyphs (of the font and of the icons) in one,
    // pictures.
    struct UiProgram {
        GLuint program = 0;
        GLint viewport, font;
        float viewportValue[2] = {0, 0}; // what its viewport uniform holds
    };
    std::array<UiProgram, 2> ui;
    struct SmoothProgram {
        GLuint program = 0;
        GLint image, texel;
    } smooth;
    struct StretchProgram {
        GLuint program = 0;
        GLint texel;
        float texelValue[2] = {0, 0}; // what its uniform holds
    } stretch;
    // Edge smoothing: a copy of what the scene drew, and the framebuffer rectangle (x0, y0, x1,
    // y1 in pixels) its meshes covered this frame.
    GLuint sceneCopy = 0;
    int sceneCopyW = 0, sceneCopyH = 0;
    int sceneRect[4] = {0, 0, 0, 0};

    // The 3D passes' own target when they draw at less than the framebuffer's size.
    GLuint sceneFbo = 0, sceneColor = 0 /* a texture */, sceneDepth = 0;
    int sceneTargetW = 0, sceneTargetH = 0;
    bool sceneTargetComplete = false;
    // The framebuffer's size in this frame (the interface's, and the backdrops' rectangles').
    int screenW = 1, screenH = 1;

    gl::State gs; // the GL state as the passes last set it

    GLuint emptyVao = 0;
    GLuint whiteTexture = 0;
    GLuint fontTexture = 0;

    // Meshes: shared ones by Mesh, morphed ones (blend shapes) by their renderer. A morphed one
    // has buffers and a vertex array of its own; the others lie in the pool's (below), so that a
    // run of them draws without binding another vertex array.
    struct GpuMesh {
        std::weak_ptr<lv::Mesh> source;
        bool morphed = false;
        uint64_t version = 0, vertexVersion = 0;
        std::vector<float> weights;
        GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0; // a morphed one's
        bool pooled = false;                               // it lies in the pool
        size_t firstVertex = 0, vertexCount = 0, indexCount = 0; // where, when pooled
        struct Range {
            size_t offset, count; // in indices, from the start of the index buffer
        };
        std::vector<Range> submeshes;
        lv::Vec3 center, lo, hi; // bounds of the positions as uploaded
        long lastUsedFrame = 0;
    };
    std::unordered_map<const void*, GpuMesh> meshes;
    // One vertex and one index buffer for every mesh that is not morphed, filled from the start:
    // a mesh placed anew goes at the end (where it lay is left unused); when the end reaches the
    // capacity, every mesh still there is written again from the start into buffers of twice
    // what they need. Sizes in vertices and indices.
    struct MeshPool {
        GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
        size_t vertexCapacity = 0, indexCapacity = 0;
        size_t vertexEnd = 0, indexEnd = 0; // handed out
    } pool;
    // The vertex array a mesh is drawn from: the pool's, or a morphed one's own.
    GLuint vaoOf(const GpuMesh& g) const { return g.pooled ? pool.vao : g.vao; }

    struct GpuTexture {
        std::weak_ptr<lv::Texture> source;
        uint64_t version = 0;
        GLuint texture = 0;
        long lastUsedFrame = 0;
    };
    std::unordered_map<const lv::Texture*, GpuTexture> textures;

    // Render-target textures (lv::Texture::renderTarget) with their depth and framebuffer.
    struct GpuTarget {
        std::weak_ptr<lv::Texture> source;
        uint64_t version = 0;
        int width = 0, height = 0;
        GLuint texture = 0, depth = 0, framebuffer = 0;
        bool complete = false;
        bool drawn = false; // a capture has drawn into it since it was made
    };
    std::unordered_map<const lv::Texture*, GpuTarget> targets;

    GLuint particleVao = 0, particleBuffer = 0;
    std::vector<float> particleScratch;

    GLuint uiVao = 0, uiBuffer = 0;
    std::vector<UiVertex> uiVertices; // six per primitive, in painter's order
    std::vector<GLuint> uiTextures;   // one per primitive: a picture's or the icons' texture, else 0
    // The icons' distance atlas (render/icons.hpp), made at the first icon drawn; each icon's
    // cell is baked the first time it is drawn.
    GLuint iconTexture = 0;
    std::vector<bool> iconsBaked;
    GLuint iconAtlas(int id); // the atlas with that icon's cell baked, 0 where it cannot be made
    // Reordered into batches of one program (and one picture texture) each (see batchInterface).
    struct UiBatch {
        int program;
        GLuint texture;
        float x0, y0, x1, y1; // what its primitives cover
        std::vector<uint32_t> primitives;
    };
    std::vector<UiBatch> uiBatches;
    std::vector<UiVertex> uiOrdered;
    std::vector<UiVertex> uiUploaded; // what uiBuffer holds

    // Everything the interface pass reads of one draw item, in plain numbers (compared as bytes;
    // the text as shown is kept apart in uiKeyTexts). A frame whose items all match those the
    // batches were made from draws those batches again without building any vertex.
    struct UiItemKey {
        const void* graphic;
        float rect[4], color[4], clip[4], scaleFactor;
        // An image's shape, corner radius, turn, picture uv and resolved texture or icon; a
        // text's size, line spacing, alignments, wrap and weight.
        uint32_t kind, hasClip, flags, texture;
        int32_t icon;
        float radius, rotation, uv[4], fontSize, lineSpacing;
    };
    std::vector<UiItemKey> uiKeys;     // of the items uiBatches were made from
    std::vector<std::string> uiKeyTexts;
    std::vector<UiItemKey> uiKeysNext; // this frame's
    int uiKeysW = -1, uiKeysH = -1;    // the framebuffer's size they were made for

    // Laid-out texts by Text component, reused while their inputs stay the same.
    struct TextCacheEntry {
        std::string text;
        TextBox box;
        float fontSize = 0, lineSpacing = 0;
        HAlign hAlign = HAlign::Left;
        VAlign vAlign = VAlign::Top;
        bool wrap = false;
        TextLayout layout;
        long lastUsedFrame = 0;
    };
    std::unordered_map<const void*, TextCacheEntry> textCache;
    std::set<std::string> unknownIcons;

    long frame = 0;
    long pass = 0; // drawScene calls so far: the surface programs' camera is set once per pass

    bool init(std::string* error, const lv::FirstFrameLook& expected);
    void destroyGl();
    void forget();

    // A surface program's inputs, normalised (what does not change the program is dropped), and
    // its key in `surfaces`.
    struct SurfaceVariant {
        int mode;
        bool textured;
        int lights;
        bool directionalOnly;
        int key;
    };
    static SurfaceVariant surfaceVariant(int mode, bool textured, int lights, bool directionalOnly);
    // One submesh as the 3D pass draws it, with what its material gives it.
    struct DrawItem {
        GpuMesh* mesh;
        size_t submesh;
        const lv::Material* material;
        lv::Mat4 model;
        float normal[9]; // the normal matrix, column-major (none for a strand)
        float distance;
        bool transparent;
        SurfaceVariant program; // the surface program it is drawn with (and its mode)
        GLuint texture;         // the material's, or the white pixel
        int cull;               // "_Cull"
    };
    std::vector<DrawItem> drawItems; // the pass's, kept for their storage
    // The variant a material is drawn with under `lights` lights, given its mode (surfaceMode)
    // and its texture (textureFor).
    SurfaceVariant surfaceVariantOf(int mode, GLuint texture, int lights, bool directionalOnly);
    // The program of a variant, built now if it is not yet; nullptr when it does not build.
    SurfaceProgram* surfaceProgram(const SurfaceVariant& v);
    gl::PendingProgram startSurface(const SurfaceVariant& v);
    SurfaceProgram* finishSurface(const SurfaceVariant& v, gl::PendingProgram& pending);
    // Builds those of `wanted` that are neither built nor known to fail: all are handed to the
    // driver before any is waited for, so that they compile side by side.
    void buildSurfaces(const std::vector<SurfaceVariant>& wanted);
    // Uploads the scene's meshes and textures and, with `programs`, builds the surface programs
    // they need, all at once.
    void prepare(lv::World& world, bool programs);
    GpuMesh* meshFor(const lv::MeshRenderer& r);
    void uploadMorphed(GpuMesh& g, const lv::Mesh& mesh, const std::vector<float>& weights, bool sameTopology);
    // Writes a mesh into the pool: over where it lies when only its vertices changed, else at the
    // end (repacking first when it does not fit there).
    void placeInPool(GpuMesh& g, const lv::Mesh& mesh, bool sameTopology);
    void releaseFromPool(GpuMesh& g);
    // Makes room for that many more vertices and indices (see MeshPool).
    void repackPool(size_t vertices, size_t indices);
    GLuint textureFor(const std::shared_ptr<lv::Texture>& t);
    void sweep();

    // The 3D passes from `camera` (the main camera when null); a capture leaves out the
    // interface-placed backdrops and the edge-smoothing bounds.
    void drawScene(lv::World& world, const Renderer& owner, int w, int h, const lv::Camera* camera = nullptr,
                   bool capture = false);
    // The "backdrop" material's gradient (when `material` is set) and, unless `gradientOnly`,
    // the lv::Backdrop rectangles, on the far plane behind whatever opaque geometry is drawn.
    void drawBackdrops(lv::World& world, const lv::MeshRenderer* material, int w, int h,
                       bool gradientOnly = false);
    // The render target for `t` (made, or made anew after a change of size or version); nullptr
    // when `t` is no render target or the driver cannot make one.
    GpuTarget* targetFor(const std::shared_ptr<lv::Texture>& t);
    // Draws the World's pending scene captures, then binds the framebuffer that was bound.
    void drawCaptures(lv::World& world, const Renderer& owner);
    // Smooths the jagged edges of what drawScene drew over sceneRect (one post-processing pass).
    void smoothEdges(int w, int h);
    // Binds the scene's target of `scale` × (w, h) pixels, made or resized as needed; false (and
    // `framebuffer` bound again) when the driver cannot make it.
    bool sceneTarget(int w, int h, float scale, GLuint framebuffer, int* sw, int* sh);
    // Binds where the frame's 3D passes draw into the w × h framebuffer `*target` (-1: the one
    // bound, asked of GL): the scene's own target when the owner's sceneScale is below 1 or its
    // framebuffer has no depth (then at the full size), true and its size in (sw, sh); else the
    // framebuffer itself, false.
    bool bindSceneTarget(const Renderer& owner, int w, int h, GLint* target, int* sw, int* sh);
    // Draws the scene's target over the bound framebuffer of w × h pixels: stretched, or copied
    // pixel for pixel when it has that size.
    void stretchScene(int w, int h, GLuint framebuffer); // framebuffer: the one being drawn into
    void drawInterface(lv::World& world, int w, int h);
    // Sorts uiVertices into uiBatches and uiOrdered (the regrouping is described there).
    void batchInterface(int w, int h);
    // Draws uiBatches, uploading uiOrdered when the buffer does not hold it.
    void drawInterfaceBatches(int w, int h, bool verticesChanged);
    // Builds the vertices of `items` with the textures and icons their keys resolved.
    void buildInterface(lv::World& world, const std::vector<lv::DrawItem>& items);
};

} // namespace render
