// Sections: set-up (configureWorld, construction) | parsing and dispatch | frames and input |
// call | looking (tree, find, get, state, log) | the outside world.
#include "driver/driver.hpp"

#include "driver/app_bindings.hpp"

#include "driver/file_store.hpp"
#include "engine/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/keyboard.hpp"
#include "engine/ui/semantics.hpp"

#include <algorithm>
#include <cmath>
#include <istream>
#include <optional>

namespace lv::driver {

// ---- Set-up -------------------------------------------------------------------------------------

void configureWorld(World& world, const Options& o) {
    if (o.screenWidth <= 0 || o.screenHeight <= 0) throw CommandError("the screen size must be positive");
    std::unique_ptr<KeyValueStore> store;
    if (!o.kvFile.empty()) {
        auto fs = std::make_unique<FileStore>(o.kvFile);
        if (std::string err = fs->load(); !err.empty()) throw CommandError(err);
        store = std::move(fs);
    }
    world.clock.screenWidth = o.screenWidth;
    world.clock.screenHeight = o.screenHeight;
    world.clock.pixelRatio = o.pixelRatio > 0 ? o.pixelRatio : 1.f;
    world.random.seed(o.seed);
    world.services.platform = o.platform;
    world.services.networkReachable = !o.offline;
    if (store) world.services.store = std::move(store);
    world.services.localClock = std::make_unique<FrameLocalClock>(world.clock, o.localTime);
}

void registerStandardBindings(Bindings& bindings) {
    registerEngineBindings(bindings);
    registerInterfaceBindings(bindings);
    registerAppBindings(bindings);
    registerPresentationBindings(bindings);
    registerOverlayBindings(bindings);
    registerMotilityBindings(bindings);
    registerExaminationBindings(bindings);
    registerCaseBindings(bindings);
    registerQuizBindings(bindings);
}

std::unique_ptr<Driver> Driver::create(const Options& options, const SceneBuilder& builder, Config config) {
    if (!builder) throw std::invalid_argument("Driver::create needs a scene builder");
    auto world = std::make_unique<World>();
    configureWorld(*world, options);
    builder(*world);
    world->awakePending();
    return std::unique_ptr<Driver>(new Driver(std::move(world), config));
}

Driver::Driver(World& world, Config config) : world_(world), config_(config) {
    registerStandardBindings(bindings_);
    offerScreenshots();
}

Driver::Driver(std::unique_ptr<World> owned, Config config)
    : owned_(std::move(owned)), world_(*owned_), config_(config) {
    registerStandardBindings(bindings_);
    offerScreenshots();
}

Driver::~Driver() {
    world_.services.saveScreenshot = nullptr;
}

// The app saves pictures by the same path as the screenshot op, whatever the shell set it to.
void Driver::offerScreenshots() {
    world_.services.saveScreenshot = [this](const std::string& file) -> std::string {
        if (!screenshotHook) return "Nothing is drawn here, so no picture can be saved";
        return screenshotHook(file);
    };
}

// ---- Parsing and dispatch -----------------------------------------------------------------------

namespace {

json errorReply(const std::string& message) {
    return jsonObject({{"ok", false}, {"error", message}});
}

constexpr long long kMaxFramesPerCommand = 1000000;

// The frame time is a sum of float frame durations; nanoseconds are all it resolves.
json timeJson(double t) {
    return num(std::round(t * 1e9) / 1e9);
}

} // namespace

json Driver::handle(const json& command) {
    try {
        if (!command.is_object())
            throw CommandError("a command must be a JSON object (got " + describeValue(command) + ")");
        auto op = command.find("op");
        if (op == command.end()) throw CommandError("missing field \"op\"");
        if (!op->is_string())
            throw CommandError("field \"op\" must be a string (got " + describeValue(*op) + ")");
        json reply = dispatch(command);
        json out = jsonObject({{"ok", true}});
        for (auto it = reply.begin(); it != reply.end(); ++it) out[it.key()] = it.value();
        return out;
    } catch (const CommandError& e) {
        return errorReply(e.what());
    }
}

namespace {

std::string tooLongMessage(size_t bytes) {
    return "the line is " + std::to_string(bytes) + " bytes long; a command may be at most " +
           std::to_string(kMaxLineBytes) + " bytes";
}

} // namespace

bool readBoundedLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf* buf = in.rdbuf();
    if (!buf) return false;
    bool any = false;
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return any;
        }
        any = true;
        if (c == '\n') return true;
        if (line.size() < kMaxLineBytes + 1)
            line.push_back(char(c));
        else
            tooLong = true;
    }
}

