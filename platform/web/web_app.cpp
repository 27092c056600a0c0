#include "platform/web/web_app.hpp"

#include "platform/web/web_services.hpp"
#include "app/case_library.hpp"
#include "scene/scene.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/heap.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>

// ---- Hooks into the page ------------------------------------------------------------------------

// Each one tolerates a page (boot.js) that does not define it. Names that cross into the page
// are written as quoted properties, which minifiers leave alone.

EM_JS(int, lv_manual_mode, (), {
    try {
        return new URLSearchParams(window.location.search).has("manual") ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, lv_page_ready, (int manual), {
    const shell = window["lorvaneShell"];
    if (shell) shell["ready"](!!manual);
});

EM_JS(void, lv_page_first_frame, (), {
    const shell = window["lorvaneShell"];
    if (shell) shell["firstFrame"]();
});

EM_JS(void, lv_page_notice, (const char* text, int reload), {
    const message = UTF8ToString(text);
    const shell = window["lorvaneShell"];
    if (shell)
        shell["notice"](message, !!reload);
    else
        console.error(message);
});

EM_JS(void, lv_page_context_lost, (int lost), {
    const shell = window["lorvaneShell"];
    if (shell) shell["contextLost"](!!lost);
});

EM_JS(void, lv_page_log, (int error, const char* text), {
    const line = UTF8ToString(text);
    if (error)
        console.error(line);
    else
        console.info(line);
});

// A fragment that changes while the page is open (a shared link pasted into the address bar of
// this tab) is handed to lv_open_link.
EM_JS(void, lv_watch_fragment, (), {
    window.addEventListener("hashchange", function() {
        const text = window.location.hash;
        const bytes = lengthBytesUTF8(text) + 1;
        const ptr = _malloc(bytes);
        stringToUTF8(text, ptr, bytes);
        Module["_lv_open_link"](ptr);
        _free(ptr);
    });
});

// The frame loop on the browser's animation frames. Each callback compares its timestamp with
// the time the next frame is due, which the page keeps in its memory at `due` (FramePacer::dueMs),
// and calls lv_animation_frame only when it has come: at a 30 fps pace on a 60 Hz display every
// second callback costs no call into the module.
EM_JS(void, lv_run_frame_loop, (const double* due), {
    const at = due >> 3;
    const tick = function(now) {
        if (now >= HEAPF64[at]) Module["_lv_animation_frame"](now);
        requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
});

// The canvas' upper left corner in the window's CSS pixels.
EM_JS(void, lv_canvas_origin, (double* xy), {
    const canvas = document.getElementById("canvas");
    const rect = canvas ? canvas.getBoundingClientRect() : {left: 0, top: 0};
    HEAPF64[xy >> 3] = rect.left;
    HEAPF64[(xy >> 3) + 1] = rect.top;
});

// Touches on the canvas, each changed one handed to lv_touch (its WebApp::TouchKind: 0 start,
// 1 move, 2 end, 3 cancel) with its position in the window's CSS pixels. The listener reads no layout: the canvas' origin
// is measured on a resize (lv_canvas_origin), not in every event. Handled: no scrolling, zooming or
// emulated mouse events.
EM_JS(void, lv_listen_touches, (), {
    const canvas = document.getElementById("canvas");
    if (!canvas) return;
    const kinds = {"touchstart": 0, "touchmove": 1, "touchend": 2, "touchcancel": 3};
    const listener = function(e) {
        const kind = kinds[e.type];
        const changed = e.changedTouches;
        for (let i = 0; i < changed.length; ++i) {
            const t = changed[i];
            Module["_lv_touch"](kind, t.identifier, t.clientX, t.clientY);
        }
        e.preventDefault();
    };
    for (const type in kinds) canvas.addEventListener(type, listener, {capture: true, passive: false});
});

// The browser's prefers-reduced-motion, now and whenever it changes (lv_set_reduced_motion).
EM_JS(int, lv_watch_reduced_motion, (), {
    if (!window.matchMedia) return 0;
    const query = window.matchMedia("(prefers-reduced-motion: reduce)");
    const tell = function() { Module["_lv_set_reduced_motion"](query.matches ? 1 : 0); };
    if (query.addEventListener) query.addEventListener("change", tell);
    return query.matches ? 1 : 0;
});

// The browser's languages, best first, joined by commas (the caller frees the text).
EM_JS(char*, lv_browser_languages, (), {
    const list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
    const text = Array.prototype.join.call(list, ",");
    const bytes = lengthBytesUTF8(text) + 1;
    const ptr = _malloc(bytes);
    stringToUTF8(text, ptr, bytes);
    return ptr;
});

// The canvas' CSS size changes only with the window's (it fills the page): measured again on a
// resize, never in a frame (a layout read per frame costs the main thread for nothing).

// Hands a file written by the screenshot hook to the browser as a download.
EM_JS(void, lv_offer_download, (const uint8_t* data, size_t size, const char* name), {
    const bytes = HEAPU8.slice(data, data + size);
    const url = URL.createObjectURL(new Blob([bytes], {type: "image/png"}));
    const link = document.createElement("a");
    link.href = url;
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
});

// ---- Start-up and the GPU -----------------------------------------------------------------------

namespace lv::web {

namespace {
constexpr const char* kCanvas = "#canvas";
// Larger backing stores than this are scaled down (GPU limits, memory of phones).
constexpr int kMaxCanvasSide = 4096;
// The 3D scene is shaded at no more than this many device pixels per CSS pixel: a phone's third
// device pixel would more than double the scene's pixels for a difference hardly seen in a moving
// picture; the interface and its text keep the screen's full ratio.
constexpr double kMaxSceneDpr = 2.0;

std::string fileName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

WebApp::WebApp() = default;

void WebApp::openLink(const std::string& link) {
    if (link.empty() || link == "#") return;
    if (auto* cases = world_.findObjectOfType<app::CaseLibrary>(true)) cases->OpenLink(link);
}

WebApp::~WebApp() {
    if (gl_) emscripten_webgl_destroy_context(gl_);
}

bool WebApp::start() {
    manual_ = lv_manual_mode() != 0;

    world_.log.sink = [](const LogLine& line) {
        lv_page_log(line.level == LogLine::Level::Error ? 1 : 0, line.text.c_str());
    };
    world_.random.seed(uint32_t(std::time(nullptr)) ^ uint32_t(emscripten_get_now() * 1000.0));
    world_.clock.targetFrameRate = 30;
    world_.services.http = std::make_unique<WebHttp>();
    world_.services.store = makeStore(world_.log);
    world_.services.urls = std::make_unique<BrowserUrlOpener>(world_.log);
    world_.services.sharer = std::make_unique<BrowserSharer>();
    if (std::string address = pageAddress(); isHttpUrl(address)) world_.services.appAddress = address;
    world_.services.localClock = std::make_unique<SystemLocalClock>();
    world_.services.platform = detectPlatform();
    world_.services.networkReachable = browserOnline();
    world_.services.reducedMotion = lv_watch_reduced_motion() != 0;
    if (char* languages = lv_browser_languages()) {
        std::string all = languages;
        std::free(languages);
        for (size_t at = 0; at <= all.size();) {
            size_t comma = std::min(all.find(',', at), all.size());
            if (comma > at) world_.services.preferredLanguages.push_back(all.substr(at, comma - at));
            at = comma + 1;
        }
    }

    matchCanvasSize();
    std::string error;
    if (!setUpGpu(&error)) {
        lv_page_notice(error.c_str(), 1);
        return false;
    }

    // Many drivers, and the software rasterisers of browsers without a GPU, finish a program's
    // code for each state at its first draw: the fixed programs' draws, and those of the regular
    // view's surfaces, go out now and are built while the scene is.
    renderer_.warmUp(width_, height_);
    scene::buildScene(world_);
    world_.awakePending();
    // A shared case in the address opens with the app (a fragment changed later: lv_open_link).
    openLink(pageFragment());
    lv_watch_fragment();

    driver::Driver::Config config;
    config.manualStepping = manual_;
    config.ownsScreen = false; // the canvas' size is the screen
    config.defaultDt = float(pacer_.periodMs() / 1000.0);
    driver_ = std::make_unique<driver::Driver>(world_, config);
    driver_->drawHook = [this](World&) { draw(); };
    driver_->screenshotHook = [this](const std::string& file) -> std::string {
        if (!gpuReady_) return "Nothing is drawn while the WebGL context is lost";
        // A fresh drawing of the current frame: the canvas' own buffer is gone once presented.
        renderer_.draw(world_, width_, height_);
        std::vector<uint8_t> pixels;
        if (!renderer_.readPixels(width_, height_, pixels)) return "The canvas could not be read";
        std::string name = fileName(file);
        if (name.empty()) name = "lorvane.png";
        std::vector<uint8_t> png;
        std::string error;
        if (!render::encodePng(width_, height_, pixels, png, &error)) return error;
        lv_offer_download(png.data(), png.size(), name.c_str());
        return {};
    };

    auto* self = this;
    lv_listen_touches();
    emscripten_set_mousedown_callback(kCanvas, self, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, onMouse);
    emscripten_set_wheel_callback(kCanvas, self, EM_TRUE, onWheel);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, onResize);
    emscripten_set_orientationchange_callback(self, EM_FALSE, onOrientation);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, onVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, onBlur);
    emscripten_set_webglcontextlost_callback(kCanvas, self, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, self, EM_FALSE, onContextRestored);

    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = visibility.hidden;

    // The first frame finds its meshes and textures made. Its programs are built in it, side by
    // side, once the components' first step has set the lights they are made for (the light
    // groups other than the default one go dark then): programs made now would be for lights
    // that are never drawn with.
    if (gpuReady_) renderer_.prepare(world_, render::Renderer::Prepare::Uploads);
    lv_page_ready(manual_ ? 1 : 0);
    if (!manual_) lv_run_frame_loop(&frameDueMs_);
    return true;
}

void WebApp::enableExtensions() {
    // Programs compile on the browser's threads while the page goes on; their status is read
    // once all of them are under way (see render::gl::startProgram).
    emscripten_webgl_enable_extension(gl_, "KHR_parallel_shader_compile");
}

bool WebApp::setUpGpu(std::string* error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    // Where the scene is drawn apart (a dense screen shades it at fewer pixels) it has a depth
    // buffer of its own: the canvas needs none, which the browser would allocate at the full
    // size and clear after every frame. A canvas without one keeps the scene apart for good, at
    // the full size if the device pixel ratio falls later (the window moved to another screen).
    const bool canvasDepth = !(renderer_.sceneScale < 0.999f);
    attrs.depth = canvasDepth ? EM_TRUE : EM_FALSE;
    attrs.stencil = EM_FALSE; // nothing draws with a stencil: a plain depth buffer clears faster
    // No multisampling: on a software rasteriser (and many phones) it costs more than the whole
    // scene. Below two device pixels per CSS pixel the renderer smooths the scene's edges in a
    // pass of its own instead; a phone's full-resolution canvas needs neither.
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_TRUE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    // Only the one extension the renderer uses: each one enabled costs start-up time.
    attrs.enableExtensionsByDefault = EM_FALSE;
    attrs.failIfMajorPerformanceCaveat = EM_FALSE;
    gl_ = emscripten_webgl_create_context(kCanvas, &attrs);
    if (gl_ <= 0) {
        gl_ = 0;
        *error = "This browser cannot draw Lorvane: it offers no WebGL2. Try a current Chrome, Safari, Firefox or Edge.";
        return false;
    }
    emscripten_webgl_make_context_current(gl_);
    enableExtensions();
    renderer_.smoothEdges = emscripten_get_device_pixel_ratio() < 2.0;
    renderer_.targetFramebuffer = 0; // the canvas'
    renderer_.framebufferHasDepth = canvasDepth;
    renderer_.ownsContext = true; // the canvas' context draws nothing else
    // The regular view's programs are made with the fixed ones and drawn once by warmUp, while
    // the scene is built.
    renderer_.firstFrame = scene::firstFrameLook();
    std::string why;
    if (!renderer_.init(&why)) {
        *error = "Lorvane could not set up its drawing: " + why;
        return false;
    }
    gpuReady_ = true;
    return true;
}

// ---- The frame ----------------------------------------------------------------------------------

void WebApp::animationFrame(double nowMs) {
    if (hidden_) return;
    auto dt = pacer_.tick(nowMs);
    frameDueMs_ = pacer_.dueMs();
    if (!dt) return;
    if (sizeStale_) matchCanvasSize();
    runFrame(*dt);
    overlay_.sync(world_, scale_, height_);
    mirror_.sync(world_, scale_, height_);
}

void WebApp::runFrame(float dt) {
    double begin = emscripten_get_now();
    driver_->runFrame(dt);
    double end = emscripten_get_now();
    double ms = end - begin;
    if (stats_.frames == 0) stats_.firstAtMs = begin;
    stats_.lastAtMs = begin;
    ++stats_.frames;
    stats_.totalMs += ms;
    stats_.lastMs = ms;
    stats_.maxMs = std::max(stats_.maxMs, ms);
}

void WebApp::draw() {
    if (!gpuReady_ || contextLost_) return;
    // The first frame goes out without the edge-smoothing pass: a software rasteriser builds
    // its code for every new program and state at their first draw, and this pass' costs as
    // much as the whole scene's, before anything shows. The frames after it are smoothed.
    const bool smooth = renderer_.smoothEdges;
    if (!firstFrameReported_) renderer_.smoothEdges = false;
    renderer_.draw(world_, width_, height_);
    renderer_.smoothEdges = smooth;
    if (!firstFrameReported_) {
        firstFrameReported_ = true;
        lv_page_first_frame();
    }
}

void WebApp::matchCanvasSize() {
    sizeStale_ = false;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    double dpr = emscripten_get_device_pixel_ratio();
    if (!(dpr > 0)) dpr = 1;
    int w = std::max(1, int(std::lround(cssW * dpr)));
    int h = std::max(1, int(std::lround(cssH * dpr)));
    if (w > kMaxCanvasSide || h > kMaxCanvasSide) {
        double shrink = double(kMaxCanvasSide) / std::max(w, h);
        w = std::max(1, int(w * shrink));
        h = std::max(1, int(h * shrink));
    }
    if (w != width_ || h != height_) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        width_ = w;
        height_ = h;
    }
    double origin[2] = {0, 0};
    lv_canvas_origin(origin);
    originX_ = origin[0], originY_ = origin[1];
    scale_ = cssW > 0 ? w / cssW : dpr;
    renderer_.sceneScale = scale_ > kMaxSceneDpr ? float(kMaxSceneDpr / scale_) : 1.f;
    world_.clock.screenWidth = w;
    world_.clock.screenHeight = h;
    world_.clock.pixelRatio = float(scale_);
}

// ---- Commands and figures -----------------------------------------------------------------------

std::string WebApp::send(const std::string& command) {
    if (!driver_) return R"({"ok":false,"error":"Lorvane is not running"})";
    matchCanvasSize();
    reply_ = driver_->handleLineToText(command);
    // Frames stepped by the command may have moved the keyboard focus.
    overlay_.sync(world_, scale_, height_);
    mirror_.sync(world_, scale_, height_, true);
    return reply_;
}

std::string WebApp::stats() const {
    double span = stats_.lastAtMs - stats_.firstAtMs;
    double fps = stats_.frames > 1 && span > 0 ? (stats_.frames - 1) * 1000.0 / span : 0;
    double mean = stats_.frames ? stats_.totalMs / stats_.frames : 0;
    // The module's memory and the part of it the allocator has handed out.
    const size_t memoryBytes = emscripten_get_heap_size();
    const size_t heapUsedBytes = size_t(mallinfo().uordblks);
    char buf[384];
    std::snprintf(buf, sizeof buf,
                  R"({"frames":%ld,"meanMs":%.4f,"maxMs":%.4f,"lastMs":%.4f,"fps":%.3f,"width":%d,"height":%d,)"
                  R"("manual":%s,"gpu":%s,"memoryBytes":%zu,"heapUsedBytes":%zu})",
                  stats_.frames, mean, stats_.maxMs, stats_.lastMs, fps, width_, height_, manual_ ? "true" : "false",
                  gpuReady_ && !contextLost_ ? "true" : "false", memoryBytes, heapUsedBytes);
    return buf;
}

// ---- Input events -------------------------------------------------------------------------------

void WebApp::queuePointer(PointerEvent::Phase phase, int id, Vec2 screen) {
    PointerEvent e;
    e.phase = phase;
    e.id = id;
    e.position = screen;
    world_.input.queue(e);
    lastAt_[id] = screen;
}

void WebApp::releaseAllPointers() {
    // Each pointer lets go where it was last seen.
    for (int id : touches_.endAll()) queuePointer(PointerEvent::Phase::Up, id, lastAt_[id]);
    if (mouseDown_) queuePointer(PointerEvent::Phase::Up, kMousePointerId, lastAt_[kMousePointerId]);
    mouseDown_ = false;
}

void WebApp::touch(int kind, int identifier, double clientX, double clientY) {
    if (sizeStale_) matchCanvasSize();
    // Whole CSS pixels from the canvas' corner, as the browser's touch positions have always been taken.
    const double x = std::trunc(clientX - originX_), y = std::trunc(clientY - originY_);
    const Vec2 at = cssToScreen(x, y, scale_, height_);
    switch (kind) {
    case TouchStart: queuePointer(PointerEvent::Phase::Down, touches_.begin(identifier), at); break;
    case TouchMove:
        if (int id = touches_.find(identifier); id >= 0) queuePointer(PointerEvent::Phase::Move, id, at);
        break;
    default: // TouchEnd, TouchCancel
        if (int id = touches_.end(identifier); id >= 0) {
            queuePointer(PointerEvent::Phase::Up, id, at);
            // Inside the touch itself, where a phone lets a field raise its keyboard.
            if (kind == TouchEnd) overlay_.offer(world_, at, scale_, height_);
        }
        break;
    }
}

EM_BOOL WebApp::onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto& app = *static_cast<WebApp*>(self);
    Vec2 at;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        at = cssToScreen(double(e->targetX), double(e->targetY), app.scale_, app.height_);
    } else if (app.mouseDown_ || app.touches_.empty()) {
        // A held button moves or lets go; a free mouse hovers (the stars preview under it).
        if (app.sizeStale_) app.matchCanvasSize();
        at = cssToScreen(e->clientX - app.originX_, e->clientY - app.originY_, app.scale_, app.height_);
    }
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (e->button != 0 || !app.touches_.empty()) return EM_FALSE;
        app.mouseDown_ = true;
        app.queuePointer(PointerEvent::Phase::Down, kMousePointerId, at);
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        // The mouse is one pointer, kMousePointerId, as on the desktop: with its button held it acts
        // as a finger; between presses it hovers, which the interface sees (the stars preview under
        // it) and the gesture layer and the gaze do not.
        if (app.mouseDown_ || app.touches_.empty()) app.queuePointer(PointerEvent::Phase::Move, kMousePointerId, at);
        return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        if (e->button != 0 || !app.mouseDown_) return EM_FALSE;
        app.mouseDown_ = false;
        app.queuePointer(PointerEvent::Phase::Up, kMousePointerId, at);
        app.overlay_.offer(app.world_, at, app.scale_, app.height_);
        return EM_FALSE;
    default: return EM_FALSE;
    }
}

