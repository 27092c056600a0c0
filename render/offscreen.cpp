/*
 * Brings up an OpenGL ES 3 context on a surfaceless EGL display and keeps two framebuffers in it:
 * one to draw into, with colour and depth-stencil and possibly multisampled, and a single-sample
 * one to read from. create() has to make the context before resize() or capture() can succeed.
 * Drawing goes between bind() and capture(), which resolves the first framebuffer into the second,
 * reads it and turns the rows over. GL calls act on the current context, so resize(), bind(),
 * capture() and destroy() make their own current first.
 */
#include "render/offscreen.hpp"

#include "render/gl.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstring>

namespace render {

namespace {

// Only a display that initialised is kept in the static; after a failure the next call tries again
// from the start.
EGLDisplay surfacelessDisplay(std::string* error) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    if (display != EGL_NO_DISPLAY) return display;
    // Asked without a display, EGL lists its client extensions, which are known before any display
    // exists; the answer is null where EGL cannot do that.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        if (error) *error = "EGL lacks the surfaceless platform (EGL_MESA_platform_surfaceless)";
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        if (error) *error = "EGL lacks eglGetPlatformDisplayEXT";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // EGL_NO_DISPLAY is tested first, so eglInitialize is not called on a missing display.
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
        if (error) *error = "cannot initialise the surfaceless EGL display";
        return EGL_NO_DISPLAY;
    }
    display = d;
    return display;
}

} // namespace

Offscreen::~Offscreen() {
    destroy();
}

// Starts from destroy(), so a second call does not leak the first context. Until the members are
// set below, a failure leaves the object without a context; if makeTargets() fails, the context
// stays until destroy() or the next create().
bool Offscreen::create(int width, int height, std::string* error, int samples) {
    destroy();
    EGLDisplay d = surfacelessDisplay(error);
    if (d == EGL_NO_DISPLAY) return false;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        if (error) *error = "EGL cannot bind the OpenGL ES API";
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES3_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(d, configAttribs, &config, 1, &count) || count < 1) {
        if (error) *error = "EGL offers no OpenGL ES 3 configuration";
        return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext ctx = eglCreateContext(d, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        if (error) *error = "EGL cannot create an OpenGL ES 3 context";
        return false;
    }
    if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        // The context is not in the members yet, so destroy() would not find it.
        eglDestroyContext(d, ctx);
        if (error) *error = "EGL cannot make a context current without a surface";
        return false;
    }
    display_ = d;
    context_ = ctx;
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The limit can be queried only now that a context is current. With a maximum of 8, a request
    // for 4 stays 4, 16 becomes 8 and 0 becomes 1.
    samples_ = std::clamp(samples, 1, std::max(1, int(maxSamples)));
    width_ = width;
    height_ = height;
    return makeTargets(error);
}

bool Offscreen::resize(int width, int height, std::string* error) {
    if (!context_) {
        if (error) *error = "no offscreen context";
        return false;
    }
    if (width == width_ && height == height_) return true;
    makeCurrent();
    // makeTargets() generates new names over the old ones, so these must be deleted first.
    dropTargets();
    width_ = width;
    height_ = height;
    return makeTargets(error);
}

bool Offscreen::makeTargets(std::string* error) {
    if (width_ <= 0 || height_ <= 0) {
        if (error) *error = "offscreen size must be positive";
        return false;
    }
    // glReadPixels cannot read a multisampled framebuffer, hence this second, single-sample one.
    glGenFramebuffers(1, &resolveFbo_);
    glGenRenderbuffers(1, &resolveRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb_);

    glGenFramebuffers(1, &drawFbo_);
    glGenRenderbuffers(1, &colorRb_);
    glGenRenderbuffers(1, &depthRb_);
    // One sample asks for a plain (not multisampled) buffer: GL ES may multisample a count of 1.
    const int samples = samples_ > 1 ? samples_ : 0;
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "the offscreen framebuffer is incomplete";
        return false;
    }
    return true;
}

// Needs the context current. Each name is zeroed once deleted, so a repeated call finds nothing to
// delete.
void Offscreen::dropTargets() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (GLuint* f : {&drawFbo_, &resolveFbo_})
        if (*f) glDeleteFramebuffers(1, f), *f = 0;
    for (GLuint* r : {&colorRb_, &depthRb_, &resolveRb_})
        if (*r) glDeleteRenderbuffers(1, r), *r = 0;
}

void Offscreen::makeCurrent() {
    if (context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

void Offscreen::bind() {
    makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
}

bool Offscreen::capture(std::vector<uint8_t>& rgba) {
    if (!context_) return false;
    makeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    // Resolving samples needs the same rectangle on both sides, so the flip is left to the copy
    // loop below.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    // Errors left by earlier calls are drained, so that the check after the read reports the read.
    while (glGetError() != GL_NO_ERROR) {
    }
    std::vector<uint8_t> bottomUp(size_t(width_) * size_t(height_) * 4);
    // With an alignment of 8 left by other code, a row of 3 pixels (12 bytes) would be padded to
    // 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // Bound before the error check, so drawing can go on in the same target whether or not the
    // read worked.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    if (glGetError() != GL_NO_ERROR) return false;
    const size_t row = size_t(width_) * 4;
    rgba.resize(bottomUp.size());
    // GL gives the bottom row first: with a height of 3, output row 0 comes from row 2.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&rgba[size_t(y) * row], &bottomUp[size_t(height_ - 1 - y) * row], row);
    return true;
}

// The targets go while their context is current; the context is then released, since EGL puts off
// destroying one that is still current. The shared display is left alone.
void Offscreen::destroy() {
    if (!context_) return;
    makeCurrent();
    dropTargets();
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    context_ = nullptr;
    display_ = nullptr;
    width_ = height_ = 0;
}

std::string Offscreen::glRenderer() const {
    if (!context_) return {};
    const GLubyte* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "";
}

// `target` must have been created already. capture() gives no reason for a failure, so one is
// supplied here; writePng() fills in its own.
bool renderToPng(Renderer& renderer, lv::World& world, Offscreen& target, const std::string& path,
                 std::string* error) {
    target.bind();
    renderer.draw(world, target.width(), target.height());
    std::vector<uint8_t> pixels;
    if (!target.capture(pixels)) {
        if (error) *error = "cannot read the offscreen image";
        return false;
    }
    return writePng(path, target.width(), target.height(), pixels, error);
}

} // namespace render