json Driver::handleLine(const std::string& line) {
    std::string_view text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    if (text.size() > kMaxLineBytes) return errorReply(tooLongMessage(text.size()));
    if (text.find_first_not_of(" \t") == std::string::npos)
        return errorReply("empty line: expected one JSON object");
    json cmd;
    try {
        cmd = json::parse(text, kMaxNesting);
    } catch (const json::ParseError& e) {
        return errorReply(std::string(e.tooDeep ? "the command is " : "malformed JSON: ") + e.what());
    }
    return handle(cmd);
}

std::string Driver::handleLineToText(const std::string& line) {
    // Scene names and log text are not guaranteed to be UTF-8; dump() replaces what is not.
    return handleLine(line).dump();
}

json Driver::dispatch(const json& cmd) {
    using Op = json (Driver::*)(const json&);
    static const std::map<std::string, Op> ops = {
        {"step", &Driver::opStep},       {"quit", nullptr},
        {"pointer", &Driver::opPointer}, {"press", &Driver::opPress},
        {"wheel", &Driver::opWheel},
        {"drag", &Driver::opDrag},       {"set", &Driver::opSet},
        {"call", &Driver::opCall},       {"tree", &Driver::opTree},
        {"find", &Driver::opFind},       {"get", &Driver::opGet},
        {"state", &Driver::opState},     {"log", &Driver::opLog},
        {"http", &Driver::opHttp},       {"http.reply", &Driver::opHttpReply},
        {"kv", &Driver::opKv},           {"kv.set", &Driver::opKvSet},
        {"clock", &Driver::opClock},     {"opened", &Driver::opOpened},
        {"network", &Driver::opNetwork}, {"screenshot", &Driver::opScreenshot},
        {"key", &Driver::opKey},         {"semantics", &Driver::opSemantics},
        {"screen", &Driver::opScreen},
        {"motion", &Driver::opMotion},
    };
    const std::string name = opOf(cmd);
    auto it = ops.find(name);
    if (it == ops.end()) {
        if (const Bindings::OpFn* op = bindings_.findOp(name)) return (*op)(cmd, context());
        throw CommandError("unknown op \"" + name + "\"");
    }
    if (name == "quit") {
        onlyFields(cmd, {});
        quit_ = true;
        return json::object();
    }
    return (this->*(it->second))(cmd);
}

// ---- Frames and input ---------------------------------------------------------------------------

void Driver::runFrame(float dt) {
    world_.services.http->poll();
    world_.beginFrame(dt);
    if (drawHook) drawHook(world_);
    world_.endFrame();
}

float Driver::frameDt(const json& cmd) {
    auto it = cmd.find("dt");
    if (it == cmd.end()) return config_.defaultDt;
    double dt = numberFromJson(*it, fieldLabel(cmd, "dt"));
    if (!(dt >= kMinFrameSeconds && dt <= kMaxFrameSeconds))
        throw CommandError(fieldLabel(cmd, "dt") + " must be a positive number of seconds, between " +
                           formatFloat(float(kMinFrameSeconds)) + " and " + formatFloat(float(kMaxFrameSeconds)) +
                           " (got " + describeValue(*it) + ")");
    return float(dt);
}

void Driver::checkNearScreen(Vec2 p, const std::string& what) {
    const double w = world_.clock.screenWidth, h = world_.clock.screenHeight;
    if (p.x < -kMaxPointerDistance || p.x > w + kMaxPointerDistance || p.y < -kMaxPointerDistance ||
        p.y > h + kMaxPointerDistance)
        throw CommandError(what + " lies more than " + formatFloat(float(kMaxPointerDistance)) +
                           " pixels off the screen (got " + formatFloat(p.x) + ", " + formatFloat(p.y) + ")");
}

Vec2 Driver::pointerPoint(const json& j, const std::string& what) {
    Vec2 p = vec2FromJson(j, what);
    checkNearScreen(p, what);
    return p;
}

