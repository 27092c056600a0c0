#include "scene/reflection_dots.hpp"

#include "engine/render_data.hpp"
#include "engine/world.hpp"
#include "scene/anatomy/eye.hpp"
#include "scene/anatomy/head.hpp"

#include <cmath>
#include <memory>

namespace scene {

namespace {

constexpr float kDotRadius = 0.007f;
constexpr int kSegments = 12;
// Up and towards the nose of each cornea's apex, just in front of it.
constexpr float kDotRise = 0.022f;
constexpr float kDotInward = 0.012f;
constexpr float kDotLift = 0.004f;

// A flat disc in the x-y plane facing +z (the camera): a centre and a ring.
std::shared_ptr<lv::Mesh> makeDisc() {
    auto mesh = std::make_shared<lv::Mesh>();
    mesh->name = "Reflection Dot";
    mesh->positions.push_back({0, 0, 0});
    mesh->normals.push_back({0, 0, 1});
    mesh->uvs.push_back({0.5f, 0.5f});
    for (int i = 0; i < kSegments; ++i) {
        const float a = float(i) / kSegments * 360.f * lv::kDeg2Rad;
        mesh->positions.push_back({kDotRadius * std::cos(a), kDotRadius * std::sin(a), 0});
        mesh->normals.push_back({0, 0, 1});
        mesh->uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    lv::Mesh::SubMesh fan;
    for (int i = 0; i < kSegments; ++i) {
        // Counter-clockwise seen from +z.
        fan.indices.push_back(0);
        fan.indices.push_back(uint32_t(1 + i));
        fan.indices.push_back(uint32_t(1 + (i + 1) % kSegments));
    }
    mesh->submeshes.push_back(std::move(fan));
    return mesh;
}

std::shared_ptr<lv::Material> makeDotMaterial() {
    auto m = std::make_shared<lv::Material>();
    m->name = "Reflection Dot";
    m->shader = "additive";
    m->color = {0.85f, 0.85f, 0.85f, 1};
    m->renderQueue = 3100; // after the transparent cornea
    return m;
}

} // namespace

lv::GameObject* buildReflectionDots(lv::World& world) {
    lv::GameObject* head = world.require("Head Root");
    if (!head) return nullptr;
    lv::GameObject* dots = head->findChild("Reflection Dots");
    if (!dots) dots = head->createChild("Reflection Dots");
    auto mesh = makeDisc();
    auto material = makeDotMaterial();
    for (bool right : {true, false}) {
        const float side = right ? 1.f : -1.f;
        lv::GameObject* dot = dots->createChild(right ? "Right Reflection Dot" : "Left Reflection Dot");
        dot->localPosition = {side * (anatomy::kEyeCentreX - kDotInward), kDotRise,
                              anatomy::kCorneaApexZ + kDotLift};
        auto* r = dot->addComponent<lv::MeshRenderer>();
        r->mesh = mesh;
        r->sharedMaterials = {material};
    }
    return dots;
}

} // namespace scene