EM_BOOL WebApp::onWheel(int, const EmscriptenWheelEvent* e, void* self) {
    auto& app = *static_cast<WebApp*>(self);
    app.world_.input.queueScroll(wheelToScroll(e->deltaY, WheelMode(e->deltaMode)));
    return EM_TRUE;
}

// ---- Page events --------------------------------------------------------------------------------

EM_BOOL WebApp::onResize(int, const EmscriptenUiEvent*, void* self) {
    static_cast<WebApp*>(self)->sizeStale_ = true;
    return EM_FALSE;
}

EM_BOOL WebApp::onOrientation(int, const EmscriptenOrientationChangeEvent*, void* self) {
    static_cast<WebApp*>(self)->sizeStale_ = true;
    return EM_FALSE;
}

EM_BOOL WebApp::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto& app = *static_cast<WebApp*>(self);
    bool wasHidden = app.hidden_;
    app.hidden_ = e->hidden;
    if (app.hidden_ && !wasHidden) app.releaseAllPointers();
    // Time spent hidden is not simulated: the next frame is of one nominal period.
    if (!app.hidden_ && wasHidden) {
        app.pacer_.restart();
        app.frameDueMs_ = 0;
        app.sizeStale_ = true; // the window may have changed while hidden
    }
    return EM_FALSE;
}