json Driver::opStep(const json& cmd) {
    onlyFields(cmd, {"frames", "dt"});
    if (!config_.manualStepping)
        throw CommandError(
            "step is refused: the frame loop runs by itself here (open the page with ?manual to step it)");
    long long frames = 1;
    if (auto it = cmd.find("frames"); it != cmd.end()) {
        frames = integerFromJson(*it, fieldLabel(cmd, "frames"));
        if (frames < 0 || frames > kMaxFramesPerCommand)
            throw CommandError(fieldLabel(cmd, "frames") + " must lie between 0 and " +
                               std::to_string(kMaxFramesPerCommand) + " (got " + describeValue(*it) + ")");
    }
    float dt = frameDt(cmd);
    for (long long i = 0; i < frames; ++i) runFrame(dt);
    return jsonObject({{"frame", world_.clock.frameCount}, {"time", timeJson(world_.clock.time)}});
}

json Driver::opPointer(const json& cmd) {
    onlyFields(cmd, {"phase", "x", "y", "id"});
    std::string phase = stringField(cmd, "phase");
    PointerEvent e;
    if (phase == "down")
        e.phase = PointerEvent::Phase::Down;
    else if (phase == "move")
        e.phase = PointerEvent::Phase::Move;
    else if (phase == "up")
        e.phase = PointerEvent::Phase::Up;
    else
        throw CommandError(fieldLabel(cmd, "phase") + " must be \"down\", \"move\" or \"up\" (got \"" +
                           phase + "\")");
    e.position.x = floatFromJson(requiredField(cmd, "x"), fieldLabel(cmd, "x"));
    e.position.y = floatFromJson(requiredField(cmd, "y"), fieldLabel(cmd, "y"));
    checkNearScreen(e.position, "the point (x, y) of pointer");
    if (auto it = cmd.find("id"); it != cmd.end())
        e.id = fromJson<int>(*it, context(), fieldLabel(cmd, "id"));
    const auto& queued = world_.input.queuedEvents();
    if (queued.size() >= kMaxQueuedPointerEvents)
        throw CommandError(std::to_string(queued.size()) +
                           " pointer events wait for the next frame already; step first");
    if (e.phase == PointerEvent::Phase::Down && !world_.input.isDown(e.id)) {
        // Pointers down after the queued events, this one's not counted.
        std::vector<int> down;
        for (auto& p : world_.input.downPointers()) down.push_back(p.id);
        for (auto& q : queued) {
            auto it = std::find(down.begin(), down.end(), q.id);
            if (q.phase == PointerEvent::Phase::Up) {
                if (it != down.end()) down.erase(it);
            } else if (q.phase == PointerEvent::Phase::Down && it == down.end()) {
                down.push_back(q.id);
            }
        }
        if (std::find(down.begin(), down.end(), e.id) == down.end() && down.size() >= kMaxPointersDown)
            throw CommandError(std::to_string(kMaxPointersDown) + " pointers are down already");
    }
    world_.input.queue(e);
    return json::object();
}

GameObject& Driver::objectAt(const json& cmd, const char* field, std::string* pathOut) {
    std::string path = stringField(cmd, field);
    GameObject* o = world_.find(path);
    if (!o) throw CommandError("no object at path \"" + path + "\"");
    if (pathOut) *pathOut = std::move(path);
    return *o;
}

Vec2 Driver::screenPointOf(const GameObject& o, const std::string& path) {
    if (!o.activeInHierarchy()) throw CommandError("the object at path \"" + path + "\" is not active");
    Context ctx = context();
    for (auto& locate : bindings_.locators())
        if (auto p = locate(o, ctx)) return *p;
    Camera* cam = Camera::main(world_);
    if (!cam) throw CommandError("there is no main camera to place \"" + path + "\" on the screen");
    Vec3 s = cam->worldToScreenPoint(o.position());
    if (s.z <= 0) throw CommandError("\"" + path + "\" lies behind the main camera");
    const float w = float(world_.clock.screenWidth), h = float(world_.clock.screenHeight);
    if (!(s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h))
        throw CommandError("\"" + path + "\" lies off the screen, at (" + formatFloat(s.x) + ", " +
                           formatFloat(s.y) + ")");
    return {s.x, s.y};
}

