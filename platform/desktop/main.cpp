// lorvane: the desktop shell. A GLFW window with an OpenGL ES 3 context draws the simulator's
// scene at up to 30 frames per second.
//
//   lorvane [--size WxH] [--automation] [--reduced-motion]
//
// Input: the mouse is the engine's mouse pointer, a finger while its left button is held
// (platform/desktop/input_mapping.hpp; framebuffer pixels, origin at the lower left), the
// wheel is the scroll axis, typed characters go to the focused text field. The keyboard operates
// the interface (engine/ui/keyboard.hpp): Tab moves the focus, Enter or Space activates, the
// arrows move a slider, Escape closes a panel or leaves a view; digits, letters and the arrows
// that no slider takes go to the app's shortcuts. The World's screen
// size follows the framebuffer. Services: HTTP through libcurl, the key-value store in the
// user's configuration folder, links opened with xdg-open, the system's local time.
// --automation reads one JSON command per line from standard input, answers each on one line of
// standard output (the driver's command language) and ends at the end of input or at "quit";
// the log goes to standard error.
#include "driver/driver.hpp"
#include "driver/file_store.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/keyboard.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/world.hpp"
#include "platform/desktop/config_store.hpp"
#include "platform/desktop/curl_http.hpp"
#include "platform/desktop/input_mapping.hpp"
#include "platform/desktop/line_reader.hpp"
#include "platform/desktop/url_opener.hpp"
#include "render/renderer.hpp"
#include "scene/scene.hpp"

#define GLFW_INCLUDE_NONE
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// ---- The window and its input -------------------------------------------------------------------

constexpr double kFrameSeconds = 1.0 / 30.0;

struct Shell {
    GLFWwindow* window = nullptr;
    lv::World world;
    render::Renderer renderer;
    std::unique_ptr<lv::driver::Driver> driver;
    lv::desktop::MouseMapping mouse;
    int fbWidth = 0, fbHeight = 0;

    lv::Vec2 cursorInFramebuffer() const {
        double x = 0, y = 0;
        glfwGetCursorPos(window, &x, &y);
        int ww = 1, wh = 1;
        glfwGetWindowSize(window, &ww, &wh);
        return lv::desktop::cursorToScreen(x, y, ww, wh, fbWidth, fbHeight);
    }
    lv::TextInput* focusedField() const {
        auto* es = world.findObjectOfType<lv::EventSystem>();
        return es ? es->focusedTextInput() : nullptr;
    }
    void drawFrame() { renderer.draw(world, fbWidth, fbHeight); }
    // Framebuffer pixels per window unit: 2 on a doubled display, 1 elsewhere.
    float pixelRatio() const {
        int ww = 0, wh = 0;
        glfwGetWindowSize(window, &ww, &wh);
        return ww > 0 && fbWidth > 0 ? float(fbWidth) / float(ww) : 1.f;
    }
};

Shell& shellOf(GLFWwindow* w) {
    return *static_cast<Shell*>(glfwGetWindowUserPointer(w));
}

