// Sections: GL helpers · set-up and tear-down · GPU meshes and textures · the 3D passes ·
// particles · reading pixels.
#include "render/renderer.hpp"

#include "engine/camera.hpp"
#include "engine/world.hpp"
#include "render/font_atlas.hpp"
#include "render/renderer_impl.hpp"
#include "render/shaders.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace render {

// ---- GL helpers ---------------------------------------------------------------------------------

namespace gl {

// The compile status is not read here, because reading it would make the caller wait for the
// driver. finishProgram() looks at it, and only when the link has failed.
static GLuint startShader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// Compiles and links without asking for any result, so that several programs can be under way at
// once. Each PendingProgram then has to go through finishProgram(), which waits for it and deletes
// its two shaders.
PendingProgram startProgram(const char* name, const char* vs, const char* fs) {
    PendingProgram p;
    p.name = name;
    p.vertex = startShader(GL_VERTEX_SHADER, vs);
    p.fragment = startShader(GL_FRAGMENT_SHADER, fs);
    p.program = glCreateProgram();
    glAttachShader(p.program, p.vertex);
    glAttachShader(p.program, p.fragment);
    glLinkProgram(p.program);
    return p;
}

// Reading the link status is where the caller waits. Returns 0 on failure, with the program
// already deleted and the reason in `error` if one was passed.
GLuint finishProgram(PendingProgram& p, std::string* error) {
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // The shader that did not compile says why; a link error is the program's.
        std::string why;
        char log[2048] = {};
        for (GLuint s : {p.vertex, p.fragment}) {
            GLint compiled = 0;
            glGetShaderiv(s, GL_COMPILE_STATUS, &compiled);
            if (compiled) continue;
            log[0] = 0;
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            why = std::string(p.name) + (s == p.vertex ? " vertex" : " fragment") + " shader: " + log;
            break;
        }
        if (why.empty()) {
            log[0] = 0;
            glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
            why = std::string(p.name) + " program: " + log;
        }
        if (error) *error = why;
        glDeleteProgram(p.program);
        p.program = 0;
    }
    // Deleted on success as well: GL keeps a shader alive while it is attached to a program and
    // frees it along with that program.
    glDeleteShader(p.vertex);
    glDeleteShader(p.fragment);
    p.vertex = p.fragment = 0;
    return p.program;
}

// Builds one program and waits for it at once. Where several are needed, starting them all before
// finishing the first gives the driver a chance to overlap the work.
GLuint buildProgram(const char* name, const char* vs, const char* fs, std::string* error) {
    PendingProgram p = startProgram(name, vs, fs);
    return finishProgram(p, error);
}

} // namespace gl

namespace {

// The layout of one vertex in the GPU buffers, 36 bytes: 12 for the position, 12 for the normal, 8
// for the texture coordinates and 4 for the colour. makeVertexArray() describes the same fields to
// GL, so a change here needs one there.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

// Clamps first, since the cast would wrap a value out of range: 1.2 gives 255, and 0.5 gives
// 127.5, rounded to 128.
uint8_t toByte(float v) {
    return uint8_t(std::lround(lv::clamp01(v) * 255.f));
}

// The upper 3 × 3 of the inverse transpose, column-major.
void normalMatrix(const lv::Mat4& model, float out[9]) {
    // Reading the inverse with row and column swapped transposes it during the copy. A model
    // stretched to twice its width has 0.5 on that axis here, which keeps normals perpendicular to
    // the stretched surface.
    lv::Mat4 inv = model.inverse();
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out[col * 3 + row] = inv.at(col, row);
}

// Shader names are compared as views: a length that differs settles most at once.
int surfaceMode(std::string_view shader) {
    // A name that is not in this list, the empty one included, is drawn as Lit.
    if (shader == std::string_view("unlit")) return shaders::Unlit;
    if (shader == std::string_view("additive")) return shaders::Additive;
    if (shader == std::string_view("cornea")) return shaders::Cornea;
    if (shader == std::string_view("strand")) return shaders::Strand;
    return shaders::Lit;
}

// "additive", "cornea" and "strand" are drawn blended whatever their queue.
bool alwaysBlended(int mode) {
    return mode == shaders::Additive || mode == shaders::Cornea || mode == shaders::Strand;
}

// A null material is no backdrop. Callers ask about a renderer's first material and, if it is one,
// keep the whole renderer out of the mesh draws.
bool isBackdrop(const lv::Material* m) {
    return m && std::string_view(m->shader) == std::string_view("backdrop");
}

// An unknown shape name gives 0. The number goes to the particle shader with every vertex, so it
// has to agree with the shapes coded there.
int shapeIndex(const std::string& shape) {
    if (shape == "heart") return 1;
    if (shape == "spark") return 2;
    return 0;
}

} // namespace

// ---- set-up and tear-down -----------------------------------------------------------------------

bool Renderer::Impl::init(std::string* error, const lv::FirstFrameLook& expected) {
    gs.forget(); // a new context, or the old one after a loss
    // Every fixed program is handed to the driver before any of them is waited for.
    const std::string uiFragments[2] = {shaders::uiFragmentSource(shaders::Shape),
                                        shaders::uiFragmentSource(shaders::Picture)};
    // The order must match `targets` below: program i is stored through targets[i].
    gl::PendingProgram pending[6] = {
        gl::startProgram("backdrop", shaders::kBackdropVertex, shaders::kBackdropFragment),
        gl::startProgram("particle", shaders::kParticleVertex, shaders::kParticleFragment),
        gl::startProgram("ui", shaders::kUiVertex, uiFragments[0].c_str()),
        gl::startProgram("ui", shaders::kUiVertex, uiFragments[1].c_str()),
        gl::startProgram("smooth", shaders::kSmoothVertex, shaders::kSmoothFragment),
        gl::startProgram("stretch", shaders::kSmoothVertex, shaders::kStretchFragment)};
    // And so are the surface programs the first frame is expected to draw with.
    warmSurfaces.clear();
    std::vector<SurfaceVariant> variants;
    if (expected.lights > 0) // none: nothing is expected
        for (const lv::FirstFrameLook::Surface& e : expected.surfaces) {
            // warmSurfaces keeps one entry per expected surface with its blending and culling,
            // while `variants` keeps one per program key. Two surfaces that differ only in culling
            // thus share a program but are both warmed up.
            const SurfaceVariant v =
                surfaceVariant(surfaceMode(e.shader), e.textured, expected.lights, expected.directionalOnly);
            warmSurfaces.push_back({v.key, e.blended, e.cull});
            if (std::none_of(variants.begin(), variants.end(), [&](const SurfaceVariant& o) { return o.key == v.key; }))
                variants.push_back(v);
        }
    std::vector<gl::PendingProgram> surfacePending;
    for (const SurfaceVariant& v : variants) surfacePending.push_back(startSurface(v));
    // The glyph atlas is decoded (once; its texture is made below) while the driver builds them.
    font_data::atlasPixels();
    GLuint* targets[6] = {&backdrop.program, &particle.program, &ui[0].program,
                          &ui[1].program,    &smooth.program,   &stretch.program};
    std::string err;
    bool built = true;
    // The loop goes on after a failure, because each pending program still has shaders to release.
    // The first error is the one reported.
    for (int i = 0; i < 6; ++i) {
        std::string why;
        *targets[i] = gl::finishProgram(pending[i], &why);
        if (!*targets[i] && built) err = why, built = false;
    }
    // One that does not build is left to the frames (which skip what it would draw), as a
    // program the first frame made would be.
    expectedPrograms = 0;
    // A variant that fails is remembered in failedSurfaces by finishSurface(), so the frames do
    // not try it again, and it is not counted here.
    for (size_t i = 0; i < variants.size(); ++i)
        if (finishSurface(variants[i], surfacePending[i])) ++expectedPrograms;
    if (!built) {
        if (error) *error = err;
        // Works on a half-finished set-up: the programs that failed are 0, and the names that were
        // not generated yet are 0 too.
        destroyGl();
        return false;
    }

    backdrop.bottom = glGetUniformLocation(backdrop.program, "uBottom");
    backdrop.top = glGetUniformLocation(backdrop.program, "uTop");
    backdrop.rect = glGetUniformLocation(backdrop.program, "uRect");
    backdrop.gradient = glGetUniformLocation(backdrop.program, "uGradient");
    smooth.image = glGetUniformLocation(smooth.program, "uImage");
    smooth.texel = glGetUniformLocation(smooth.program, "uTexel");
    // A sampler's texture unit is stored in its program, so it is set once here, with that program
    // in use. Unit 0 serves the scene and surface textures, unit 1 the glyph atlas and unit 2 the
    // interface's pictures; the draw code must bind to the same units.
    gs.useProgram(smooth.program);
    glUniform1i(smooth.image, 0);
    stretch.texel = glGetUniformLocation(stretch.program, "uTexel");
    gs.useProgram(stretch.program);
    glUniform1i(glGetUniformLocation(stretch.program, "uImage"), 0);
    particle.viewProjection = glGetUniformLocation(particle.program, "uViewProjection");
    particle.cameraRight = glGetUniformLocation(particle.program, "uCameraRight");
    particle.cameraUp = glGetUniformLocation(particle.program, "uCameraUp");
    for (UiProgram& u : ui) {
        u.viewport = glGetUniformLocation(u.program, "uViewport");
        u.font = glGetUniformLocation(u.program, "uFont");
        gs.useProgram(u.program);
        glUniform1i(u.font, 1);
    }
    gs.useProgram(ui[1].program);
    glUniform1i(glGetUniformLocation(ui[1].program, "uImage"), 2);
    gs.useProgram(0);

    // The full-screen passes take no vertex attributes. Binding an empty array for them keeps GL
    // from reading buffers that another array has enabled.
    glGenVertexArrays(1, &emptyVao);

    // Stands in where a material has no usable texture: multiplying by white changes nothing. The
    // filters must be set, because GL's default minifying filter wants mipmaps and this texture
    // has none.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    gs.bindTexture(0, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &fontTexture);
    gs.bindTexture(0, fontTexture);
    // The atlas has one byte a pixel, so with the default alignment of 4 its rows would be misread
    // whenever the width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_data::kFont.atlasWidth, font_data::kFont.atlasHeight, 0,
                 GL_RED, GL_UNSIGNED_BYTE, font_data::atlasPixels());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Particles: centre (3), corner (2), size and shape (2), colour (4).
    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleBuffer);
    gs.bindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    // 11 floats make 44 bytes a vertex. drawScene() appends the floats in just this order.
    const GLsizei ps = 11 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(5 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(7 * sizeof(float)));

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiBuffer);
    gs.bindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    const GLsizei us = sizeof(UiVertex);
    // The position in this list is the attribute location in the interface's vertex shader, and
    // `first` is the number of floats. A field added to UiVertex needs an entry here and a higher
    // loop bound.
    const std::pair<int, size_t> uiAttribs[] = {
        {2, offsetof(UiVertex, position)}, {2, offsetof(UiVertex, local)}, {2, offsetof(UiVertex, halfSize)},
        {4, offsetof(UiVertex, params)},   {4, offsetof(UiVertex, color)}, {2, offsetof(UiVertex, uv)},
        {4, offsetof(UiVertex, clip)}};
    for (GLuint i = 0; i < 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, uiAttribs[i].first, GL_FLOAT, GL_FALSE, us,
                              reinterpret_cast<void*>(uiAttribs[i].second));
    }
    // Unbound so that a later element buffer binding does not end up in the interface's array.
    // `ready` is set last, and until then draw(), prepare() and warmUp() return at once.
    gs.bindVertexArray(0);
    ready = true;
    return true;
}