json Driver::opWheel(const json& cmd) {
    onlyFields(cmd, {"delta", "x", "y"});
    const float delta = float(numberFromJson(requiredField(cmd, "delta"), fieldLabel(cmd, "delta")));
    const bool hasX = cmd.contains("x"), hasY = cmd.contains("y");
    if (hasX != hasY) throw CommandError("wheel needs both fields \"x\" and \"y\", or neither");
    if (hasX) {
        Vec2 at{float(numberFromJson(cmd["x"], fieldLabel(cmd, "x"))),
                float(numberFromJson(cmd["y"], fieldLabel(cmd, "y")))};
        world_.input.queue({PointerEvent::Phase::Move, kMousePointerId, at});
    }
    world_.input.queueScroll(delta);
    return json::object();
}

json Driver::opPress(const json& cmd) {
    onlyFields(cmd, {"path", "dt"});
    std::string path;
    GameObject& o = objectAt(cmd, "path", &path);
    Vec2 p = screenPointOf(o, path);
    float dt = frameDt(cmd);
    world_.input.queue({PointerEvent::Phase::Down, 0, p});
    runFrame(dt);
    world_.input.queue({PointerEvent::Phase::Up, 0, p});
    runFrame(dt);
    return jsonObject({{"x", num(p.x)}, {"y", num(p.y)}});
}

json Driver::opKey(const json& cmd) {
    onlyFields(cmd, {"key", "shift", "dt"});
    static const std::map<std::string, Key> keys = {
        {"Tab", Key::Tab},          {"Enter", Key::Enter},         {"Space", Key::Space},
        {"Escape", Key::Escape},    {"ArrowLeft", Key::Left},      {"ArrowRight", Key::Right},
        {"ArrowUp", Key::Up},       {"ArrowDown", Key::Down},      {"PageUp", Key::PageUp},
        {"PageDown", Key::PageDown}, {"Home", Key::Home},          {"End", Key::End},
    };
    std::string name = stringField(cmd, "key");
    std::optional<Key> key;
    if (auto it = keys.find(name); it != keys.end())
        key = it->second;
    else if (name.size() == 1)
        key = keyOfCharacter(name[0]);
    if (!key) {
        std::string known;
        for (auto& [k, v] : keys) known += (known.empty() ? "" : ", ") + k;
        throw CommandError(fieldLabel(cmd, "key") + " must be one of " + known +
                           ", a digit or a letter (got \"" + name + "\")");
    }
    bool shift = cmd.contains("shift") ? boolField(cmd, "shift") : false;
    float dt = frameDt(cmd);
    bool used = handleKey(world_, *key, shift);
    // A tap's press and its release.
    runFrame(dt);
    runFrame(dt);
    return jsonObject({{"used", used}});
}

json Driver::opSemantics(const json& cmd) {
    onlyFields(cmd, {});
    json nodes = json::array();
    for (const SemanticNode& n : collectSemantics(world_)) {
        json j = jsonObject({{"role", roleName(n.role)}, {"name", n.name}, {"path", n.object->path()}});
        if (n.isControl()) {
            j["enabled"] = n.enabled;
            j["focused"] = n.focused;
        }
        if (n.role == SemanticNode::Role::CheckBox || n.role == SemanticNode::Role::Radio) j["checked"] = n.checked;
        if (n.role == SemanticNode::Role::Slider) {
            j["value"] = num(n.value);
            j["min"] = num(n.min);
            j["max"] = num(n.max);
        }
        if (n.role == SemanticNode::Role::TextField || n.role == SemanticNode::Role::Status) j["text"] = n.text;
        if (!n.lockedReason.empty()) j["lockedReason"] = n.lockedReason;
        if (n.cancels) j["cancels"] = true;
        if (n.scrolledAway) j["scrolledAway"] = true;
        if (n.container >= 0) j["container"] = n.container;
        j["rect"] = json::array({num(n.rect.min.x), num(n.rect.min.y), num(n.rect.max.x), num(n.rect.max.y)});
        nodes.push_back(std::move(j));
    }
    return jsonObject({{"nodes", nodes}});
}

