// Headless drawing (native only): an EGL context on Mesa's surfaceless platform (no display, no
// window; llvmpipe when there is no GPU) and a framebuffer of a given size to draw into and read
// back. The screenshot path of lorvane-cli and the render tests use it.
//
// create() makes the context current on the calling thread and binds the framebuffer; bind()
// binds it again after other framebuffers were used. capture() resolves the multisampled image
// and reads it, rows from the top down. Errors come back as false with a reason.
// The EGL display is shared by the whole process and stays initialised until exit, so several
// Offscreen objects may live side by side.
#pragma once

#include "render/renderer.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace render {

class Offscreen {
  public:
    Offscreen() = default;
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    // `samples` > 1 draws multisampled (clamped to what the driver offers).
    bool create(int width, int height, std::string* error, int samples = 4);
    bool resize(int width, int height, std::string* error);
    void makeCurrent();
    void bind();
    bool capture(std::vector<uint8_t>& rgbaTopDown);
    void destroy();

    int width() const { return width_; }
    int height() const { return height_; }
    // The GL renderer string of the context (for example "llvmpipe (LLVM 15.0.6, 256 bits)").
    std::string glRenderer() const;

  private:
    bool makeTargets(std::string* error);
    void dropTargets();
    void* display_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0, samples_ = 1;
    unsigned drawFbo_ = 0, colorRb_ = 0, depthRb_ = 0, resolveFbo_ = 0, resolveRb_ = 0;
};

// Draws one frame of `world` into `target` and writes it as PNG.
bool renderToPng(Renderer& renderer, lv::World& world, Offscreen& target, const std::string& path,
                 std::string* error);

} // namespace render
