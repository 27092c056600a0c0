// The looks of the three views, as groups of directional lights below "Lights".
//
// The face looks along +z towards the camera. A light's forward axis is the direction the light
// travels: Euler (pitch, yaw, 0) with yaw 180 points back at the face from the camera's side.
#include "scene/lights.hpp"

#include "app/light_lerper.hpp"
#include "engine/render_data.hpp"
#include "engine/world.hpp"

namespace scene {

namespace {

struct LightSpec {
    const char* name;
    lv::Vec3 euler;
    lv::Color color;
    float intensity;
};

void addGroup(lv::GameObject& root, const char* group, std::initializer_list<LightSpec> lights) {
    lv::GameObject* g = root.createChild(group);
    for (const LightSpec& s : lights) {
        lv::GameObject* o = g->createChild(s.name);
        o->setLocalEulerAngles(s.euler);
        auto* light = o->addComponent<lv::Light>();
        light->type = lv::Light::Type::Directional;
        light->color = s.color;
        light->intensity = s.intensity;
    }
}

} // namespace

void buildLights(lv::World& world) {
    lv::GameObject* root = world.createRoot("Lights");
    root->addComponent<app::LightLerper>();

    const lv::Color warm{1.00f, 0.96f, 0.90f, 1};
    const lv::Color cool{0.86f, 0.92f, 1.00f, 1};
    const lv::Color white{1, 1, 1, 1};
    // The regular view: a warm key from the upper left, a cool fill from the right and a rim
    // from behind that separates the head from the backdrop.
    addGroup(*root, "Default",
             {{"Key Light", {35, 155, 0}, warm, 1.0f},
              {"Fill Light", {10, 215, 0}, cool, 0.45f},
              {"Rim Light", {25, 10, 0}, white, 0.3f}});
    // The muscle view: brighter and more even, so that every muscle reads from any orbit.
    addGroup(*root, "Muscle View",
             {{"Key Light", {30, 165, 0}, white, 1.1f},
              {"Fill Light", {5, 200, 0}, cool, 0.65f},
              {"Top Light", {80, 180, 0}, white, 0.4f},
              {"Back Light", {20, 0, 0}, white, 0.35f}});
    // The pupil view: a dim examination room; the flashlight brings the light.
    addGroup(*root, "Pupils",
             {{"Room Light", {40, 170, 0}, warm, 0.3f},
              {"Fill Light", {10, 200, 0}, cool, 0.15f}});
}

} // namespace scene