json Driver::opDrag(const json& cmd) {
    onlyFields(cmd, {"from", "path", "to", "frames", "dt"});
    bool hasFrom = cmd.contains("from"), hasPath = cmd.contains("path");
    if (hasFrom == hasPath) throw CommandError("drag needs exactly one of the fields \"from\" and \"path\"");
    Vec2 from;
    if (hasFrom) {
        from = pointerPoint(cmd["from"], fieldLabel(cmd, "from"));
    } else {
        std::string path;
        GameObject& o = objectAt(cmd, "path", &path);
        from = screenPointOf(o, path);
    }
    Vec2 to = pointerPoint(requiredField(cmd, "to"), fieldLabel(cmd, "to"));
    long long frames = 10;
    if (auto it = cmd.find("frames"); it != cmd.end()) {
        frames = integerFromJson(*it, fieldLabel(cmd, "frames"));
        if (frames < 1 || frames > kMaxFramesPerCommand)
            throw CommandError(fieldLabel(cmd, "frames") + " must lie between 1 and " +
                               std::to_string(kMaxFramesPerCommand) + " (got " + describeValue(*it) + ")");
    }
    float dt = frameDt(cmd);
    // The touch-down gets a frame of its own, then one move per frame, then the release.
    world_.input.queue({PointerEvent::Phase::Down, 0, from});
    runFrame(dt);
    for (long long i = 1; i <= frames; ++i) {
        float t = float(double(i) / double(frames));
        world_.input.queue({PointerEvent::Phase::Move, 0, from + (to - from) * t});
        runFrame(dt);
    }
    world_.input.queue({PointerEvent::Phase::Up, 0, to});
    runFrame(dt);
    return jsonObject({{"from", toJson(from)}});
}

json Driver::opSet(const json& cmd) {
    onlyFields(cmd, {"path", "value"});
    std::string path;
    GameObject& o = objectAt(cmd, "path", &path);
    const json& value = requiredField(cmd, "value");
    Context ctx = context();
    std::string kinds;
    for (auto& s : bindings_.setters()) {
        if (s.present(o)) return jsonObject({{"value", s.set(o, value, ctx)}});
        kinds += (kinds.empty() ? "" : ", ") + s.kind;
    }
    throw CommandError("the object at path \"" + path + "\" has nothing to set (" + kinds + ")");
}

// ---- call ---------------------------------------------------------------------------------------

namespace {

std::string componentList(const GameObject& o) {
    std::string s;
    for (auto& c : o.components()) s += (s.empty() ? "" : ", ") + std::string(c->typeName());
    return s.empty() ? "none" : s;
}

} // namespace

Component& Driver::resolveTarget(const std::string& target) {
    if (target.empty()) throw CommandError("field \"target\" of call is empty");
    if (auto hash = target.rfind('#'); hash != std::string::npos) {
        std::string path = target.substr(0, hash), cls = target.substr(hash + 1);
        GameObject* o = world_.find(path);
        if (!o) throw CommandError("no object at path \"" + path + "\"");
        for (auto& c : o->components())
            if (c->typeName() == cls) return *c;
        throw CommandError("the object at path \"" + path + "\" has no " + cls +
                           " (it has: " + componentList(*o) + ")");
    }
    if (const auto* alias = bindings_.findTarget(target)) {
        if (Component* c = (*alias)(world_)) return *c;
        throw CommandError("target \"" + target + "\" does not exist in this scene");
    }
    std::vector<Component*> found;
    world_.forEachObject([&](GameObject& o) {
        for (auto& c : o.components())
            if (c->typeName() == target) found.push_back(c.get());
    });
    if (found.empty()) throw CommandError("no component of class \"" + target + "\" in the scene");
    if (found.size() > 1)
        throw CommandError(std::to_string(found.size()) + " components of class \"" + target +
                           "\" are in the scene; name one as \"PATH#" + target + "\"");
    return *found.front();
}

json Driver::opCall(const json& cmd) {
    onlyFields(cmd, {"target", "method", "args"});
    std::string target = stringField(cmd, "target");
    std::string method = stringField(cmd, "method");
    json args = json::array();
    if (auto it = cmd.find("args"); it != cmd.end()) {
        if (!it->is_array())
            throw CommandError(fieldLabel(cmd, "args") + " must be a list (got " + describeValue(*it) + ")");
        args = *it;
    }
    Component& c = resolveTarget(target);
    const Bindings::Method* fn = bindings_.findMethod(c.typeName(), method);
    if (!fn) {
        std::string known;
        for (auto& m : bindings_.methodsOf(c.typeName())) known += (known.empty() ? "" : ", ") + m;
        throw CommandError(std::string(c.typeName()) + " has no operation \"" + method +
                           "\" that can be called" +
                           (known.empty() ? std::string() : " (it has: " + known + ")"));
    }
    std::optional<json> result = (*fn)(c, args, context());
    if (result) return jsonObject({{"result", *result}});
    return json::object();
}