EM_BOOL WebApp::onBlur(int, const EmscriptenFocusEvent*, void* self) {
    // A release outside the window never arrives.
    static_cast<WebApp*>(self)->releaseAllPointers();
    return EM_FALSE;
}

// ---- The WebGL context --------------------------------------------------------------------------

EM_BOOL WebApp::onContextLost(int, const void*, void* self) {
    auto& app = *static_cast<WebApp*>(self);
    app.contextLost_ = true;
    if (app.gpuReady_) app.renderer_.releaseGpu();
    app.gpuReady_ = false;
    app.world_.log.info("The WebGL context was lost; waiting for the browser to restore it");
    lv_page_context_lost(1);
    // Handled: the browser may then restore the context.
    return EM_TRUE;
}

EM_BOOL WebApp::onContextRestored(int, const void*, void* self) {
    auto& app = *static_cast<WebApp*>(self);
    app.contextLost_ = false;
    emscripten_webgl_make_context_current(app.gl_);
    // Extensions are objects of one context generation: enabled again on the new one.
    app.enableExtensions();
    std::string why;
    if (!app.renderer_.init(&why)) {
        // Each lost context is its own event, so each failure to come back is logged.
        app.world_.log.error("The renderer could not be set up again after the WebGL context came back: " + why);
        lv_page_notice("The graphics of this page were reset by the browser and could not be set up again.", 1);
        return EM_TRUE;
    }
    app.gpuReady_ = true;
    app.renderer_.prepare(app.world_);
    app.world_.log.info("The WebGL context is back");
    lv_page_context_lost(0);
    return EM_TRUE;
}

} // namespace lv::web