// Deletes the GL objects, so the context they were made in must be current and alive. After a lost
// context forget() is the one to call.
void Renderer::Impl::destroyGl() {
    for (auto& [key, m] : meshes) {
        // A pooled mesh owns no buffers; its data lies in the pool's, which are deleted once
        // below.
        if (m.pooled) continue;
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertexBuffer);
        glDeleteBuffers(1, &m.indexBuffer);
    }
    if (pool.vao) {
        glDeleteVertexArrays(1, &pool.vao);
        glDeleteBuffers(1, &pool.vertexBuffer);
        glDeleteBuffers(1, &pool.indexBuffer);
    }
    for (auto& [key, t] : textures) glDeleteTextures(1, &t.texture);
    for (auto& [key, t] : targets) {
        glDeleteFramebuffers(1, &t.framebuffer);
        glDeleteRenderbuffers(1, &t.depth);
        glDeleteTextures(1, &t.texture);
    }
    for (auto& [key, sp] : surfaces) glDeleteProgram(sp.program);
    for (GLuint p : {backdrop.program, particle.program, ui[0].program, ui[1].program,
                     smooth.program, stretch.program})
        if (p) glDeleteProgram(p);
    for (GLuint* v : {&emptyVao, &particleVao, &uiVao})
        if (*v) glDeleteVertexArrays(1, v);
    for (GLuint* b : {&particleBuffer, &uiBuffer})
        if (*b) glDeleteBuffers(1, b);
    for (GLuint* t : {&whiteTexture, &fontTexture, &iconTexture, &sceneCopy})
        if (*t) glDeleteTextures(1, t);
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    // Zeroes the names just deleted, so they are not deleted twice. The state cache goes as well,
    // because deleting a bound object changes the bindings behind its back.
    forget();
    gs.forget();
}