// ---- Looking ------------------------------------------------------------------------------------

json Driver::opTree(const json& cmd) {
    onlyFields(cmd, {"path"});
    json nodes = json::array();
    auto add = [&](const GameObject& o) {
        json comps = json::array();
        for (auto& c : o.components()) comps.push_back(c->typeName());
        nodes.push_back(jsonObject({{"path", o.path()}, {"components", comps}}));
    };
    if (cmd.contains("path")) {
        GameObject& root = objectAt(cmd, "path");
        std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
            for (auto& ch : o.children()) {
                add(*ch);
                walk(*ch);
            }
        };
        walk(root);
    } else {
        world_.forEachObject([&](GameObject& o) { add(o); });
    }
    return jsonObject({{"nodes", nodes}});
}

json Driver::opFind(const json& cmd) {
    onlyFields(cmd, {"name"});
    std::string name = stringField(cmd, "name");
    json paths = json::array();
    for (GameObject* o : world_.findAllByName(name)) paths.push_back(o->path());
    return jsonObject({{"paths", paths}});
}

json Driver::opGet(const json& cmd) {
    onlyFields(cmd, {"path"});
    const GameObject& o = objectAt(cmd, "path");
    json components = json::object();
    Context ctx = context();
    for (auto& d : bindings_.describers()) d(o, components, ctx);
    json object = jsonObject({
        {"path", o.path()},
        {"name", o.name},
        {"tag", o.tag},
        {"layer", world_.layerName(o.layer)},
        {"active", o.activeSelf()},
        {"activeInHierarchy", o.activeInHierarchy()},
        {"position", toJson(o.position())},
        {"localPosition", toJson(o.localPosition)},
        {"rotation", toJson(o.rotation())},
        {"euler", toJson(o.eulerAngles())},
        {"localEuler", toJson(o.localEulerAngles())},
        {"localScale", toJson(o.localScale)},
        {"components", components},
    });
    // Where the main camera shows a scene object (screen pixels, lower left origin; the third
    // number is the depth in front of the camera).
    if (!o.getComponent<RectTransform>())
        if (Camera* cam = Camera::main(world_)) object["screenPoint"] = toJson(cam->worldToScreenPoint(o.position()));
    return jsonObject({{"object", object}});
}

json Driver::opState(const json& cmd) {
    onlyFields(cmd, {});
    json state = jsonObject({{"frame", world_.clock.frameCount}, {"time", timeJson(world_.clock.time)}});
    Context ctx = context();
    for (auto& s : bindings_.stateSections()) s(state, ctx);
    return state;
}

json Driver::opLog(const json& cmd) {
    onlyFields(cmd, {"clear"});
    bool clear = cmd.contains("clear") ? boolField(cmd, "clear") : false;
    json lines = json::array();
    for (auto& l : world_.log.lines())
        lines.push_back(
            jsonObject({{"level", l.level == LogLine::Level::Error ? "error" : "info"}, {"text", l.text}}));
    if (clear) world_.log.clear();
    return jsonObject({{"lines", lines}});
}

// ---- The outside world --------------------------------------------------------------------------

namespace {

ScriptedHttp& scripted(World& world) {
    auto* http = dynamic_cast<ScriptedHttp*>(world.services.http.get());
    if (!http)
        throw CommandError(
            "this build talks to the real network; its HTTP requests cannot be listed or answered");
    return *http;
}

} // namespace

json Driver::opHttp(const json& cmd) {
    onlyFields(cmd, {});
    json list = json::array();
    for (auto& r : scripted(world_).requests)
        list.push_back(jsonObject(
            {{"id", r->id}, {"method", r->method}, {"url", r->url}, {"body", r->body}, {"done", r->done}}));
    return jsonObject({{"requests", list}});
}

