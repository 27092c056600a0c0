#include "platform/web/semantics_mirror.hpp"

#include "engine/ui/controls.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/keyboard.hpp"
#include "engine/ui/semantics.hpp"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

// ---- The DOM side -------------------------------------------------------------------------------

// Nodes arrive as JSON: [{k: key, r: role, n: name, ...}]. Elements are kept by key
// and moved only when their place in the order changes, so that focus survives updates. Names
// that cross into the page are quoted: the minifier leaves them alone.
EM_JS(void, lv_mirror_update, (const char* json), {
    const nodes = JSON.parse(UTF8ToString(json));
    let root = Module["lvMirror"];
    if (!root) {
        root = document.createElement("div");
        root.id = "lv-a11y";
        document.getElementById("stage").appendChild(root);
        Module["lvMirror"] = root;
        Module["lvMirrorEls"] = {};
        const indexOf = function(e) {
            const el = e.target.closest ? e.target.closest("[data-lv]") : null;
            return el ? el["lvIndex"] : -1;
        };
        root.addEventListener("click", function(e) {
            const i = indexOf(e);
            if (i >= 0 && e.target.type !== "range") {
                e.preventDefault();
                Module["_lv_a11y_activate"](i);
            }
        });
        root.addEventListener("focusin", function(e) {
            const i = indexOf(e);
            if (i >= 0) Module["_lv_a11y_focus"](i);
        });
        root.addEventListener("keydown", function(e) {
            const i = indexOf(e);
            if (i >= 0 && e.target.getAttribute("role") === "textbox" && (e.key === "Enter" || e.key === " ")) {
                e.preventDefault();
                Module["_lv_a11y_activate"](i);
            }
        });
        root.addEventListener("input", function(e) {
            const i = indexOf(e);
            if (i >= 0) Module["_lv_a11y_set"](i, Number(e.target.value));
        });
        document.addEventListener("keydown", function(e) {
            const t = e.target;
            const typing = t && t.classList && t.classList.contains("lv-text-overlay");
            if (e.key === "Escape" && !typing) Module["_lv_a11y_escape"]();
            // Digits, letters and the arrows that no slider of the mirror takes are the app's
            // shortcuts; a key it uses does nothing else in the page.
            if (typing || e.ctrlKey || e.altKey || e.metaKey) return;
            const arrows = {"ArrowLeft": -1, "ArrowRight": -2, "ArrowUp": -3, "ArrowDown": -4};
            let code = 0;
            if (e.key in arrows) {
                if (t && t.type === "range") return;
                code = arrows[e.key];
            } else if (e.key.length === 1 && /[0-9a-zA-Z]/.test(e.key)) {
                code = e.key.charCodeAt(0);
            }
            if (code !== 0 && Module["_lv_a11y_shortcut"](code)) e.preventDefault();
        });
    }
    const els = Module["lvMirrorEls"];
    const seen = {};
    const parents = [];
    const counts = new Map();
    nodes.forEach(function(n, i) {
        const r = n["r"];
        if (r === "status") return;
        const tag = r === "slider" ? "INPUT" : r === "panel" ? "SECTION" : r === "form" ? "FORM" :
                    r === "textbox" ? "DIV" : "BUTTON";
        let el = els[n["k"]];
        if (!el || el.tagName !== tag || el.lvRole !== r) {
            if (el) el.remove();
            el = document.createElement(tag);
            el.setAttribute("data-lv", "");
            el.lvRole = r;
            if (tag === "BUTTON") el.type = "button";
            if (tag === "INPUT") el.type = "range";
            if (tag === "SECTION") el.setAttribute("role", "region");
            if (tag === "FORM") el.addEventListener("submit", function(e) { e.preventDefault(); });
            if (r === "checkbox" || r === "radio" || r === "textbox") el.setAttribute("role", r);
            if (r === "textbox") el.tabIndex = 0;
            els[n["k"]] = el;
        }
        seen[n["k"]] = true;
        el["lvIndex"] = i;
        const set = function(name, value) {
            if (value === undefined || value === null || value === "") {
                if (el.hasAttribute(name)) el.removeAttribute(name);
            } else if (el.getAttribute(name) !== String(value)) el.setAttribute(name, String(value));
        };
        set("aria-label", n["n"]);
        set("aria-disabled", n["e"] === 0 ? "true" : null);
        set("aria-description", n["why"]);
        if (r === "checkbox" || r === "radio") set("aria-checked", n["c"] ? "true" : "false");
        if (r === "slider") {
            set("min", n["mn"]);
            set("max", n["mx"]);
            set("step", n["st"]);
            set("aria-valuetext", n["vt"]);
            if (el.value !== String(n["v"])) el.value = String(n["v"]);
        }
        if (r === "textbox") {
            set("aria-multiline", n["m"] ? "true" : null);
            set("aria-placeholder", n["t"] ? null : n["n"]);
            if (el.textContent !== (n["t"] || "")) el.textContent = n["t"] || "";
        }
        const s = el.style;
        s.left = n["x"] + "px";
        s.top = n["y"] + "px";
        s.width = n["w"] + "px";
        s.height = n["h"] + "px";
        const parent = n["p"] >= 0 && parents[n["p"]] ? parents[n["p"]] : root;
        parents[i] = el;
        const at = counts.get(parent) || 0;
        counts.set(parent, at + 1);
        if (parent.children[at] !== el) parent.insertBefore(el, parent.children[at] || null);
    });
    for (const k in els)
        if (!seen[k]) {
            els[k].remove();
            delete els[k];
        }
});