// Makes no GL call: names are dropped, not deleted. After a context loss they mean nothing, and in
// a new context the same numbers may belong to other objects. `ready` ends false, so init() has to
// run before the next frame.
void Renderer::Impl::forget() {
    meshes.clear();
    pool = {};
    textures.clear();
    targets.clear();
    textCache.clear();
    surfaces.clear();
    failedSurfaces.clear();
    backdrop = {};
    particle = {};
    ui = {};
    uiUploaded.clear();
    uiKeysW = uiKeysH = -1; // the interface is built anew
    smooth = {};
    stretch = {};
    sceneCopy = 0;
    sceneCopyW = sceneCopyH = 0;
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneTargetW = sceneTargetH = 0;
    sceneTargetComplete = false;
    emptyVao = whiteTexture = fontTexture = iconTexture = particleVao = particleBuffer = uiVao = uiBuffer = 0;
    iconsBaked.clear();
    ready = false;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

// Calling it again on a live context rebuilds everything. After a lost context releaseGpu() must
// come first: it clears `ready`, which keeps destroyGl() from deleting old names in the new
// context.
bool Renderer::init(std::string* error) {
    if (impl_->ready) impl_->destroyGl();
    return impl_->init(error, firstFrame);
}
int Renderer::expectedPrograms() const {
    return impl_->expectedPrograms;
}
void Renderer::releaseGpu() {
    impl_->forget();
}
// Does nothing when init() has not succeeded or the objects are already gone, so it may be called
// twice.
void Renderer::shutdown() {
    if (impl_->ready) impl_->destroyGl();
}
bool Renderer::ready() const {
    return impl_->ready;
}
const FrameStats& Renderer::lastFrame() const {
    return impl_->stats;
}

// Reduces what a surface needs to the program that draws it. The variant keeps the material's own
// mode, but the key is made from programMode(), so several modes can share one program. Whichever
// is met first is the one built, so modes that share a key must yield equal shader sources.
Renderer::Impl::SurfaceVariant Renderer::Impl::surfaceVariant(int mode, bool textured, int lights,
                                                               bool directionalOnly) {
    // An unlit surface ignores the lights, so one program does for it however the lighting
    // changes.
    if (mode == shaders::Unlit) lights = 0, directionalOnly = false;
    // Lit surfaces with a texture and without share a program, and so do the ones that always
    // blend: one without a texture samples the white pixel (a factor of exactly one). Most screens
    // show all of them, and each program costs a software rasteriser its code at its first draw.
    if (shaders::programMode(shaders::SurfaceMode(mode)) == shaders::Lit) textured = true;
    SurfaceVariant v{mode, textured, lights, directionalOnly, 0};
    // The parts must not overlap. The renderer gathers at most 4 lights, so the light count and
    // the last bit stay at 9 or below, under the texture's 32. Textured, with 2 lights, both
    // directional, adds 32 + 4 + 1 = 37 to the mode's multiple of 64.
    v.key = shaders::programMode(shaders::SurfaceMode(mode)) * 64 + (textured ? 32 : 0) + lights * 2 +
            (directionalOnly ? 1 : 0);
    return v;
}

// textureFor() returns the white texture for a missing or unusable one, so comparing names is
// enough to tell whether there is a real texture.
Renderer::Impl::SurfaceVariant Renderer::Impl::surfaceVariantOf(int mode, GLuint texture, int lights,
                                                                 bool directionalOnly) {
    return surfaceVariant(mode, texture != whiteTexture, lights, directionalOnly);
}

// The two source strings may die on return, since glShaderSource copies the text it is given.
gl::PendingProgram Renderer::Impl::startSurface(const SurfaceVariant& v) {
    const std::string vertex = shaders::surfaceVertexSource(shaders::SurfaceMode(v.mode));
    const std::string fragment =
        shaders::surfaceFragmentSource(shaders::SurfaceMode(v.mode), v.textured, v.lights, v.directionalOnly);
    return gl::startProgram("surface", vertex.c_str(), fragment.c_str());
}

// Waits for the program and files it under its key along with its uniform locations. A failure is
// printed once and remembered in failedSurfaces; the null it returns makes the caller leave the
// draw out.
Renderer::Impl::SurfaceProgram* Renderer::Impl::finishSurface(const SurfaceVariant& v,
                                                              gl::PendingProgram& pending) {
    std::string err;
    GLuint p = gl::finishProgram(pending, &err);
    if (!p) {
        failedSurfaces.insert(v.key);
        std::fprintf(stderr, "lorvane: %s\n", err.c_str());
        return nullptr;
    }
    SurfaceProgram& sp = surfaces[v.key];
    sp.program = p;
    sp.lights = v.lights;
    sp.object = glGetUniformLocation(p, "uObject");
    sp.viewProjection = glGetUniformLocation(p, "uViewProjection");
    sp.texture = glGetUniformLocation(p, "uTexture");
    sp.cameraPos = glGetUniformLocation(p, "uCameraPos");
    sp.ambient = glGetUniformLocation(p, "uAmbient");
    sp.lightPos = glGetUniformLocation(p, "uLightPos");
    sp.lightDir = glGetUniformLocation(p, "uLightDir");
    sp.lightColor = glGetUniformLocation(p, "uLightColor");
    sp.viewport = glGetUniformLocation(p, "uViewport");
    gs.useProgram(p);
    // glUniform1i writes to the program in use, hence useProgram() just before. The location is -1
    // when the variant samples no texture.
    if (sp.texture >= 0) glUniform1i(sp.texture, 0);
    return &sp;
}

// Builds the programs in `wanted` that are neither there nor known to fail, each key once.
// `missing` points into `wanted`, which must not change meanwhile. The count in the statistics
// includes programs that then fail.
void Renderer::Impl::buildSurfaces(const std::vector<SurfaceVariant>& wanted) {
    std::vector<const SurfaceVariant*> missing;
    for (const SurfaceVariant& v : wanted) {
        if (surfaces.count(v.key) || failedSurfaces.count(v.key)) continue;
        if (std::none_of(missing.begin(), missing.end(), [&](const SurfaceVariant* m) { return m->key == v.key; }))
            missing.push_back(&v);
    }
    // All handed to the driver first, then waited for: a driver that compiles on threads of its
    // own (KHR_parallel_shader_compile) builds them side by side, and one status read waits for
    // them all at once.
    std::vector<gl::PendingProgram> pending;
    pending.reserve(missing.size());
    for (const SurfaceVariant* v : missing) pending.push_back(startSurface(*v));
    for (size_t i = 0; i < missing.size(); ++i) finishSurface(*missing[i], pending[i]);
    stats.programBuilds += int(missing.size());
}

// Finds a program, or builds it on the spot when buildSurfaces() did not. Null means that it
// failed to build, now or earlier, and the draw has to be skipped.
Renderer::Impl::SurfaceProgram* Renderer::Impl::surfaceProgram(const SurfaceVariant& v) {
    if (auto it = surfaces.find(v.key); it != surfaces.end()) return &it->second;
    if (failedSurfaces.count(v.key)) return nullptr;
    ++stats.programBuilds;
    gl::PendingProgram pending = startSurface(v);
    return finishSurface(v, pending);
}

// ---- GPU meshes and textures --------------------------------------------------------------------

namespace {

// What a mesh uploads: its vertices (blend shapes applied on the CPU with `weights`), its
// triangles by submesh (broken ones left out) and the bounds of its positions.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Renderer::Impl::GpuMesh::Range> submeshes;
    lv::Vec3 lo, hi;
};

void buildVertices(const lv::Mesh& mesh, const std::vector<float>& weights, MeshData& out) {
    // `weights` are percentages, one per blend shape at most; with an empty list the mesh keeps
    // its base shape. The arrays are copied because the shapes are added to them, and the mesh
    // itself stays as it is.
    const size_t n = mesh.positions.size();
    std::vector<lv::Vec3> positions = mesh.positions;
    std::vector<lv::Vec3> normals = mesh.normals;
    const bool haveNormals = normals.size() == n;
    // Without a normal for each vertex, face normals are summed at the corners. The cross product
    // is not normalised, so larger triangles count for more: legs of 2 and 2 give a length of 4,
    // legs of 1 and 1 a length of 1. The blend shapes' normal deltas are then left out.
    if (!haveNormals) {
        normals.assign(n, lv::Vec3{});
        for (auto& sm : mesh.submeshes)
            for (size_t i = 0; i + 2 < sm.indices.size(); i += 3) {
                uint32_t a = sm.indices[i], b = sm.indices[i + 1], c = sm.indices[i + 2];
                // The same test as in buildIndices(), so a triangle that is not drawn does not
                // bend the normals either.
                if (a >= n || b >= n || c >= n) continue;
                lv::Vec3 f = lv::cross(positions[b] - positions[a], positions[c] - positions[a]);
                normals[a] += f;
                normals[b] += f;
                normals[c] += f;
            }
    }
    for (size_t s = 0; s < weights.size(); ++s) {
        // A weight of 50 adds half of each delta. The bounds on the loops below let a shape with
        // fewer deltas than vertices move just the first ones.
        float w = weights[s] / 100.f;
        if (w == 0.f) continue;
        const auto& shape = mesh.blendShapes[s];
        for (size_t i = 0; i < std::min(n, shape.deltaPositions.size()); ++i)
            positions[i] += shape.deltaPositions[i] * w;
        if (haveNormals)
            for (size_t i = 0; i < std::min(n, shape.deltaNormals.size()); ++i)
                normals[i] += shape.deltaNormals[i] * w;
    }
    out.vertices.resize(n);
    // Starts inside out, so the first vertex sets both corners. With no vertices the bounds become
    // a point at the origin, below.
    lv::Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < n; ++i) {
        Vertex& v = out.vertices[i];
        const lv::Vec3 p = positions[i];
        // A vertex in no triangle, or one whose face normals cancel out, has a sum of zero, which
        // cannot be normalised; it points up instead.
        const lv::Vec3 nn = normals[i].sqrLength() > 0 ? normals[i].normalized() : lv::Vec3::up();
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        v.normal[0] = nn.x, v.normal[1] = nn.y, v.normal[2] = nn.z;
        // Texture coordinate and colour arrays may be shorter than the positions, or empty; the
        // remaining vertices get default values.
        lv::Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : lv::Vec2{};
        v.uv[0] = uv.x, v.uv[1] = uv.y;
        lv::Color c = i < mesh.colors.size() ? mesh.colors[i] : lv::Color{};
        v.color[0] = toByte(c.r), v.color[1] = toByte(c.g), v.color[2] = toByte(c.b),
        v.color[3] = toByte(c.a);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    out.lo = n ? lo : lv::Vec3{};
    out.hi = n ? hi : lv::Vec3{};
}

// Index values start at `base` (where the vertices lie in their buffer).
void buildIndices(const lv::Mesh& mesh, uint32_t base, MeshData& out) {
    // With a base of 100 the triangle 0, 1, 2 is stored as 100, 101, 102. The range check uses the
    // mesh's own numbers, before the base is added, so a triangle cannot reach into a neighbour's
    // vertices.
    const size_t n = mesh.positions.size();
    out.indices.clear();
    out.submeshes.clear();
    for (auto& sm : mesh.submeshes) {
        size_t start = out.indices.size();
        // The condition i + 2 < size leaves out one or two indices at the end that make no whole
        // triangle.
        for (size_t i = 0; i + 2 < sm.indices.size(); i += 3) {
            uint32_t a = sm.indices[i], b = sm.indices[i + 1], c = sm.indices[i + 2];
            if (a >= n || b >= n || c >= n) continue; // a broken triangle is left out
            out.indices.insert(out.indices.end(), {a + base, b + base, c + base});
        }
        // A submesh with no triangles left still gets an entry, with count 0, because its position
        // in this list selects the material. The offsets count from the start of this mesh's own
        // indices.
        out.submeshes.push_back({start, out.indices.size() - start});
    }
}

// Makes a vertex array over a new vertex buffer (laid out as Vertex) and a new index buffer, and
// leaves it and both buffers bound.
void makeVertexArray(gl::State& gs, GLuint& vao, GLuint& vertexBuffer, GLuint& indexBuffer) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    // Comes before the buffers: a vertex array records the element buffer bound while it is
    // current. It does not record the GL_ARRAY_BUFFER binding, which is why the upload code binds
    // that one again each time.
    gs.bindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    // Normalised, so a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
}

} // namespace

// Returns the GPU copy of a renderer's mesh, brought up to date first if the mesh or its blend
// weights have changed. r.mesh must not be null. The renderers of a mesh without blend shapes
// share one copy in the pool; a skinned renderer whose mesh has blend shapes gets a copy of its
// own.
Renderer::Impl::GpuMesh* Renderer::Impl::meshFor(const lv::MeshRenderer& r) {
    const std::shared_ptr<lv::Mesh>& mesh = r.mesh;
    const auto* skinned = dynamic_cast<const lv::SkinnedMeshRenderer*>(&r);
    const bool morphed = skinned && !mesh->blendShapes.empty();
    // Blend weights belong to the renderer, so a morphed copy is filed under the renderer's
    // address and a shared one under the mesh's.
    const void* key = morphed ? static_cast<const void*>(&r) : static_cast<const void*>(mesh.get());
    GpuMesh& g = meshes[key];
    g.lastUsedFrame = frame;
    // An address can be used again after its object is gone. The weak pointer tells the old mesh
    // from a new one at the same place.
    const bool sameSource = g.source.lock() == mesh && g.morphed == morphed;
    auto sameWeights = [&] {
        if (!morphed) return g.weights.empty();
        if (g.weights.size() != mesh->blendShapes.size()) return false;
        for (size_t i = 0; i < g.weights.size(); ++i)
            if (g.weights[i] != skinned->getBlendShapeWeight(i)) return false;
        return true;
    };
    if (sameSource && g.version == mesh->version && g.vertexVersion == mesh->vertexVersion && sameWeights())
        return &g;
    std::vector<float> weights;
    if (morphed) {
        weights.assign(mesh->blendShapes.size(), 0.f);
        for (size_t i = 0; i < weights.size(); ++i) weights[i] = skinned->getBlendShapeWeight(i);
    }
    // `version` covers the triangles and `vertexVersion` the vertex data alone. While `version`
    // stands still the uploaded indices remain right, and only the vertices need writing.
    const bool sameTopology = sameSource && g.version == mesh->version && (g.vao || g.pooled);
    if (morphed)
        uploadMorphed(g, *mesh, weights, sameTopology);
    else
        placeInPool(g, *mesh, sameTopology);
    // Recorded once the upload is done, so the next call compares with what the GPU now holds. The
    // weights are the ones read above, not read again.
    g.source = mesh;
    g.morphed = morphed;
    g.version = mesh->version;
    g.vertexVersion = mesh->vertexVersion;
    g.weights = std::move(weights);
    ++stats.meshUploads;
    return &g;
}