json Driver::opHttpReply(const json& cmd) {
    onlyFields(cmd, {"id", "status", "body", "error"});
    auto& http = scripted(world_);
    int id = fromJson<int>(requiredField(cmd, "id"), context(), fieldLabel(cmd, "id"));
    bool hasBody = cmd.contains("body"), hasError = cmd.contains("error");
    if (hasBody == hasError)
        throw CommandError("http.reply needs exactly one of the fields \"body\" and \"error\"");
    std::string text = stringField(cmd, hasBody ? "body" : "error");
    if (hasError && text.empty()) throw CommandError(fieldLabel(cmd, "error") + " must not be empty");
    int status = hasBody ? 200 : 0;
    if (auto it = cmd.find("status"); it != cmd.end()) {
        status = fromJson<int>(*it, context(), fieldLabel(cmd, "status"));
        if (status < 0 || status > 999)
            throw CommandError(fieldLabel(cmd, "status") + " must be an HTTP status code");
    }
    auto it = std::find_if(http.requests.begin(), http.requests.end(), [&](auto& r) { return r->id == id; });
    if (it == http.requests.end()) throw CommandError("no HTTP request with id " + std::to_string(id));
    HttpRequest& r = **it;
    if (r.done) throw CommandError("HTTP request " + std::to_string(id) + " was already answered");
    r.status = status;
    if (hasBody)
        r.response = text;
    else
        r.error = text;
    r.done = true;
    return json::object();
}

json Driver::opKv(const json& cmd) {
    onlyFields(cmd, {"key"});
    std::string key = stringField(cmd, "key");
    auto v = world_.services.store->get(key);
    return jsonObject({{"value", v ? json(*v) : json(nullptr)}});
}

json Driver::opKvSet(const json& cmd) {
    onlyFields(cmd, {"key", "value"});
    std::string key = stringField(cmd, "key");
    std::string value = stringField(cmd, "value");
    if (!world_.services.store->set(key, value))
        throw CommandError("the key-value store could not store \"" + key + "\"");
    return jsonObject({{"value", value}});
}

json Driver::opClock(const json& cmd) {
    onlyFields(cmd, {"local"});
    std::string text = stringField(cmd, "local");
    auto t = LocalDateTime::parseIso(text);
    if (!t)
        throw CommandError(fieldLabel(cmd, "local") + " must be a date and time yyyy-MM-ddTHH:mm:ss (got \"" +
                           text + "\")");
    if (auto* c = dynamic_cast<FrameLocalClock*>(world_.services.localClock.get()))
        c->set(*t);
    else
        world_.services.localClock = std::make_unique<FrameLocalClock>(world_.clock, *t);
    return json::object();
}

json Driver::opOpened(const json& cmd) {
    onlyFields(cmd, {});
    auto* urls = dynamic_cast<RecordingUrlOpener*>(world_.services.urls.get());
    if (!urls) throw CommandError("this build hands links to the system; it keeps no list of them");
    return jsonObject({{"urls", urls->opened}});
}

json Driver::opNetwork(const json& cmd) {
    onlyFields(cmd, {"reachable"});
    world_.services.networkReachable = boolField(cmd, "reachable");
    return json::object();
}

json Driver::opScreen(const json& cmd) {
    onlyFields(cmd, {"width", "height"});
    if (!config_.ownsScreen)
        throw CommandError("screen is refused: the window or the page decides the screen size here");
    const long long w = integerFromJson(requiredField(cmd, "width"), fieldLabel(cmd, "width"));
    const long long h = integerFromJson(requiredField(cmd, "height"), fieldLabel(cmd, "height"));
    constexpr long long kMaxSide = 16384;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        throw CommandError("the screen's width and height must lie between 1 and " + std::to_string(kMaxSide) +
                           " pixels (got " + std::to_string(w) + " x " + std::to_string(h) + ")");
    world_.clock.screenWidth = int(w);
    world_.clock.screenHeight = int(h);
    return json::object();
}

json Driver::opMotion(const json& cmd) {
    onlyFields(cmd, {"reduced"});
    world_.services.reducedMotion = boolField(cmd, "reduced");
    return json::object();
}

json Driver::opScreenshot(const json& cmd) {
    onlyFields(cmd, {"file"});
    std::string file = stringField(cmd, "file");
    if (file.empty() || file.find('\0') != std::string::npos)
        throw CommandError(fieldLabel(cmd, "file") + " must be a file name");
    if (!screenshotHook)
        throw CommandError("screenshot needs a renderer, and this driver runs headless without one");
    if (std::string err = screenshotHook(file); !err.empty()) throw CommandError(err);
    return json::object();
}

} // namespace lv::driver