std::string utf8(unsigned cp) {
    std::string s;
    if (cp < 0x80)
        s += char(cp);
    else if (cp < 0x800)
        s += {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    else if (cp < 0x10000)
        s += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    else
        s += {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
              char(0x80 | (cp & 0x3F))};
    return s;
}

void onMouseButton(GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    Shell& s = shellOf(w);
    if (auto e = s.mouse.button(action == GLFW_PRESS, s.cursorInFramebuffer())) s.world.input.queue(*e);
}

void onCursor(GLFWwindow* w, double, double) {
    Shell& s = shellOf(w);
    s.world.input.queue(s.mouse.moved(s.cursorInFramebuffer()));
}

void onScroll(GLFWwindow* w, double, double dy) {
    shellOf(w).world.input.queueScroll(float(dy) * 0.1f);
}

void onChar(GLFWwindow* w, unsigned cp) {
    if (auto* field = shellOf(w).focusedField()) field->insertText(utf8(cp));
}

void onKey(GLFWwindow* w, int key, int, int action, int mods) {
    if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
    Shell& s = shellOf(w);
    if (auto* field = s.focusedField(); field && key != GLFW_KEY_TAB) {
        if (key == GLFW_KEY_BACKSPACE)
            field->backspace();
        else if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER)
            field->submit();
        else if (key == GLFW_KEY_ESCAPE)
            field->deactivate();
        return;
    }
    lv::Key k;
    switch (key) {
    case GLFW_KEY_TAB: k = lv::Key::Tab; break;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: k = lv::Key::Enter; break;
    case GLFW_KEY_SPACE: k = lv::Key::Space; break;
    case GLFW_KEY_ESCAPE: k = lv::Key::Escape; break;
    case GLFW_KEY_LEFT: k = lv::Key::Left; break;
    case GLFW_KEY_RIGHT: k = lv::Key::Right; break;
    case GLFW_KEY_UP: k = lv::Key::Up; break;
    case GLFW_KEY_DOWN: k = lv::Key::Down; break;
    case GLFW_KEY_PAGE_UP: k = lv::Key::PageUp; break;
    case GLFW_KEY_PAGE_DOWN: k = lv::Key::PageDown; break;
    case GLFW_KEY_HOME: k = lv::Key::Home; break;
    case GLFW_KEY_END: k = lv::Key::End; break;
    default:
        // Digits and letters: the application's shortcuts (GLFW's key codes are their ASCII).
        if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)
            k = *lv::keyOfCharacter(char('0' + (key - GLFW_KEY_0)));
        else if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z)
            k = *lv::keyOfCharacter(char('a' + (key - GLFW_KEY_A)));
        else if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
            k = *lv::keyOfCharacter(char('0' + (key - GLFW_KEY_KP_0)));
        else
            return;
    }
    lv::handleKey(s.world, k, (mods & GLFW_MOD_SHIFT) != 0);
}

// ---- Services -----------------------------------------------------------------------------------

// The desktop has no share sheet: a shared link goes to the clipboard of the window system.
class ClipboardSharer : public lv::LinkSharer {
  public:
    explicit ClipboardSharer(GLFWwindow* window) : window_(window) {}
    void share(const std::string&, const std::string& url, std::function<void(Outcome)> done) override {
        glfwSetClipboardString(window_, url.c_str());
        if (done) done(Outcome::Copied);
    }

  private:
    GLFWwindow* window_;
};

void setUpServices(lv::World& world) {
    world.log.sink = [](const lv::LogLine& l) {
        std::fprintf(stderr, "%s%s\n", l.level == lv::LogLine::Level::Error ? "error: " : "", l.text.c_str());
    };
    world.services.http = std::make_unique<desktop::CurlHttp>();
    world.services.urls = std::make_unique<desktop::SystemUrlOpener>(world.log);
    world.services.localClock = std::make_unique<lv::SystemLocalClock>();
    world.services.platform = lv::PlatformKind::Other;
    world.services.networkReachable = true;
    // The system's languages: GNU's LANGUAGE list, else the locale.
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string all = list;
        for (size_t at = 0; at <= all.size();) {
            size_t colon = std::min(all.find(':', at), all.size());
            if (colon > at) world.services.preferredLanguages.push_back(all.substr(at, colon - at));
            at = colon + 1;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            world.services.preferredLanguages.push_back(v);
            break;
        }
    auto path = desktop::storeFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (!path) {
        return world.log.fault("Settings", "no configuration folder (HOME is not set); settings are kept for this run only");
    }
    std::string err;
    if (!desktop::makeFolders(path->substr(0, path->rfind('/')), &err)) {
        return world.log.fault("Settings", err + "; settings are kept for this run only");
    }
    auto store = desktop::openStore(*path, &err);
    if (!err.empty()) world.log.fault("Settings", err);
    if (store) world.services.store = std::move(store);
}

// ---- Screenshots and the command line -----------------------------------------------------------

std::string screenshot(Shell& s, const std::string& file) {
    s.drawFrame();
    std::vector<uint8_t> pixels;
    if (!s.renderer.readPixels(s.fbWidth, s.fbHeight, pixels)) return "cannot read the window's pixels";
    std::string err;
    if (!render::writePng(file, s.fbWidth, s.fbHeight, pixels, &err)) return err;
    return {};
}