// A morphed copy has a vertex array and buffers of its own, since its vertices are rewritten
// whenever a weight changes. Its indices therefore start at 0. With `sameTopology` the vertex
// count must be that of the last upload, as the buffer is not resized.
void Renderer::Impl::uploadMorphed(GpuMesh& g, const lv::Mesh& mesh, const std::vector<float>& weights,
                                   bool sameTopology) {
    MeshData d;
    buildVertices(mesh, weights, d);
    g.lo = d.lo, g.hi = d.hi, g.center = (d.lo + d.hi) * 0.5f;
    if (!g.vao) {
        makeVertexArray(gs, g.vao, g.vertexBuffer, g.indexBuffer);
    } else {
        gs.bindVertexArray(g.vao);
        // The array buffer binding is not part of the vertex array and may point at another mesh
        // by now.
        glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
    }
    const GLsizeiptr bytes = GLsizeiptr(d.vertices.size() * sizeof(Vertex));
    if (sameTopology) {
        // Only the weights changed: same size, new contents.
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, d.vertices.data());
    } else {
        glBufferData(GL_ARRAY_BUFFER, bytes, d.vertices.data(), GL_DYNAMIC_DRAW);
        buildIndices(mesh, 0, d);
        g.submeshes = std::move(d.submeshes);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint32_t)), d.indices.data(),
                     GL_STATIC_DRAW);
    }
    // Left bound, this array would take on the next element buffer that other code binds.
    gs.bindVertexArray(0);
}

// Puts a shared mesh at the end of the pool's two buffers, or rewrites it in place when just its
// vertices changed. Meshes in the pool share one vertex array, which saves binding changes between
// draws. Room given up by a mesh stays empty until the next repack.
void Renderer::Impl::placeInPool(GpuMesh& g, const lv::Mesh& mesh, bool sameTopology) {
    MeshData d;
    buildVertices(mesh, {}, d);
    g.lo = d.lo, g.hi = d.hi, g.center = (d.lo + d.hi) * 0.5f;
    const GLsizeiptr stride = sizeof(Vertex);
    // The count has to match too: a longer mesh would write into its neighbour. A mesh that starts
    // at vertex 100 is rewritten from byte 100 × 36 = 3600.
    if (sameTopology && g.pooled && g.vertexCount == d.vertices.size()) {
        // The same triangles over new vertices: rewritten where they lie.
        glBindBuffer(GL_ARRAY_BUFFER, pool.vertexBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(g.firstVertex) * stride, GLsizeiptr(d.vertices.size()) * stride,
                        d.vertices.data());
        return;
    }
    // Must precede repackPool(), which writes back each mesh marked as pooled. This one is passed
    // to it as `n` and `k` instead, and would otherwise be placed twice.
    releaseFromPool(g);
    const size_t n = d.vertices.size();
    // Counts the indices before broken triangles are dropped, so `k` can be too large but not too
    // small.
    size_t k = 0;
    for (auto& sm : mesh.submeshes) k += sm.indices.size();
    // Has to happen before the indices are built: a repack moves pool.vertexEnd, and the index
    // values depend on it.
    if (pool.vertexEnd + n > pool.vertexCapacity || pool.indexEnd + k > pool.indexCapacity) repackPool(n, k);
    buildIndices(mesh, uint32_t(pool.vertexEnd), d);
    gs.bindVertexArray(pool.vao);
    glBindBuffer(GL_ARRAY_BUFFER, pool.vertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(pool.vertexEnd) * stride, GLsizeiptr(n) * stride, d.vertices.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(pool.indexEnd * sizeof(uint32_t)),
                    GLsizeiptr(d.indices.size() * sizeof(uint32_t)), d.indices.data());
    gs.bindVertexArray(0);
    g.pooled = true;
    g.vao = 0;
    g.firstVertex = pool.vertexEnd;
    g.vertexCount = n;
    g.indexCount = d.indices.size();
    g.submeshes = std::move(d.submeshes);
    // buildIndices() counted the ranges from this mesh's start; drawing needs them from the start
    // of the pool. With 300 indices before it, a submesh at 6 moves to 306.
    for (GpuMesh::Range& range : g.submeshes) range.offset += pool.indexEnd;
    // Advanced last, because the uploads and offsets above still need the old ends.
    pool.vertexEnd += n, pool.indexEnd += g.indexCount;
}

// Gives up the mesh's place but makes no GL call: its bytes lie unused until repackPool() closes
// the gap. A mesh outside the pool is left as it is.
void Renderer::Impl::releaseFromPool(GpuMesh& g) {
    if (!g.pooled) return;
    g.pooled = false;
    g.submeshes.clear();
}

// On entry the two counts are what the asking mesh needs; the loop adds the needs of those already
// in the pool.
void Renderer::Impl::repackPool(size_t vertices, size_t indices) {
    // Every mesh still in the pool is written again from its source as it is now, packed from the
    // start, into room for twice what they and the one asking need (a run of new meshes repacks
    // rarely).
    for (auto& [key, m] : meshes) {
        if (!m.pooled) continue;
        if (const std::shared_ptr<lv::Mesh> source = m.source.lock()) {
            vertices += source->positions.size();
            for (auto& sm : source->submeshes) indices += sm.indices.size();
        }
    }
    // A total of 600 vertices gives room for 1200, while 100 vertices get the minimum of 1024.
    const size_t vertexCapacity = std::max<size_t>(2 * vertices, 1024);
    const size_t indexCapacity = std::max<size_t>(2 * indices, 3072);
    if (!pool.vao) {
        makeVertexArray(gs, pool.vao, pool.vertexBuffer, pool.indexBuffer);
    } else {
        gs.bindVertexArray(pool.vao);
        glBindBuffer(GL_ARRAY_BUFFER, pool.vertexBuffer);
    }
    // New storage with a null pointer discards the old contents, so whatever is to stay in the
    // pool must be uploaded again below.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity * sizeof(Vertex)), nullptr, GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCapacity * sizeof(uint32_t)), nullptr, GL_STATIC_DRAW);
    gs.bindVertexArray(0);
    pool.vertexCapacity = vertexCapacity, pool.indexCapacity = indexCapacity;
    // Both ends go back to 0 before placeInPool() runs, since it appends at them. The capacity
    // covers the sum of the needs, so those calls do not come back here.
    pool.vertexEnd = pool.indexEnd = 0;
    for (auto& [key, m] : meshes) {
        if (!m.pooled) continue;
        // Cleared first, so that placeInPool() treats the mesh as new and appends it. A mesh whose
        // source is gone stays out of the pool, and sweep() erases its entry.
        m.pooled = false;
        m.submeshes.clear();
        if (const std::shared_ptr<lv::Mesh> source = m.source.lock()) {
            placeInPool(m, *source, false);
            // The upload used the source as it is now, so the versions move along; otherwise
            // meshFor() would upload the same data again.
            m.version = source->version;
            m.vertexVersion = source->vertexVersion;
            ++stats.meshUploads;
        }
    }
}

// Returns the GL texture for `t`, uploading it when it is new or its version has changed. A null
// texture, one without a size, or one with fewer than 4 bytes a pixel gives the white texture, so
// callers need not handle a missing one.
GLuint Renderer::Impl::textureFor(const std::shared_ptr<lv::Texture>& t) {
    if (!t || t->width <= 0 || t->height <= 0 || t->rgba.size() < size_t(t->width) * size_t(t->height) * 4)
        return whiteTexture;
    GpuTexture& g = textures[t.get()];
    g.lastUsedFrame = frame;
    if (g.texture && g.source.lock() == t && g.version == t->version) return g.texture;
    if (!g.texture) glGenTextures(1, &g.texture);
    gs.bindTexture(0, g.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->rgba.data());
    // Has to follow each upload, because the minifying filter reads the smaller levels, which
    // would otherwise still show the old picture.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    g.source = t;
    g.version = t->version;
    ++stats.textureUploads;
    return g.texture;
}