EM_JS(void, lv_mirror_speak, (const char* text), {
    const live = document.getElementById("lv-live");
    if (live) live.textContent = UTF8ToString(text);
});

// ---- Writing the description --------------------------------------------------------------------

namespace lv::web {

namespace {

// Walking the interface and writing its description costs about a tenth of a frame's script
// time: it is done every eighth frame (some four times a second), and at once after anything the
// mirror itself or a command did.
constexpr int kFramesBetweenSyncs = 8;

void appendString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", std::isfinite(v) ? v : 0.0);
    out += buf;
}

// What a slider says beside its number: a whole percentage of its range.
std::string valueText(const SemanticNode& n) {
    double range = n.max - n.min;
    double percent = range > 0 ? (n.value - n.min) / range * 100.0 : 0.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d%%", int(std::lround(percent)));
    return buf;
}

} // namespace

// ---- Keeping the page in step -------------------------------------------------------------------

void SemanticsMirror::sync(World& world, double scale, int framebufferHeight, bool force) {
    if (!force && ++framesSinceSync_ < kFramesBetweenSyncs) return;
    framesSinceSync_ = 0;
    std::vector<SemanticNode> nodes = collectSemantics(world);
    if (!(scale > 0)) scale = 1;
    std::string json = "[";
    std::vector<GameObject*> objects;
    std::map<std::string, int> keys;
    std::string status;
    for (const SemanticNode& n : nodes) {
        if (n.role == SemanticNode::Role::Status) {
            if (status.empty()) status = n.text;
            objects.push_back(n.object);
            // Listed for its index only; the live region speaks it.
            json += objects.size() > 1 ? ",{\"r\":\"status\"}" : "{\"r\":\"status\"}";
            continue;
        }
        std::string key = n.object->path();
        if (int seen = keys[key]++; seen > 0) key += "#" + std::to_string(seen);
        if (objects.size()) json += ',';
        objects.push_back(n.object);
        json += "{\"k\":";
        appendString(json, key);
        json += ",\"r\":\"";
        json += roleName(n.role);
        json += "\",\"n\":";
        appendString(json, n.name);
        if (n.isControl() && !n.enabled) json += ",\"e\":0";
        if (n.checked) json += ",\"c\":1";
        if (n.multiline) json += ",\"m\":1";
        if (!n.lockedReason.empty()) {
            json += ",\"why\":";
            appendString(json, n.lockedReason);
        }
        if (n.role == SemanticNode::Role::Slider) {
            json += ",\"v\":";
            appendNumber(json, n.value);
            json += ",\"mn\":";
            appendNumber(json, n.min);
            json += ",\"mx\":";
            appendNumber(json, n.max);
            json += ",\"st\":";
            appendNumber(json, n.step);
            json += ",\"vt\":";
            appendString(json, valueText(n));
        }
        if (n.role == SemanticNode::Role::TextField) {
            json += ",\"t\":";
            appendString(json, n.text);
        }
        json += ",\"p\":";
        json += std::to_string(n.container);
        // CSS pixels from the canvas' upper left corner.
        json += ",\"x\":";
        appendNumber(json, std::round(n.rect.min.x / scale));
        json += ",\"y\":";
        appendNumber(json, std::round((framebufferHeight - n.rect.max.y) / scale));
        json += ",\"w\":";
        appendNumber(json, std::round(n.rect.width() / scale));
        json += ",\"h\":";
        appendNumber(json, std::round(n.rect.height() / scale));
        json += '}';
    }
    json += ']';
    objects_ = std::move(objects);
    if (json != sent_) {
        sent_ = json;
        lv_mirror_update(sent_.c_str());
    }
    // Each new message once; the region keeps the last one until the next.
    if (!status.empty() && status != spoken_) lv_mirror_speak(status.c_str());
    spoken_ = status;
}

// ---- Requests from the page ---------------------------------------------------------------------

GameObject* SemanticsMirror::objectAt(World& world, int index) const {
    if (index < 0 || size_t(index) >= objects_.size()) return nullptr;
    GameObject* o = objects_[size_t(index)];
    return isInScene(world, o) ? o : nullptr;
}

void SemanticsMirror::focus(World& world, int index) {
    if (GameObject* o = objectAt(world, index)) focusControl(world, *o, true);
    framesSinceSync_ = kFramesBetweenSyncs;
}

void SemanticsMirror::activate(World& world, int index) {
    if (GameObject* o = objectAt(world, index)) activateControl(world, *o);
    framesSinceSync_ = kFramesBetweenSyncs;
}

void SemanticsMirror::setValue(World& world, int index, double value) {
    if (GameObject* o = objectAt(world, index))
        if (auto* slider = o->getComponent<Slider>()) adjustSlider(*slider, float(value));
    // A refused value springs back on the next update.
    sent_.clear();
    framesSinceSync_ = kFramesBetweenSyncs;
}

bool SemanticsMirror::shortcut(World& world, int code) {
    std::optional<Key> key;
    switch (code) {
    case -1: key = Key::Left; break;
    case -2: key = Key::Right; break;
    case -3: key = Key::Up; break;
    case -4: key = Key::Down; break;
    default:
        if (code > 0 && code < 128) key = keyOfCharacter(char(code));
    }
    if (!key) return false;
    const bool used = handleKey(world, *key);
    framesSinceSync_ = kFramesBetweenSyncs;
    return used;
}

void SemanticsMirror::escape(World& world) {
    cancelTopmost(world);
    framesSinceSync_ = kFramesBetweenSyncs;
}

} // namespace lv::web