int usage(const char* program, int status) {
    std::fprintf(status ? stderr : stdout,
                 "usage: %s [--size WxH] [--automation] [--reduced-motion]\n"
                 "  --size WxH     initial window size in screen coordinates (default 1180x820)\n"
                 "  --automation   read JSON commands from standard input, one per line\n"
                 "  --reduced-motion  shorter transitions, no breathing or flashing\n",
                 program);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    int width = 1180, height = 820;
    bool automation = false;
    bool reducedMotion = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--automation")
            automation = true;
        else if (a == "--reduced-motion")
            reducedMotion = true;
        else if (a == "--help" || a == "-h")
            return usage(argv[0], 0);
        else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
                std::fprintf(stderr, "lorvane: --size needs WxH with positive numbers (got %s)\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "lorvane: unknown argument %s\n", a.c_str());
            return usage(argv[0], 2);
        }
    }

    if (!glfwInit()) {
        std::fprintf(stderr, "lorvane: cannot initialise GLFW (is there a display?)\n");
        return 1;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_SAMPLES, 4);
    auto shell = std::make_unique<Shell>();
    shell->window = glfwCreateWindow(width, height, "Lorvane", nullptr, nullptr);
    if (!shell->window) {
        // Some systems offer OpenGL ES only through EGL.
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
        shell->window = glfwCreateWindow(width, height, "Lorvane", nullptr, nullptr);
    }
    if (!shell->window) {
        std::fprintf(stderr, "lorvane: cannot open a window with an OpenGL ES 3 context\n");
        glfwTerminate();
        return 1;
    }
    GLFWwindow* window = shell->window;
    glfwSetWindowUserPointer(window, shell.get());
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetCursorPosCallback(window, onCursor);
    glfwSetScrollCallback(window, onScroll);
    glfwSetCharCallback(window, onChar);
    glfwSetKeyCallback(window, onKey);

    std::string err;
    if (!shell->renderer.init(&err)) {
        std::fprintf(stderr, "lorvane: %s\n", err.c_str());
        glfwDestroyWindow(window);
        glfwTerminate();
        return 1;
    }

    lv::World& world = shell->world;
    glfwGetFramebufferSize(window, &shell->fbWidth, &shell->fbHeight);
    world.clock.screenWidth = shell->fbWidth;
    world.clock.screenHeight = shell->fbHeight;
    world.clock.pixelRatio = shell->pixelRatio();
    setUpServices(world);
    world.services.sharer = std::make_unique<ClipboardSharer>(window);
    world.services.reducedMotion = reducedMotion;
    scene::buildScene(world);
    world.awakePending();

    std::unique_ptr<desktop::LineReader> commands;
    if (automation) {
        shell->driver = std::make_unique<lv::driver::Driver>(world, lv::driver::DriverConfig{.manualStepping = false, .ownsScreen = false});
        shell->driver->drawHook = [s = shell.get()](lv::World&) { s->drawFrame(); };
        shell->driver->screenshotHook = [s = shell.get()](const std::string& file) {
            return screenshot(*s, file);
        };
        commands = std::make_unique<desktop::LineReader>(0, lv::driver::kMaxLineBytes);
    }

    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!glfwWindowShouldClose(window)) {
        const auto frameStart = clock::now();
        glfwPollEvents();
        glfwGetFramebufferSize(window, &shell->fbWidth, &shell->fbHeight);
        if (shell->fbWidth > 0 && shell->fbHeight > 0) {
            world.clock.screenWidth = shell->fbWidth;
            world.clock.screenHeight = shell->fbHeight;
            world.clock.pixelRatio = shell->pixelRatio();
        }
        if (commands) {
            for (const std::string& line : commands->poll()) {
                if (line.find_first_not_of(" \t") == std::string::npos) continue;
                std::string reply = shell->driver->handleLineToText(line);
                std::fprintf(stdout, "%s\n", reply.c_str());
                std::fflush(stdout);
                if (shell->driver->quitRequested()) break;
            }
            if (shell->driver->quitRequested() || commands->ended()) break;
        }
        if (shell->fbWidth <= 0 || shell->fbHeight <= 0) { // minimised
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            last = clock::now();
            continue;
        }
        const float dt = float(std::min(0.1, std::chrono::duration<double>(frameStart - last).count()));
        last = frameStart;
        world.services.http->poll();
        world.beginFrame(dt);
        shell->drawFrame();
        world.endFrame();
        glfwSwapBuffers(window);
        const auto due = frameStart + std::chrono::duration_cast<clock::duration>(
                                          std::chrono::duration<double>(kFrameSeconds));
        std::this_thread::sleep_until(due);
    }

    shell->driver.reset();
    shell->renderer.shutdown();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