void Renderer::Impl::sweep() {
    // Drop copies whose data is gone, and morphed copies no renderer used for a while (their
    // renderer may have been removed).
    constexpr long kIdleFrames = 300;
    // A morphed copy last used in frame 10 goes in frame 311, the first that is more than 300
    // later. A shared copy has no such limit and stays as long as its mesh lives.
    for (auto it = meshes.begin(); it != meshes.end();) {
        GpuMesh& g = it->second;
        if (g.source.expired() || (g.morphed && frame - g.lastUsedFrame > kIdleFrames)) {
            // The buffers of a pooled mesh hold other meshes too, so just its place is given up.
            if (g.pooled) {
                releaseFromPool(g);
            } else if (g.vao) {
                glDeleteVertexArrays(1, &g.vao);
                glDeleteBuffers(1, &g.vertexBuffer);
                glDeleteBuffers(1, &g.indexBuffer);
            }
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = targets.begin(); it != targets.end();) {
        if (it->second.source.expired()) {
            glDeleteFramebuffers(1, &it->second.framebuffer);
            glDeleteRenderbuffers(1, &it->second.depth);
            glDeleteTextures(1, &it->second.texture);
            it = targets.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- render targets and scene captures ----------------------------------------------------------

Renderer::Impl::GpuTarget* Renderer::Impl::targetFor(const std::shared_ptr<lv::Texture>& t) {
    // Returns the framebuffer that draws into `t`, made or resized as needed, or null when `t` is
    // not a render target, has no size or the driver calls the framebuffer incomplete. Making one
    // leaves it bound, so callers bind what they want afterwards.
    if (!t || !t->renderTarget || t->width <= 0 || t->height <= 0) return nullptr;
    GpuTarget& g = targets[t.get()];
    // An incomplete target is remembered as such and not built again until the texture's version
    // or size changes.
    if (g.texture && g.source.lock() == t && g.version == t->version && g.width == t->width &&
        g.height == t->height)
        return g.complete ? &g : nullptr;
    if (!g.texture) glGenTextures(1, &g.texture);
    if (!g.depth) glGenRenderbuffers(1, &g.depth);
    if (!g.framebuffer) glGenFramebuffers(1, &g.framebuffer);
    gs.bindTexture(0, g.texture);
    // No data is passed, so the contents are undefined until a view is drawn; `drawn` is false
    // until then.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t->width, t->height);
    glBindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
    g.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    g.source = t;
    g.version = t->version;
    g.width = t->width, g.height = t->height;
    g.drawn = false;
    ++stats.textureUploads;
    return g.complete ? &g : nullptr;
}

void Renderer::Impl::drawCaptures(lv::World& world, const Renderer& owner) {
    // Draws the views queued since the last frame, each into its rectangle of a target texture,
    // then calls the queue's `finish` once, even if every view was skipped. The framebuffer bound
    // on entry is bound again at the end.
    lv::SceneCaptures& queue = world.captures;
    if (queue.pending.empty()) return;
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    // Taken out first: a prepare step may ask for more views, which wait for the next frame.
    std::vector<lv::SceneCapture> views = std::move(queue.pending);
    queue.pending.clear();
    std::function<void()> finish = std::move(queue.finish);
    queue.finish = nullptr;
    for (lv::SceneCapture& v : views) {
        if (!v.camera || v.width <= 0 || v.height <= 0) continue;
        GpuTarget* t = targetFor(v.target);
        if (!t) continue;
        if (v.prepare) v.prepare();
        // Bound after prepare(), which is foreign code and may bind a framebuffer of its own.
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
        gs.viewport(v.x, v.y, v.width, v.height);
        // glClear ignores the viewport. The scissor confines it to this view's rectangle, so other
        // views in the same texture survive.
        gs.enable(GL_SCISSOR_TEST, true);
        glScissor(v.x, v.y, v.width, v.height);
        // glClear obeys the colour and depth masks, which an earlier pass may have left closed.
        gs.colorMaskAll();
        gs.depthMask(true);
        const lv::Color bg = v.camera->background;
        gs.clearColor(bg.r, bg.g, bg.b, 1.f);
        gs.clearDepth(1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Passing true for `capture` keeps this view out of sceneRect, which describes the
        // screen's scene.
        drawScene(world, owner, v.width, v.height, v.camera, true);
        gs.enable(GL_SCISSOR_TEST, false);
        t->drawn = true;
        ++queue.drawn;
        ++stats.captures;
    }
    if (finish) finish();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

// ---- the 3D passes ------------------------------------------------------------------------------

void Renderer::draw(lv::World& world, int w, int h) {
    // Draws one frame: queued captures, the 3D scene, edge smoothing, the copy to the framebuffer
    // if the scene was drawn apart, then the interface. The statistics are reset even if nothing
    // can be drawn, but the frame number moves on only for a real frame.
    Impl& d = *impl_;
    d.stats = {};
    if (!d.ready || w <= 0 || h <= 0) return;
    ++d.frame;
    // Unless the context is the renderer's alone, whatever ran since the last frame (another
    // renderer, a capture of the framebuffer) may have changed the GL state: nothing of it is
    // taken for granted.
    gl::State& gs = d.gs;
    if (!ownsContext) gs.forget();
    d.screenW = w, d.screenH = h;
    // The captures bind other framebuffers and change viewport and scissor, so they run before
    // this frame's target is bound and its state set.
    d.drawCaptures(world, *this);
    // The 3D passes are drawn apart, into a target of their own that is then copied over the
    // framebuffer, when they draw at sceneScale of its size or the framebuffer has no depth
    // buffer; the interface always at the full size.
    int sw = w, sh = h;
    GLint target = targetFramebuffer; // the framebuffer the frame is for (an offscreen one natively)
    // When the result is true, `target` holds a real framebuffer name and `sw`, `sh` the scene's
    // size. When it is false the scene goes straight into the bound framebuffer at full size.
    const bool apart = d.bindSceneTarget(*this, w, h, &target, &sw, &sh);
    gs.viewport(0, 0, sw, sh);
    gs.enable(GL_SCISSOR_TEST, false);
    // The masks have to be open before glClear, which obeys them; blended draws leave the depth
    // mask closed.
    gs.colorMaskAll();
    gs.depthMask(true);
    lv::Camera* cam = lv::Camera::main(world);
    lv::Color bg = cam ? cam->background : lv::Color{0, 0, 0, 1};
    gs.clearColor(bg.r, bg.g, bg.b, 1.f);
    gs.clearDepth(1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Emptied here, grown by drawScene() for each mesh and read by smoothEdges(): together they
    // limit the smoothing to where there are meshes.
    d.sceneRect[0] = d.sceneRect[1] = d.sceneRect[2] = d.sceneRect[3] = 0;
    d.drawScene(world, *this, sw, sh);
    // Runs before the copy and before the interface, so text and icons are not smoothed.
    if (smoothEdges) d.smoothEdges(sw, sh);
    if (apart) {
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
        gs.viewport(0, 0, w, h);
        d.stretchScene(w, h, GLuint(target));
    }
    d.drawInterface(world, w, h);
    // Last, when the meshes drawn in this frame have been stamped with its number and so do not
    // count as idle.
    d.sweep();
}

namespace {

// The shader's layout: position xyz towards the light (directional) or its position, w 0 or 1;
// direction xyz a spot light travels, w the cosine of its cone's half angle (-2 for any other
// light: no cone); colour rgb times intensity, a 1 / range (0 for directional).
struct LightSet {
    int count = 0;
    // Stays true when there is no light at all. drawScene() and prepare() both take it from here,
    // so they arrive at the same program keys.
    bool directionalOnly = true;
    float pos[16] = {}, dir[16] = {}, color[16] = {};
};

// Insertion sort, keeping equal elements in their order (as std::stable_sort does): the lists
// sorted each frame are short, and it is a fraction of std::stable_sort's code.
template <class T, class Less> void stableSort(std::vector<T>& v, Less less) {
    // An element already in place costs one comparison, so a sorted list is passed over quickly.
    // For 3, 1, 2: taking out 1 shifts 3 and gives 1, 3, 2; taking out 2 shifts 3 again, stops at
    // 1 and gives 1, 2, 3.
    for (size_t i = 1; i < v.size(); ++i) {
        if (!less(v[i], v[i - 1])) continue;
        T x = std::move(v[i]);
        size_t j = i;
        do {
            v[j] = std::move(v[j - 1]);
            --j;
        } while (j > 0 && less(x, v[j - 1]));
        v[j] = std::move(x);
    }
}

// Picks at most four lights for a view from `eye` and packs them for the shaders. Disabled lights
// and those without intensity do not take up a place.
LightSet gatherLights(const lv::World& world, lv::Vec3 eye) {
    struct Candidate {
        const lv::Light* light;
        float weight;
    };
    // The four that give the most, by weight and then in scene order.
    Candidate top[4];
    int found = 0;
    for (lv::Light* l : world.objectsOfType<lv::Light>()) {
        if (!l->enabled || l->intensity <= 0) continue;
        // The four lights that give the most are drawn, whatever their kind: while one group of
        // directional lights fades into another, a bright spot light near the eye still counts.
        float weight = l->intensity * std::max({l->color.r, l->color.g, l->color.b});
        // Distance lowers the weight of a light that has a position: at exactly its range it
        // counts half. With intensity 2, white, range 10 and distance 10 that is 2 / (1 + 1) = 1.
        // The lower limit on the range prevents a division by zero.
        if (l->type != lv::Light::Type::Directional)
            weight /= 1.f + (l->gameObject().position() - eye).length() / std::max(l->range, 1e-3f);
        int at = found;
        while (at > 0 && top[at - 1].weight < weight) --at;
        // Weaker than, or equal to, all four that are held. The search above moves up past smaller
        // weights only, so of two equal lights the earlier one in the scene stays ahead.
        if (at == 4) continue;
        // Shifts the weaker ones down, dropping the last when four are held. With weights 5, 3, 2,
        // 1 a new 4 lands at place 1 and leaves 5, 4, 3, 2.
        for (int i = std::min(found, 3); i > at; --i) top[i] = top[i - 1];
        top[at] = {l, weight};
        found = std::min(found + 1, 4);
    }
    LightSet s;
    for (int k = 0; k < found; ++k) {
        const lv::Light& l = *top[k].light;
        const lv::GameObject& o = l.gameObject();
        const lv::Vec3 p = o.position(), f = o.forward();
        const int i = s.count++;
        const bool directional = l.type == lv::Light::Type::Directional;
        const bool spot = l.type == lv::Light::Type::Spot;
        s.directionalOnly = s.directionalOnly && directional;
        // spotAngle is the full cone: 60 degrees gives cos 30 = 0.866. The clamp keeps the half
        // angle below 90 degrees. No cosine is as low as -2, so other lights pass a cone test in
        // every direction.
        const float cosHalf =
            spot ? std::cos(lv::clamp(l.spotAngle, 1.f, 179.f) * 0.5f * lv::kDeg2Rad) : -2.f;
        // The shader wants the direction towards a directional light, which is the opposite of
        // where the light faces.
        const float pos[4] = {directional ? -f.x : p.x, directional ? -f.y : p.y, directional ? -f.z : p.z,
                              directional ? 0.f : 1.f};
        const float dir[4] = {f.x, f.y, f.z, cosHalf};
        const float col[4] = {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity,
                              directional ? 0.f : 1.f / std::max(l.range, 1e-5f)};
        std::memcpy(s.pos + 4 * i, pos, sizeof pos);
        std::memcpy(s.dir + 4 * i, dir, sizeof dir);
        std::memcpy(s.color + 4 * i, col, sizeof col);
    }
    return s;
}

// Grows `rect` (framebuffer pixels x0, y0, x1, y1) by the screen rectangle of a box; a box that
// reaches behind the camera covers the whole framebuffer.
void coverBounds(const lv::Mat4& toClip, lv::Vec3 lo, lv::Vec3 hi, int w, int h, int rect[4]) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    // The three bits of k choose a corner: k = 5 takes hi.x, lo.y and hi.z.
    for (int k = 0; k < 8; ++k) {
        const lv::Vec3 p{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
        const float* m = toClip.m; // column-major
        const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // Dividing by a w that is zero or negative would throw the corner to the wrong side of the
        // screen, so the box is given the widest bounds and px() cuts them to the framebuffer.
        if (cw <= 1e-6f) {
            x0 = y0 = -1e30f, x1 = y1 = 1e30f;
            break;
        }
        x0 = std::min(x0, cx / cw), x1 = std::max(x1, cx / cw);
        y0 = std::min(y0, cy / cw), y1 = std::max(y1, cy / cw);
    }
    auto px = [](float ndc, int size) {
        // Clamped while still a float, as converting 1e30 to an int is undefined. In a width of
        // 800, -1 gives 0, 0 gives 400 and 1 gives 800.
        return int(std::clamp((ndc * 0.5f + 0.5f) * float(size), 0.f, float(size)));
    };
    // The added 1 makes the upper edges exclusive. They can exceed the framebuffer by one, which
    // smoothEdges() trims.
    const int r[4] = {px(x0, w), px(y0, h), px(x1, w) + 1, px(y1, h) + 1};
    if (r[2] <= r[0] || r[3] <= r[1]) return;
    // An empty rectangle is replaced, not merged: its zeros would pull the result to the corner of
    // the framebuffer.
    if (rect[2] <= rect[0] || rect[3] <= rect[1]) {
        std::copy(r, r + 4, rect);
        return;
    }
    rect[0] = std::min(rect[0], r[0]), rect[1] = std::min(rect[1], r[1]);
    rect[2] = std::max(rect[2], r[2]), rect[3] = std::max(rect[3], r[3]);
}

// Whether n uniform values differ from those a program holds; if so they are kept as its new ones.
bool changed(float* held, const float* v, size_t n = 4) {
    // Compares bytes, so 0 and -0 count as different, which costs no more than a needless call.
    // The function also stores the new values, and so has to run even where the uniform will be
    // sent anyway.
    if (std::memcmp(held, v, n * sizeof(float)) == 0) return false;
    std::memcpy(held, v, n * sizeof(float));
    return true;
}

void setCull(gl::State& gs, int cull) {
    // Takes a material's cull number: 0 draws both sides, 1 drops the front faces and other values
    // drop the back faces.
    gs.enable(GL_CULL_FACE, cull != 0);
    if (cull != 0) gs.cullFace(cull == 1 ? GL_FRONT : GL_BACK);
}

} // namespace

void Renderer::Impl::drawScene(lv::World& world, const Renderer& owner, int w, int h, const lv::Camera* camera,
                               bool capture) {
    // Counts calls of drawScene(), not frames: captures draw further views within a frame, each
    // with its own camera, and a program must take that camera's values at its first use in the
    // pass.
    ++pass;
    const auto renderers = world.objectsOfType<lv::MeshRenderer>();

    // The first active renderer with the "backdrop" material fills the screen behind everything.
    const lv::MeshRenderer* gradient = nullptr;
    for (lv::MeshRenderer* r : renderers)
        if (r->enabled && r->visible && !r->sharedMaterials.empty() && isBackdrop(r->sharedMaterials[0].get())) {
            gradient = r;
            break;
        }

    const lv::Camera* cam = camera ? camera : lv::Camera::main(world);
    // Without a camera there is no view to draw meshes or particles with; the backdrops still fill
    // the screen.
    if (!cam) {
        drawBackdrops(world, gradient, w, h, capture);
        return;
    }
    const lv::GameObject& camObject = cam->gameObject();
    const lv::Vec3 eye = camObject.position();
    const lv::Mat4 view = cam->view();
    const lv::Mat4 viewProjection = lv::Mat4::perspective(cam->effectiveFieldOfView(float(w) / float(h)),
                                                          float(w) / float(h), cam->nearClip, cam->farClip) *
                                    view;

    const LightSet lights = gatherLights(world, eye);
    // A member, cleared and filled again on each pass, so its memory is reused.
    std::vector<DrawItem>& items = drawItems;
    items.clear();
    for (lv::MeshRenderer* r : renderers) {
        // prepare() applies the same conditions; if they drift apart, it readies the wrong meshes
        // and programs.
        if (!r->enabled || !r->visible || !r->mesh || r->sharedMaterials.empty()) continue;
        if (isBackdrop(r->sharedMaterials[0].get())) continue;
        if (r->mesh->positions.empty()) continue;
        GpuMesh* g = meshFor(*r);
        // A renderer tied to a bone is placed by that bone's transform instead of its own
        // object's.
        const lv::GameObject& poseFrom = r->bone ? *r->bone : r->gameObject();
        lv::Mat4 model = poseFrom.localToWorld();
        // Measured to the centre of the bounds, so a mesh modelled far from its origin is still
        // sorted by where it appears.
        float distance = (model.transformPoint(g->center) - eye).length();
        bool haveNormal = false; // worked out for the first submesh that needs it
        float normal[9];
        if (owner.smoothEdges && !capture) coverBounds(viewProjection * model, g->lo, g->hi, w, h, sceneRect);
        for (size_t s = 0; s < g->submeshes.size(); ++s) {
            if (g->submeshes[s].count == 0) continue;
            // With fewer materials than submeshes the last one serves the rest: with 2 materials,
            // submesh 3 uses material 1.
            const lv::Material* m = r->sharedMaterials[std::min(s, r->sharedMaterials.size() - 1)].get();
            if (!m) continue;
            const int mode = surfaceMode(m->shader);
            const bool transparent = m->isTransparent() || alwaysBlended(mode);
            // A blended surface with zero alpha is left out whatever its shader. An opaque one is
            // drawn regardless of its alpha.
            if (transparent && m->color.a <= 0.f) continue;
            const GLuint texture = textureFor(m->texture);
            // A material that does not set it gets 2, which makes setCull() drop the back faces.
            const int cull = int(std::lround(m->getFloat("_Cull", 2)));
            const SurfaceVariant program =
                surfaceVariantOf(mode, texture, lights.count, lights.directionalOnly);
            // The normal matrix costs a matrix inverse, so submeshes of one renderer share it.
            // Strand surfaces do not ask for it; their item keeps zeros unless an earlier submesh
            // already had it worked out.
            if (mode != shaders::Strand && !haveNormal) {
                normalMatrix(model, normal);
                haveNormal = true;
            }
            // The submesh is kept as an index, not as its range of indices: meshFor() for a later
            // renderer may repack the pool and change the range.
            items.push_back({g, s, m, model, {}, distance, transparent, program, texture, cull});
            if (haveNormal) std::memcpy(items.back().normal, normal, sizeof normal);
        }
    }
    stableSort(items, [this](const Renderer::Impl::DrawItem& a, const Renderer::Impl::DrawItem& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.material->renderQueue != b.material->renderQueue)
            return a.material->renderQueue < b.material->renderQueue;
        // Blended ones farthest first. Opaque ones by program, vertex array and texture (each
        // change costs calls; the names are made in the same order every run), then nearest
        // first, so that what they hide fails the depth test before it is shaded.
        if (a.transparent) return a.distance > b.distance;
        if (a.program.key != b.program.key) return a.program.key < b.program.key;
        if (const GLuint va = vaoOf(*a.mesh), vb = vaoOf(*b.mesh); va != vb) return va < vb;
        if (a.program.textured && a.texture != b.texture) return a.texture < b.texture;
        return a.distance < b.distance;
    });

    // The programs this pass lacks are built together before its first draw, not one after
    // another on the way (each build waits for the driver).
    std::vector<SurfaceVariant> lacking;
    // May hold duplicates and programs known to fail; buildSurfaces() sorts out both.
    for (const DrawItem& it : items)
        if (!surfaces.count(it.program.key)) lacking.push_back(it.program);
    if (!lacking.empty()) buildSurfaces(lacking);

    gs.enable(GL_DEPTH_TEST, true);
    gs.depthFunc(GL_LEQUAL);
    // Clockwise triangles count as front faces, which is what setCull() relies on.
    gs.frontFace(GL_CW);

    // Only what changes from one draw to the next is set again (gs keeps the state, each program
    // the values of its uniforms).
    const SurfaceProgram* bound = nullptr;
    bool backdropsDrawn = false;
    for (const DrawItem& it : items) {
        if (it.transparent && !backdropsDrawn) {
            // The backdrops fill in behind the opaque geometry, before anything blends over them.
            drawBackdrops(world, gradient, w, h, capture);
            // drawBackdrops() changes the depth state and the program in use. Both are set again,
            // and clearing `bound` makes the next item select its program anew.
            gs.enable(GL_DEPTH_TEST, true);
            gs.depthFunc(GL_LEQUAL);
            bound = nullptr;
            backdropsDrawn = true;
        }
        const lv::Material& m = *it.material;
        const int mode = it.program.mode;
        const GLuint tex = it.texture;
        SurfaceProgram* sp = surfaceProgram(it.program);
        // The program did not build: this surface is missing from the picture, and the rest is
        // drawn.
        if (!sp) continue;
        if (sp != bound) {
            gs.useProgram(sp->program);
            bound = sp;
            if (sp->frame != pass) {
                // The camera and the lights stand still in most passes: what a program holds
                // from an earlier pass is not set again.
                sp->frame = pass;
                // On a program's first use, the values it is recorded as holding were not yet sent
                // to GL. They might equal the wanted ones by chance, so `fresh` sends them
                // regardless.
                const bool fresh = !sp->frameHeld;
                sp->frameHeld = true;
                // changed() stands before `fresh` on purpose: with the order reversed, the short
                // circuit would skip it on the first use and the sent values would not be
                // recorded.
                if (changed(sp->viewProjectionValue, viewProjection.m, 16) || fresh)
                    glUniformMatrix4fv(sp->viewProjection, 1, GL_FALSE, viewProjection.m);
                if (const float c[3] = {eye.x, eye.y, eye.z}; changed(sp->cameraValue, c, 3) || fresh)
                    glUniform3f(sp->cameraPos, eye.x, eye.y, eye.z);
                if (const float a[3] = {owner.ambient.r, owner.ambient.g, owner.ambient.b};
                    changed(sp->ambientValue, a, 3) || fresh)
                    glUniform3f(sp->ambient, a[0], a[1], a[2]);
                if (const float v[2] = {float(w), float(h)}; sp->viewport >= 0 && (changed(sp->viewportValue, v, 2) || fresh))
                    glUniform2f(sp->viewport, v[0], v[1]);
                // Four floats a light: 2 lights compare and send 8. The count is the one the
                // program was built for, and it is part of the key.
                if (const size_t n = size_t(sp->lights) * 4; n > 0) {
                    if (changed(sp->lightPosValue, lights.pos, n) || fresh)
                        glUniform4fv(sp->lightPos, sp->lights, lights.pos);
                    if (changed(sp->lightDirValue, lights.dir, n) || fresh)
                        glUniform4fv(sp->lightDir, sp->lights, lights.dir);
                    if (changed(sp->lightColorValue, lights.color, n) || fresh)
                        glUniform4fv(sp->lightColor, sp->lights, lights.color);
                }
            }
        }
        gs.enable(GL_BLEND, it.transparent);
        // Premultiplied; an additive surface's alpha is 0, so what lies behind stays whole.
        if (it.transparent) gs.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are still tested against the depth of the opaque ones but do not write
        // their own, so they do not cut holes into each other.
        gs.depthMask(!it.transparent);
        setCull(gs, it.cull);
        // The matrices, the colour, the blending and the surface's highlight in one call (see
        // shaders.cpp for the layout).
        float object[48] = {};
        // Three 4 × 4 matrices' worth of floats. The model fills 0 to 15; the normal matrix's
        // columns start at 16, 20 and 24, with the fourth float of each left at 0.
        std::memcpy(object, it.model.m, sizeof it.model.m);
        for (int c = 0; c < 3; ++c) std::memcpy(object + 16 + 4 * c, it.normal + 3 * c, 3 * sizeof(float));
        if (mode == shaders::Lit || mode == shaders::Cornea || mode == shaders::Strand) {
            const bool cornea = mode == shaders::Cornea;
            // Glossiness runs from 0 to 1 and maps to an exponent from 2 to 2048: the default 0.3
            // gives 2^4 = 16 and the cornea's 0.9 gives 2^10 = 1024.
            const float shininess =
                std::exp2(1.f + 10.f * lv::clamp01(m.getFloat("_Glossiness", cornea ? 0.9f : 0.3f)));
            object[28] = shininess;
            // The highlight's strength grows with its exponent, so a tighter one is also brighter:
            // 16 gives 24 / 25.1327 = 0.95, and the default specular of 0.2 leaves 0.19.
            object[29] = (shininess + 8.f) / 25.1327f * lv::clamp01(m.getFloat("_Specular", cornea ? 1.f : 0.2f));
            object[30] = lv::clamp01(m.getFloat("_Wrap", 0.f));
            object[31] = lv::clamp01(m.getFloat("_Rim", 0.f));
        }
        object[32] = m.color.r, object[33] = m.color.g, object[34] = m.color.b, object[35] = m.color.a;
        object[36] = it.transparent ? 1.f : 0.f;
        // Modes that share a program are told apart by this number, since the program itself does
        // not know which one it is drawing.
        object[37] = shaders::surfaceKind(shaders::SurfaceMode(mode));
        if (changed(sp->objectValue, object, 48)) glUniformMatrix4fv(sp->object, 3, GL_FALSE, object);
        // A program with a texture samples one: the material's, or the white pixel.
        if (it.program.textured) gs.bindTexture(0, tex);
        gs.bindVertexArray(vaoOf(*it.mesh));
        const auto& range = it.mesh->submeshes[it.submesh];
        // The offset is in bytes: index 306 lies at 306 × 4 = 1224. The pool's base is already in
        // the index values, so no base vertex is needed.
        glDrawElements(GL_TRIANGLES, GLsizei(range.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(range.offset * sizeof(uint32_t)));
        ++stats.drawCalls;
        stats.triangles += int(range.count / 3);
    }
    gs.enable(GL_CULL_FACE, false);
    // With no blended item the loop did not reach the backdrops, so they are drawn here, still
    // after the opaque meshes and before the particles.
    if (!backdropsDrawn) drawBackdrops(world, gradient, w, h, capture);

    // ---- particles ------------------------------------------------------------------------------
    particleScratch.clear();
    // One particle ready to sort: `depth` is measured along the view direction and the colour is
    // already multiplied by its alpha, as the blending below expects.
    struct Sprite {
        lv::Vec3 p;
        float size, shape, depth;
        lv::Color c;
    };
    std::vector<Sprite> sprites;
    const lv::Vec3 forward = camObject.forward();
    for (lv::ParticleSystem* ps : world.objectsOfType<lv::ParticleSystem>()) {
        if (!ps->enabled) continue;
        const float shape = float(shapeIndex(ps->shape));
        for (const auto& p : ps->particles()) {
            // A lifetime of zero counts as fully aged, so the fade is 0 and the particle is
            // skipped. Otherwise it fades in over the first tenth of its life and out over the
            // whole: at t = 0.05 that is 0.5 × 0.95 = 0.475, at t = 0.5 it is 0.5.
            float t = p.lifetime > 0 ? lv::clamp01(p.age / p.lifetime) : 1.f;
            float fade = std::min(1.f, t * 10.f) * (1.f - t);
            lv::Color c = ps->color;
            float a = c.a * fade;
            if (a <= 0.f || p.size <= 0.f) continue;
            sprites.push_back({p.position,
                               p.size,
                               shape,
                               lv::dot(p.position - eye, forward),
                               {c.r * a, c.g * a, c.b * a, a}});
        }
    }
    if (sprites.empty()) return;
    // Farthest first (a few bursts of a dozen sprites: the insertion sort is plenty).
    stableSort(sprites, [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
    // Two triangles a sprite. The corners run from -1 to 1, and the shader gets the camera's right
    // and up vectors to spread them, so that sprites face the viewer.
    static const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const Sprite& s : sprites)
        for (const auto& k : corners)
            particleScratch.insert(particleScratch.end(), {s.p.x, s.p.y, s.p.z, k[0], k[1], s.size, s.shape,
                                                           s.c.r, s.c.g, s.c.b, s.c.a});
    gs.useProgram(particle.program);
    glUniformMatrix4fv(particle.viewProjection, 1, GL_FALSE, viewProjection.m);
    lv::Vec3 right = camObject.right(), up = camObject.up();
    glUniform3f(particle.cameraRight, right.x, right.y, right.z);
    glUniform3f(particle.cameraUp, up.x, up.y, up.z);
    gs.enable(GL_BLEND, true);
    gs.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Particles do not write depth, so one does not hide the next where they overlap.
    gs.depthMask(false);
    gs.bindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    // New storage on each pass, so the driver need not wait for an earlier draw that still reads
    // the old contents. Two sprites make 12 vertices of 11 floats, 132 in all.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleScratch.size() * sizeof(float)), particleScratch.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(sprites.size() * 6));
    ++stats.drawCalls;
}

// ---- before the first frame ---------------------------------------------------------------------

void Renderer::Impl::prepare(lv::World& world, bool programs) {
    // Uploads the meshes and textures that the visible renderers use and, on request, builds their
    // programs, so that the first frame does not stop for them. Other code may have used GL since
    // the last call, so the cached state is dropped first.
    gs.forget();
    lv::Camera* cam = lv::Camera::main(world);
    // The number and kind of lights are part of a program's key, so they are gathered just as
    // drawScene() does. Without a camera the distances are taken from the origin.
    const LightSet lights = gatherLights(world, cam ? cam->gameObject().position() : lv::Vec3{});
    std::vector<SurfaceVariant> wanted;
    for (lv::MeshRenderer* r : world.objectsOfType<lv::MeshRenderer>()) {
        if (!r->enabled || !r->visible || !r->mesh || r->sharedMaterials.empty() || r->mesh->positions.empty())
            continue;
        if (isBackdrop(r->sharedMaterials[0].get())) continue;
        meshFor(*r);
        // Goes through all the materials, even those with no submesh to use them; at worst a
        // program or texture is ready that is not drawn.
        for (const auto& material : r->sharedMaterials) {
            if (!material) continue;
            // textureFor() does the upload, so textures are ready even when no program is to be
            // built.
            wanted.push_back(surfaceVariantOf(surfaceMode(material->shader), textureFor(material->texture),
                                              lights.count, lights.directionalOnly));
        }
    }
    if (programs) buildSurfaces(wanted);
    gs.useProgram(0);
    gs.bindVertexArray(0);
}

void Renderer::prepare(lv::World& world, Prepare what) {
    if (impl_->ready) impl_->prepare(world, what == Prepare::Everything);
}

// ---- warming up ------------------------------------------------------------------------------------

void Renderer::warmUp(int w, int h) {
    // Draws once with each program the first frame is expected to use, in the same state, because
    // drivers often finish a program's code at its first draw. It goes through raw GL calls for
    // the most part, so the state cache is dropped at the end.
    Impl& d = *impl_;
    if (!d.ready || w <= 0 || h <= 0) return;
    GLint target = targetFramebuffer;
    if (target < 0) glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    int sw = w, sh = h;
    const bool apart = d.bindSceneTarget(*this, w, h, &target, &sw, &sh);
    // A separate target of the full size is copied with a blit, so the stretching program needs no
    // warming then.
    const bool scaled = apart && (sw != w || sh != h);
    glEnable(GL_SCISSOR_TEST);
    // One pixel is enough to make the driver ready the program, and draw() clears it before the
    // first frame.
    glScissor(0, 0, 1, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glFrontFace(GL_CW); // as the 3D passes leave it
    // The backdrop, as drawBackdrops draws an opaque gradient, into the scene's target.
    glViewport(0, 0, sw, sh);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(d.backdrop.program);
    glBindVertexArray(d.emptyVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The surfaces the first frame is expected to draw, each in its state, over three vertices at
    // the origin laid out as the meshes' are.
    if (!d.warmSurfaces.empty()) {
        GLuint vao = 0, vertices = 0, indices = 0;
        makeVertexArray(d.gs, vao, vertices, indices);
        const Vertex corner[3] = {};
        const uint32_t triangle[3] = {0, 1, 2};
        // The buffers are still bound from makeVertexArray(). All three corners lie at one point,
        // so the triangle covers no pixel.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof corner), corner, GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof triangle), triangle, GL_STATIC_DRAW);
        // Set as drawScene sets them (the calls above went past the state cache).
        d.gs.forget();
        d.gs.bindTexture(0, d.whiteTexture);
        d.gs.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (const Impl::WarmSurface& s : d.warmSurfaces) {
            const auto it = d.surfaces.find(s.key);
            // An expected program that failed to build has no entry here.
            if (it == d.surfaces.end()) continue;
            d.gs.useProgram(it->second.program);
            d.gs.enable(GL_BLEND, s.blended);
            d.gs.depthMask(!s.blended);
            setCull(d.gs, s.cull);
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vertices);
        glDeleteBuffers(1, &indices);
        // Set back for the raw calls that follow, which do not know what the loop left on.
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, w, h);
    if (scaled) {
        // The scene stretched over the framebuffer, as stretchScene draws it.
        glDisable(GL_DEPTH_TEST);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, d.sceneColor);
        glUseProgram(d.stretch.program);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    // The interface's shapes, text and icons (one program), as drawInterfaceBatches draws them,
    // over three vertices at the origin. Pictures, which few screens show, build theirs at their
    // first draw: warmed up here it would hold up the scene's programs behind it.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, d.fontTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(d.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.uiBuffer);
    const UiVertex corner[3] = {};
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof corner), corner, GL_STREAM_DRAW);
    // The three vertices have overwritten the interface's buffer. Emptying the record of what it
    // holds makes the next frame upload its own again.
    d.uiUploaded.clear();
    glUseProgram(d.ui[0].program); // see uiProgramOf
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    // The state cache no longer knows what is set: the first frame sets all it needs.
    d.gs.forget();
    // Sent now: the driver works on them while the caller goes on.
    glFlush();
}

// ---- the scene's own target ---------------------------------------------------------------------

bool Renderer::Impl::bindSceneTarget(const Renderer& owner, int w, int h, GLint* target, int* sw, int* sh) {
    // A scale of zero or less counts as full size, like one from 0.999 up; 0.5 draws the scene at
    // half the width and height.
    const bool scaled = owner.sceneScale > 0.f && owner.sceneScale < 0.999f;
    if (!scaled && owner.framebufferHasDepth) return false;
    // A negative value means whatever framebuffer is bound now. It has to be read before
    // sceneTarget() binds its own.
    if (*target < 0) glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, target);
    return sceneTarget(w, h, scaled ? owner.sceneScale : 1.f, GLuint(*target), sw, sh);
}

// Binds the scene's own target, made or resized to w × h times `scale`, and reports its size. When
// the driver refuses it, the given framebuffer is bound instead and the result is false.
bool Renderer::Impl::sceneTarget(int w, int h, float scale, GLuint framebuffer, int* sw, int* sh) {
    // Rounded to the nearest pixel and at least 1: a width of 1281 at 0.5 is 640.5 and becomes
    // 641.
    const int tw = std::max(1, int(std::lround(float(w) * scale)));
    const int th = std::max(1, int(std::lround(float(h) * scale)));
    // An incomplete target keeps its size on record too, so it is not tried again, nor the message
    // repeated, until the size changes.
    if (!sceneFbo || sceneTargetW != tw || sceneTargetH != th) {
        if (!sceneFbo) {
            glGenFramebuffers(1, &sceneFbo);
            glGenTextures(1, &sceneColor);
            glGenRenderbuffers(1, &sceneDepth);
        }
        gs.bindTexture(0, sceneColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, tw, th);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        sceneTargetW = tw, sceneTargetH = th;
        sceneTargetComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!sceneTargetComplete) std::fprintf(stderr, "lorvane: the scene's target is incomplete; drawn at full size\n");
    }
    // An incomplete target (a driver's limit) leaves the scene in the framebuffer, at full size.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTargetComplete ? sceneFbo : framebuffer);
    // `sw` and `sh` stay as they came, at the caller's full size.
    if (!sceneTargetComplete) return false;
    *sw = tw, *sh = th;
    return true;
}

// Copies the finished scene over `framebuffer`, which the caller has already bound, along with the
// full viewport.
void Renderer::Impl::stretchScene(int w, int h, GLuint framebuffer) {
    if (sceneTargetW == w && sceneTargetH == h) {
        // Pixel for pixel, exactly, whatever precision a shader's texture coordinates have.
        gs.enable(GL_SCISSOR_TEST, false);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The blit needed the scene's target as the read framebuffer. Putting this one back lets a
        // later readPixels() see the finished frame.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        ++stats.drawCalls;
        return;
    }
    gs.enable(GL_DEPTH_TEST, false);
    gs.enable(GL_BLEND, false);
    gs.enable(GL_CULL_FACE, false);
    gs.depthMask(false);
    gs.bindTexture(0, sceneColor);
    gs.useProgram(stretch.program);
    // The size of one pixel of the destination, not of the smaller scene texture.
    if (const float t[2] = {1.f / float(w), 1.f / float(h)}; changed(stretch.texelValue, t, 2))
        glUniform2f(stretch.texel, t[0], t[1]);
    gs.bindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

// ---- edge smoothing -----------------------------------------------------------------------------

void Renderer::Impl::smoothEdges(int w, int h) {
    // The pass reads up to 5 pixels away from the one it writes.
    const int drawn[4] = {std::max(0, sceneRect[0] - 2), std::max(0, sceneRect[1] - 2),
                          std::min(w, sceneRect[2] + 2), std::min(h, sceneRect[3] + 2)};
    // No mesh was drawn in this frame, so there are no edges to smooth.
    if (drawn[2] <= drawn[0] || drawn[3] <= drawn[1]) return;
    // The copy is wider than the area written, so the pass finds real pixels at its border. Meshes
    // from 100 to 200 across are smoothed from 98 to 202, out of a copy from 93 to 207.
    const int copied[4] = {std::max(0, drawn[0] - 5), std::max(0, drawn[1] - 5), std::min(w, drawn[2] + 5),
                           std::min(h, drawn[3] + 5)};
    // The texture has the size of the whole scene although just a part is copied. Pixels then keep
    // their positions, and the shader needs no offset.
    if (!sceneCopy || sceneCopyW != w || sceneCopyH != h) {
        if (!sceneCopy) glGenTextures(1, &sceneCopy);
        gs.bindTexture(0, sceneCopy);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        sceneCopyW = w, sceneCopyH = h;
    } else {
        gs.bindTexture(0, sceneCopy);
    }
    // A shader must not sample the image it is writing, so the scene is copied out of the bound
    // framebuffer first.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, copied[0], copied[1], copied[0], copied[1], copied[2] - copied[0],
                        copied[3] - copied[1]);
    gs.enable(GL_DEPTH_TEST, false);
    gs.enable(GL_BLEND, false);
    gs.enable(GL_CULL_FACE, false);
    gs.depthMask(false);
    gs.enable(GL_SCISSOR_TEST, true);
    // The triangle spans the framebuffer; the scissor keeps the work, and the changed pixels,
    // inside the area found above.
    glScissor(drawn[0], drawn[1], drawn[2] - drawn[0], drawn[3] - drawn[1]);
    gs.useProgram(smooth.program);
    glUniform2f(smooth.texel, 1.f / float(w), 1.f / float(h));
    gs.bindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    // Switched off again, because clears, blits and the interface would otherwise be cut to this
    // rectangle.
    gs.enable(GL_SCISSOR_TEST, false);
}

// ---- reading pixels -----------------------------------------------------------------------------

bool Renderer::readPixels(int w, int h, std::vector<uint8_t>& out) {
    // Reads the framebuffer that is bound, into RGBA rows from the top down. When it fails, `out`
    // is left as it was.
    if (!impl_->ready || w <= 0 || h <= 0) return false;
    std::vector<uint8_t> bottomUp(size_t(w) * size_t(h) * 4);
    // Drains errors of earlier calls, which would otherwise be taken for a failed read.
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (glGetError() != GL_NO_ERROR) return false;
    out.resize(bottomUp.size());
    const size_t row = size_t(w) * 4;
    // GL starts at the bottom row: with h = 3, output row 0 comes from row 2 and row 2 from row 0.
    for (int y = 0; y < h; ++y) std::memcpy(&out[size_t(y) * row], &bottomUp[size_t(h - 1 - y) * row], row);
    return true;
}

} // namespace render
