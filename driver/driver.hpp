// The automation driver: carries out the command language of the automation interface (one JSON
// object in, one JSON reply out) against a World.
//
// Ownership: Driver::create() builds and owns a World configured from Options with the scene made
// by a scene builder (the real one by default) and runs the creation step of every component; the
// headless lorvane-cli and the tests use it. A shell that owns its World and frame loop (desktop,
// page) wraps it instead with Driver(world, config): then `step` is refused unless the shell runs
// in manual stepping, and the shell sets the screenshot hook.
//
// Time advances only with `step` (and the frames that `press` and `drag` run). Each frame is
// the HTTP client's poll (answers that arrived since the last frame become visible to the
// components' steps), World::beginFrame, the draw hook (a renderer, when present), then
// World::endFrame.
//
// Errors: a command that cannot be carried out gets {"ok": false, "error": sentence} and changes
// nothing; every field is checked before anything is done. Faults inside the app's own code are
// not caught here.
//
// Bounds: a line longer than kMaxLineBytes or a JSON value nested deeper than kMaxNesting is
// refused before anything is built from it; numbers must be finite and, where a float or an int
// receives them, within its range; pointer positions lie within kMaxPointerDistance pixels of
// the screen; a frame lasts between kMinFrameSeconds and kMaxFrameSeconds.
#pragma once

#include "driver/bindings.hpp"
#include "engine/services.hpp"
#include "engine/world.hpp"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace lv::driver {

inline constexpr size_t kMaxLineBytes = 1 << 20;
inline constexpr int kMaxNesting = 64;
inline constexpr double kMaxPointerDistance = 1e6;
inline constexpr double kMinFrameSeconds = 1e-6;
inline constexpr double kMaxFrameSeconds = 3600;
// Pointer events waiting for the next frame, and pointers down at once.
inline constexpr size_t kMaxQueuedPointerEvents = 10000;
inline constexpr size_t kMaxPointersDown = 20;

// Reads one line (without its line feed) of at most kMaxLineBytes; the rest of a longer line is
// read and dropped, and `tooLong` says so. False at the end of the input.
bool readBoundedLine(std::istream& in, std::string& line, bool& tooLong);

// How a headless World is set up (lorvane-cli's flags).
struct Options {
    int screenWidth = 1920;
    int screenHeight = 1080;
    float pixelRatio = 1; // screen pixels per CSS pixel
    uint32_t seed = 1;
    PlatformKind platform = PlatformKind::Other; // "desktop"
    bool offline = false;
    // Empty: an in-memory key-value store. Otherwise the file that holds the store.
    std::string kvFile;
    // The local date and time the app sees at frame time 0.
    LocalDateTime localTime{2026, 1, 1, 12, 0, 0};
};

// A local clock that starts at a given date and time and advances with the World's frame time,
// so that every run sees the same dates frame by frame.
class FrameLocalClock : public LocalClock {
  public:
    FrameLocalClock(const Clock& clock, LocalDateTime start) : clock_(clock) { set(start); }
    // From now on, the current frame time reads as `t`.
    void set(LocalDateTime t) {
        start_ = t;
        startTime_ = clock_.time;
    }
    LocalDateTime now() const override { return start_.plusSeconds(clock_.time - startTime_); }

  private:
    const Clock& clock_;
    LocalDateTime start_;
    double startTime_ = 0;
};

// Applies the options to a World's clock, random source and services. Throws CommandError when
// the key-value file cannot be read.
void configureWorld(World& world, const Options& options);

using SceneBuilder = std::function<void(World&)>;

// The standard bindings: the engine's component kinds, the interface toolkit's and the app's.
void registerStandardBindings(Bindings& bindings);
void registerEngineBindings(Bindings& bindings);
void registerInterfaceBindings(Bindings& bindings);

struct DriverConfig {
    // False where the shell runs the frame loop by itself: `step` is then refused.
    bool manualStepping = true;
    // False where a window or a canvas decides the screen size: `screen` is then refused.
    bool ownsScreen = true;
    // The frame duration of `step`, `press` and `drag` when the command gives none.
    float defaultDt = 1.f / 30.f;
};

class Driver {
  public:
    using Config = DriverConfig;

    // Builds a World from `options` with the simulator's scene (scene::buildScene) and runs the
    // creation step of every component. Throws CommandError when the options cannot be applied.
    static std::unique_ptr<Driver> create(const Options& options, Config config = {});
    // The same with another scene (tests build small ones).
    static std::unique_ptr<Driver> create(const Options& options, const SceneBuilder& builder,
                                          Config config = {});
    // Wraps a World that someone else owns; it must outlive the driver.
    explicit Driver(World& world, Config config = {});
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // One command. Never throws for bad input: the reply says what was wrong.
    json handle(const json& command);
    // One line of text holding one JSON object; malformed JSON gets an error reply.
    json handleLine(const std::string& line);
    // handleLine, as one line of text (no newline).
    std::string handleLineToText(const std::string& line);

    // True once `quit` was handled.
    bool quitRequested() const { return quit_; }

    // Writes what is drawn to a PNG file; returns an empty string on success, otherwise the
    // sentence that says what went wrong. Set by a shell or renderer that can draw.
    std::function<std::string(const std::string& file)> screenshotHook;
    // Called between the two halves of every frame the driver runs (a renderer draws here).
    std::function<void(World&)> drawHook;

    // Runs one frame as `step` does (for tests and shells).
    void runFrame(float dt);

    World& world() { return world_; }
    Bindings& bindings() { return bindings_; }
    const Config& config() const { return config_; }

  private:
    Driver(std::unique_ptr<World> owned, Config config);
    json dispatch(const json& cmd);
    void offerScreenshots();
    Context context() { return {bindings_, world_}; }

    json opStep(const json& cmd);
    json opPointer(const json& cmd);
    json opWheel(const json& cmd);
    json opPress(const json& cmd);
    json opDrag(const json& cmd);
    json opKey(const json& cmd);
    json opSemantics(const json& cmd);
    json opSet(const json& cmd);
    json opCall(const json& cmd);
    json opTree(const json& cmd);
    json opFind(const json& cmd);
    json opGet(const json& cmd);
    json opState(const json& cmd);
    json opLog(const json& cmd);
    json opHttp(const json& cmd);
    json opHttpReply(const json& cmd);
    json opKv(const json& cmd);
    json opKvSet(const json& cmd);
    json opClock(const json& cmd);
    json opOpened(const json& cmd);
    json opNetwork(const json& cmd);
    json opScreen(const json& cmd);
    json opMotion(const json& cmd);
    json opScreenshot(const json& cmd);

    GameObject& objectAt(const json& cmd, const char* field, std::string* path = nullptr);
    Vec2 pointerPoint(const json& j, const std::string& what);
    void checkNearScreen(Vec2 p, const std::string& what);
    Vec2 screenPointOf(const GameObject& o, const std::string& path);
    float frameDt(const json& cmd);
    Component& resolveTarget(const std::string& target);

    std::unique_ptr<World> owned_;
    World& world_;
    Config config_;
    Bindings bindings_;
    bool quit_ = false;
};

} // namespace lv::driver
