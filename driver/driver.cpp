// Sections: set-up (configureWorld, construction) | parsing and dispatch | frames and input |
// call | looking (tree, find, get, state, log) | the outside world.
#include "driver/driver.hpp"

#include "driver/app_bindings.hpp"

#include "driver/file_store.hpp"
#include "engine/camera.hpp"
#include "engine/ui/rect_transform.hpp"

#include <algorithm>
#include <cmath>

namespace lv::driver {

// ---------------------------------------------------------------------------------------------
// Set-up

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
}

Driver::Driver(std::unique_ptr<World> owned, Config config)
    : owned_(std::move(owned)), world_(*owned_), config_(config) {
    registerStandardBindings(bindings_);
}

Driver::~Driver() = default;

// ---------------------------------------------------------------------------------------------
// Parsing and dispatch

namespace {

std::string opName(const json& cmd) {
    return cmd.at("op").get<std::string>();
}

// Rejects fields the op does not know, so that a misspelt field is reported, not ignored.
void allowFields(const json& cmd, std::initializer_list<const char*> allowed) {
    for (auto it = cmd.begin(); it != cmd.end(); ++it) {
        if (it.key() == "op") continue;
        bool known =
            std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; });
        if (!known) throw CommandError("unknown field \"" + it.key() + "\" for " + opName(cmd));
    }
}

const json& required(const json& cmd, const char* field) {
    auto it = cmd.find(field);
    if (it == cmd.end())
        throw CommandError("missing field \"" + std::string(field) + "\" for " + opName(cmd));
    return *it;
}

std::string requiredString(const json& cmd, const char* field) {
    const json& v = required(cmd, field);
    if (!v.is_string())
        throw CommandError("field \"" + std::string(field) + "\" of " + opName(cmd) +
                           " must be a string (got " + describeValue(v) + ")");
    return v.get<std::string>();
}

std::string fieldLabel(const json& cmd, const char* field) {
    return "field \"" + std::string(field) + "\" of " + opName(cmd);
}

bool requiredBool(const json& cmd, const char* field) {
    const json& v = required(cmd, field);
    if (!v.is_boolean())
        throw CommandError(fieldLabel(cmd, field) + " must be true or false (got " + describeValue(v) + ")");
    return v.get<bool>();
}

std::string stripParserPrefix(std::string what) {
    // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
    if (!what.empty() && what[0] == '[')
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
    return what;
}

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

json Driver::handleLine(const std::string& line) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos)
        return errorReply("empty line: expected one JSON object");
    json cmd;
    try {
        // Straight into a value, without parse()'s filtering callback, which would be compiled in
        // as a second parser.
        nlohmann::detail::json_sax_dom_parser<json> builder(cmd, true);
        json::sax_parse(text, &builder);
    } catch (const json::exception& e) {
        // A syntax error, or a number too large for a double (1e400).
        return errorReply("malformed JSON: " + stripParserPrefix(e.what()));
    }
    return handle(cmd);
}

std::string Driver::handleLineToText(const std::string& line) {
    // Scene names and log text are not guaranteed to be UTF-8; replace what is not.
    return handleLine(line).dump(-1, ' ', false, json::error_handler_t::replace);
}

json Driver::dispatch(const json& cmd) {
    using Op = json (Driver::*)(const json&);
    static const std::map<std::string, Op> ops = {
        {"step", &Driver::opStep},       {"quit", nullptr},
        {"pointer", &Driver::opPointer}, {"press", &Driver::opPress},
        {"drag", &Driver::opDrag},       {"set", &Driver::opSet},
        {"call", &Driver::opCall},       {"tree", &Driver::opTree},
        {"find", &Driver::opFind},       {"get", &Driver::opGet},
        {"state", &Driver::opState},     {"log", &Driver::opLog},
        {"http", &Driver::opHttp},       {"http.reply", &Driver::opHttpReply},
        {"kv", &Driver::opKv},           {"kv.set", &Driver::opKvSet},
        {"clock", &Driver::opClock},     {"opened", &Driver::opOpened},
        {"network", &Driver::opNetwork}, {"screenshot", &Driver::opScreenshot},
    };
    const std::string name = opName(cmd);
    auto it = ops.find(name);
    if (it == ops.end()) throw CommandError("unknown op \"" + name + "\"");
    if (name == "quit") {
        allowFields(cmd, {});
        quit_ = true;
        return json::object();
    }
    return (this->*(it->second))(cmd);
}

// ---------------------------------------------------------------------------------------------
// Frames and input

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
    if (dt <= 0)
        throw CommandError(fieldLabel(cmd, "dt") + " must be a positive number of seconds (got " +
                           describeValue(*it) + ")");
    return float(dt);
}

json Driver::opStep(const json& cmd) {
    allowFields(cmd, {"frames", "dt"});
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
    allowFields(cmd, {"phase", "x", "y", "id"});
    std::string phase = requiredString(cmd, "phase");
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
    e.position.x = float(numberFromJson(required(cmd, "x"), fieldLabel(cmd, "x")));
    e.position.y = float(numberFromJson(required(cmd, "y"), fieldLabel(cmd, "y")));
    if (auto it = cmd.find("id"); it != cmd.end())
        e.id = fromJson<int>(*it, context(), fieldLabel(cmd, "id"));
    world_.input.queue(e);
    return json::object();
}

