// The GL ES 3 header for both targets (Mesa's libGLESv2 natively, WebGL2 on the web), and the
// small helpers shared by the renderer's parts.
#pragma once

#include <GLES3/gl3.h>

#include <cstring>
#include <string>

namespace render::gl {

// Compiles and links a program; on failure returns 0 and writes the log to *error.
GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string* error);

// The same in two halves, so that many programs build at once: startProgram hands both shaders
// and the link to the driver without waiting for any of them (with KHR_parallel_shader_compile
// the browser compiles them on threads of its own); finishProgram then waits for one, reads its
// status and returns the program, or 0 with the log in *error (and deletes it).
struct PendingProgram {
    const char* name = "";
    GLuint program = 0, vertex = 0, fragment = 0;
};
PendingProgram startProgram(const char* name, const char* vertexSource, const char* fragmentSource);
GLuint finishProgram(PendingProgram& pending, std::string* error);

// The part of the GL state the renderer's passes switch most, as they last set it: a pass states
// what it needs and only what differs reaches the driver (each call into WebGL costs the page's
// script time). The passes change this state only through here; forget() after anything else
// may have changed it (the start-up warm-up's own calls, a new or restored context, deleted
// objects whose names the driver may hand out again).
class State {
public:
    void forget() { *this = State{}; }

    void enable(GLenum cap, bool on) {
        const int i = capIndex(cap);
        if (i < 0) {
            on ? glEnable(cap) : glDisable(cap);
            return;
        }
        if (caps_[i] == int(on)) return;
        caps_[i] = int(on);
        on ? glEnable(cap) : glDisable(cap);
    }
    void depthMask(bool on) {
        if (depthMask_ == int(on)) return;
        depthMask_ = int(on);
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
    void depthFunc(GLenum f) {
        if (depthFunc_ == f) return;
        depthFunc_ = f;
        glDepthFunc(f);
    }
    void blendFunc(GLenum src, GLenum dst) {
        if (blendSrc_ == src && blendDst_ == dst) return;
        blendSrc_ = src, blendDst_ = dst;
        glBlendFunc(src, dst);
    }
    void cullFace(GLenum face) {
        if (cullFace_ == face) return;
        cullFace_ = face;
        glCullFace(face);
    }
    void frontFace(GLenum f) {
        if (frontFace_ == f) return;
        frontFace_ = f;
        glFrontFace(f);
    }
    void colorMaskAll() {
        if (colorMask_) return;
        colorMask_ = true;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    void clearColor(float r, float g, float b, float a) {
        const float c[4] = {r, g, b, a};
        if (clearHeld_ && std::memcmp(c, clear_, sizeof c) == 0) return;
        std::memcpy(clear_, c, sizeof c);
        clearHeld_ = true;
        glClearColor(r, g, b, a);
    }
    void clearDepth(float d) {
        if (clearDepthHeld_ && clearDepth_ == d) return;
        clearDepth_ = d, clearDepthHeld_ = true;
        glClearDepthf(d);
    }
    void viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
        if (viewport_[0] == x && viewport_[1] == y && viewport_[2] == w && viewport_[3] == h) return;
        viewport_[0] = x, viewport_[1] = y, viewport_[2] = w, viewport_[3] = h;
        glViewport(x, y, w, h);
    }
    void useProgram(GLuint p) {
        if (program_ == p) return;
        program_ = p;
        glUseProgram(p);
    }
    void bindVertexArray(GLuint vao) {
        if (vao_ == vao) return;
        vao_ = vao;
        glBindVertexArray(vao);
    }
    // Makes texture unit `unit` (0 to 3) the active one.
    void activeTexture(int unit) {
        if (active_ == unit) return;
        active_ = unit;
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    }
    // Binds a 2D texture to a unit, which is then the active one.
    void bindTexture(int unit, GLuint texture) {
        activeTexture(unit);
        if (textures_[unit] == texture) return;
        textures_[unit] = texture;
        glBindTexture(GL_TEXTURE_2D, texture);
    }

private:
    static int capIndex(GLenum cap) {
        switch (cap) {
        case GL_DEPTH_TEST: return 0;
        case GL_BLEND: return 1;
        case GL_CULL_FACE: return 2;
        case GL_SCISSOR_TEST: return 3;
        default: return -1;
        }
    }
    // -1, ~0u and 0 (for the enums) stand for unknown.
    int caps_[4] = {-1, -1, -1, -1};
    int depthMask_ = -1;
    GLenum depthFunc_ = 0, blendSrc_ = 0, blendDst_ = 0, cullFace_ = 0, frontFace_ = 0;
    bool colorMask_ = false;
    bool clearHeld_ = false, clearDepthHeld_ = false;
    float clear_[4] = {}, clearDepth_ = 0;
    GLint viewport_[4] = {-1, -1, -1, -1};
    GLuint program_ = ~0u, vao_ = ~0u;
    int active_ = -1;
    GLuint textures_[4] = {~0u, ~0u, ~0u, ~0u};
};

} // namespace render::gl
