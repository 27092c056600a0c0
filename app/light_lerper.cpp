#include "app/light_lerper.hpp"

#include "engine/render_data.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace app {

LightLerper::~LightLerper() {
    if (singleton == this) singleton = nullptr;
}

void LightLerper::awake() {
    if (singleton && singleton != this) {
        world().destroy(this);
        return;
    }
    singleton = this;
}

void LightLerper::start() {
    buildTable();
}

void LightLerper::buildTable() {
    lv::GameObject& root = gameObject();
    for (const auto& g : root.children()) {
        if (group(g->name)) {
            return world().log.fault("LightLerper on " + root.path(), "the light group \"" + g->name +
                                                                 "\" appears twice; the groups after it are not recorded");
        }
        groups.emplace_back(g->name, LightTable{});
        LightTable& lights = groups.back().second;
        for (const auto& l : g->children()) {
            lv::Light* light = l->getComponent<lv::Light>();
            if (!light) continue;
            auto same = [&](const auto& e) { return e.first == l->name; };
            if (std::any_of(lights.begin(), lights.end(), same)) {
                return world().log.fault("LightLerper on " + root.path(), "the light \"" + l->name + "\" appears twice in the group \"" +
                                                                     g->name + "\"; the lights after it are not recorded");
            }
            lights.emplace_back(l->name, light->intensity);
            if (g->name != defaultMode) light->intensity = 0;
        }
    }
}

const LightLerper::LightTable* LightLerper::group(const std::string& name) const {
    for (const auto& [n, table] : groups)
        if (n == name) return &table;
    return nullptr;
}

void LightLerper::LerpBetweenGroups(const std::string& startingGroup, const std::string& newGroup,
                                    bool waitForFirstGroup) {
    startRoutine(LerpLightGroups(startingGroup, newGroup, false, waitForFirstGroup));
}

void LightLerper::InstantChangeGroups(const std::string& startingGroup, const std::string& newGroup) {
    startRoutine(LerpLightGroups(startingGroup, newGroup, false, false));
}

std::vector<std::pair<lv::Light*, float>> LightLerper::resolve(const std::string& groupName,
                                                               const LightTable& table) const {
    std::vector<std::pair<lv::Light*, float>> out;
    for (const auto& [name, intensity] : table) {
        lv::GameObject* o = gameObject().find(groupName + "/" + name);
        lv::Light* light = o ? o->getComponent<lv::Light>() : nullptr;
        if (!light) {
            world().log.fault("LightLerper on " + gameObject().path(), "no light at " + groupName + "/" + name);
            continue;
        }
        out.emplace_back(light, intensity);
    }
    return out;
}

lv::Routine LightLerper::LerpLightGroups(std::string startingGroup, std::string newGroup, bool instant,
                                         bool waitForFinish) {
    const LightTable* from = group(startingGroup);
    const LightTable* to = group(newGroup);
    for (const std::string* missing : {from ? nullptr : &startingGroup, to ? nullptr : &newGroup})
        if (missing) world().log.fault("LightLerper", "there is no light group \"" + *missing + "\"");
    if (!from || !to) co_return;

    const auto oldLights = resolve(startingGroup, *from);
    const auto newLights = resolve(newGroup, *to);
    const lv::Clock& clock = world().clock;
    auto fraction = [&](double startTime) {
        return std::clamp(float((clock.time - startTime) / transitionTime), 0.f, 1.f);
    };

    if (instant) {
        for (auto& [light, stored] : oldLights) light->intensity = 0;
        for (auto& [light, stored] : newLights) light->intensity = stored;
        co_return;
    }

    double startTime = clock.time;
    double endTime = startTime + transitionTime;
    while (clock.time <= endTime) {
        const float t = fraction(startTime);
        for (auto& [light, stored] : oldLights) light->intensity = stored + t * (0 - stored);
        if (!waitForFinish)
            for (auto& [light, stored] : newLights) light->intensity = t * stored;
        co_await lv::EndOfFrame{};
    }
    for (auto& [light, stored] : oldLights) light->intensity = 0;

    if (waitForFinish) {
        startTime = clock.time;
        endTime = startTime + transitionTime;
        while (clock.time <= endTime) {
            const float t = fraction(startTime);
            for (auto& [light, stored] : newLights) light->intensity = t * stored;
            co_await lv::EndOfFrame{};
        }
    }
    for (auto& [light, stored] : newLights) light->intensity = stored;
}

} // namespace app