GameObject& Driver::objectAt(const json& cmd, const char* field) {
    std::string path = requiredString(cmd, field);
    GameObject* o = world_.find(path);
    if (!o) throw CommandError("no object at path \"" + path + "\"");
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

json Driver::opPress(const json& cmd) {
    allowFields(cmd, {"path", "dt"});
    GameObject& o = objectAt(cmd, "path");
    Vec2 p = screenPointOf(o, cmd["path"].get<std::string>());
    float dt = frameDt(cmd);
    world_.input.queue({PointerEvent::Phase::Down, 0, p});
    runFrame(dt);
    world_.input.queue({PointerEvent::Phase::Up, 0, p});
    runFrame(dt);
    return jsonObject({{"x", num(p.x)}, {"y", num(p.y)}});
}

json Driver::opDrag(const json& cmd) {
    allowFields(cmd, {"from", "path", "to", "frames", "dt"});
    bool hasFrom = cmd.contains("from"), hasPath = cmd.contains("path");
    if (hasFrom == hasPath) throw CommandError("drag needs exactly one of the fields \"from\" and \"path\"");
    Vec2 from = hasFrom ? vec2FromJson(cmd["from"], fieldLabel(cmd, "from"))
                        : screenPointOf(objectAt(cmd, "path"), cmd["path"].get<std::string>());
    Vec2 to = vec2FromJson(required(cmd, "to"), fieldLabel(cmd, "to"));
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
    allowFields(cmd, {"path", "value"});
    GameObject& o = objectAt(cmd, "path");
    const json& value = required(cmd, "value");
    Context ctx = context();
    std::string kinds;
    for (auto& s : bindings_.setters()) {
        if (s.present(o)) return jsonObject({{"value", s.set(o, value, ctx)}});
        kinds += (kinds.empty() ? "" : ", ") + s.kind;
    }
    throw CommandError("the object at path \"" + cmd["path"].get<std::string>() + "\" has nothing to set (" +
                       kinds + ")");
}

// ---------------------------------------------------------------------------------------------
// call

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
    allowFields(cmd, {"target", "method", "args"});
    std::string target = requiredString(cmd, "target");
    std::string method = requiredString(cmd, "method");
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

// ---------------------------------------------------------------------------------------------
// Looking

json Driver::opTree(const json& cmd) {
    allowFields(cmd, {"path"});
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
    allowFields(cmd, {"name"});
    std::string name = requiredString(cmd, "name");
    json paths = json::array();
    for (GameObject* o : world_.findAllByName(name)) paths.push_back(o->path());
    return jsonObject({{"paths", paths}});
}

json Driver::opGet(const json& cmd) {
    allowFields(cmd, {"path"});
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
    allowFields(cmd, {});
    json state = jsonObject({{"frame", world_.clock.frameCount}, {"time", timeJson(world_.clock.time)}});
    Context ctx = context();
    for (auto& s : bindings_.stateSections()) s(state, ctx);
    return state;
}

json Driver::opLog(const json& cmd) {
    allowFields(cmd, {"clear"});
    bool clear = cmd.contains("clear") ? requiredBool(cmd, "clear") : false;
    json lines = json::array();
    for (auto& l : world_.log.lines())
        lines.push_back(
            jsonObject({{"level", l.level == LogLine::Level::Error ? "error" : "info"}, {"text", l.text}}));
    if (clear) world_.log.clear();
    return jsonObject({{"lines", lines}});
}

// ---------------------------------------------------------------------------------------------
// The outside world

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
    allowFields(cmd, {});
    json list = json::array();
    for (auto& r : scripted(world_).requests)
        list.push_back(jsonObject(
            {{"id", r->id}, {"method", r->method}, {"url", r->url}, {"body", r->body}, {"done", r->done}}));
    return jsonObject({{"requests", list}});
}

json Driver::opHttpReply(const json& cmd) {
    allowFields(cmd, {"id", "status", "body", "error"});
    auto& http = scripted(world_);
    int id = fromJson<int>(required(cmd, "id"), context(), fieldLabel(cmd, "id"));
    bool hasBody = cmd.contains("body"), hasError = cmd.contains("error");
    if (hasBody == hasError)
        throw CommandError("http.reply needs exactly one of the fields \"body\" and \"error\"");
    std::string text = requiredString(cmd, hasBody ? "body" : "error");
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
    allowFields(cmd, {"key"});
    std::string key = requiredString(cmd, "key");
    auto v = world_.services.store->get(key);
    return jsonObject({{"value", v ? json(*v) : json(nullptr)}});
}

json Driver::opKvSet(const json& cmd) {
    allowFields(cmd, {"key", "value"});
    std::string key = requiredString(cmd, "key");
    std::string value = requiredString(cmd, "value");
    if (!world_.services.store->set(key, value))
        throw CommandError("the key-value store could not store \"" + key + "\"");
    return jsonObject({{"value", value}});
}

json Driver::opClock(const json& cmd) {
    allowFields(cmd, {"local"});
    std::string text = requiredString(cmd, "local");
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
    allowFields(cmd, {});
    auto* urls = dynamic_cast<RecordingUrlOpener*>(world_.services.urls.get());
    if (!urls) throw CommandError("this build hands links to the system; it keeps no list of them");
    return jsonObject({{"urls", urls->opened}});
}

json Driver::opNetwork(const json& cmd) {
    allowFields(cmd, {"reachable"});
    world_.services.networkReachable = requiredBool(cmd, "reachable");
    return json::object();
}

json Driver::opScreenshot(const json& cmd) {
    allowFields(cmd, {"file"});
    std::string file = requiredString(cmd, "file");
    if (file.empty() || file.find('\0') != std::string::npos)
        throw CommandError(fieldLabel(cmd, "file") + " must be a file name");
    if (!screenshotHook)
        throw CommandError("screenshot needs a renderer, and this driver runs headless without one");
    if (std::string err = screenshotHook(file); !err.empty()) throw CommandError(err);
    return json::object();
}

} // namespace lv::driver
