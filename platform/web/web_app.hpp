// The page's application: the World with the real scene, the renderer on the canvas' WebGL2
// context, the automation driver behind window.lorvane.send, and the browser's events.
//
// Frame loop: the browser's animation frames (no Asyncify), thinned out by a FramePacer to 30
// frames per second with the real frame duration. Each frame first matches the canvas to its
// CSS size times the device pixel ratio (world.clock.screenWidth/Height are the canvas pixels),
// then runs one driver frame: HTTP poll, World::beginFrame, draw, World::endFrame.
// With "?manual" in the address there is no loop: the automation's `step` runs the frames.
//
// Input: touch callbacks on the canvas (multi-touch, positions relative to the canvas), mouse
// for desktop browsers as the engine's mouse pointer (down on the canvas, then moves and the
// release anywhere in the window; between presses it hovers), the wheel as "Mouse ScrollWheel". Events are queued on world.input as they arrive
// and delivered at the start of the next frame. A focused text field gets a real HTML field over
// it (TextOverlay) so that the phone's keyboard appears. An invisible DOM mirror of the interface
// (SemanticsMirror) serves screen readers and the browser's keyboard focus.
//
// Page life: nothing runs while the page is hidden; a lost WebGL context drops the renderer's GPU
// objects and the simulation runs on undrawn until the context is restored and the renderer is
// set up again; when that fails the page shows a notice with a reload button.
//
// Reports to the page: "first frame drawn" (the loading screen goes away), notices, and per-frame
// CPU time (stats()).
#pragma once

#include "driver/driver.hpp"
#include "engine/world.hpp"
#include "platform/web/frame_pacer.hpp"
#include "platform/web/input_mapping.hpp"
#include "platform/web/semantics_mirror.hpp"
#include "platform/web/text_overlay.hpp"
#include "render/renderer.hpp"

#include <emscripten/html5.h>

#include <map>
#include <memory>
#include <string>

namespace lv::web {

struct FrameStats {
    long frames = 0;      // frames run since the last reset
    double totalMs = 0;   // CPU time of those frames
    double maxMs = 0;
    double lastMs = 0;
    double firstAtMs = 0; // when the first of them started
    double lastAtMs = 0;  // when the last of them started
};

class WebApp {
public:
    WebApp();
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Sets up the context, the services and the scene and starts the loop (or waits for `step` in
    // manual mode). False when the page cannot run (the page then shows why).
    bool start();

    // One automation command as JSON text; the reply as JSON text.
    std::string send(const std::string& command);
    // {"frames", "meanMs", "maxMs", "lastMs", "fps", "width", "height", "manual", "gpu"}.
    std::string stats() const;
    void resetStats() { stats_ = {}; }
    // The browser went online or offline.
    void setOnline(bool online) { world_.services.networkReachable = online; }
    // The browser's prefers-reduced-motion changed.
    void setReducedMotion(bool reduced) { world_.services.reducedMotion = reduced; }
    // From the HTML text field over the focused interface field.
    void textTyped(const std::string& text) { overlay_.typed(world_, text); }
    void textSubmitted() { overlay_.submitted(world_); }
    void textLeft() { overlay_.left(world_); }
    // From the mirror of the interface for assistive technology.
    void mirrorFocus(int index) { mirror_.focus(world_, index); }
    void mirrorActivate(int index) { mirror_.activate(world_, index); }
    void mirrorSet(int index, double value) { mirror_.setValue(world_, index, value); }
    void mirrorEscape() { mirror_.escape(world_); }
    bool mirrorShortcut(int code) { return mirror_.shortcut(world_, code); }
    // What happened to a touch on the canvas: the numbers the page's listener hands lv_touch.
    enum TouchKind { TouchStart = 0, TouchMove = 1, TouchEnd = 2, TouchCancel = 3 };
    // A touch on the canvas changed (a TouchKind) at the window's CSS pixels.
    void touch(int kind, int identifier, double clientX, double clientY);
    // A case link from the page's address (CaseLibrary::OpenLink).
    void openLink(const std::string& link);
    // The browser's animation frame at `nowMs` (its timestamp), when the frame loop found one due.
    void animationFrame(double nowMs);

private:
    void runFrame(float dt);
    void draw();
    void matchCanvasSize();
    void enableExtensions();
    bool setUpGpu(std::string* error);
    void releaseAllPointers();

    void queuePointer(PointerEvent::Phase phase, int id, Vec2 screen);
    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL onWheel(int type, const EmscriptenWheelEvent* e, void* self);
    static EM_BOOL onResize(int type, const EmscriptenUiEvent* e, void* self);
    static EM_BOOL onOrientation(int type, const EmscriptenOrientationChangeEvent* e, void* self);
    static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static EM_BOOL onBlur(int type, const EmscriptenFocusEvent* e, void* self);
    static EM_BOOL onContextLost(int type, const void* reserved, void* self);
    static EM_BOOL onContextRestored(int type, const void* reserved, void* self);

    World world_;
    render::Renderer renderer_;
    std::unique_ptr<driver::Driver> driver_;
    FramePacer pacer_;
    double frameDueMs_ = 0; // pacer_.dueMs(), read by the page's animation-frame loop
    TouchIds touches_;
    std::map<int, Vec2> lastAt_; // last position queued per pointer id
    TextOverlay overlay_;
    SemanticsMirror mirror_;
    FrameStats stats_;

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl_ = 0;
    bool manual_ = false;
    bool gpuReady_ = false;
    bool contextLost_ = false;
    bool hidden_ = false;
    bool sizeStale_ = true; // the window was resized since the canvas was last measured
    bool mouseDown_ = false;
    bool firstFrameReported_ = false;
    int width_ = 0, height_ = 0; // canvas pixels
    double scale_ = 1;           // canvas pixels per CSS pixel
    double originX_ = 0, originY_ = 0; // the canvas' upper left corner in the window's CSS pixels
    std::string reply_;
};

} // namespace lv::web
