#include "scene/reflection_dots.hpp"

#include "app/corneal_reflexes.hpp"
#include "app/game_manager.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"
#include "scene/anatomy/eye.hpp"
#include "scene/anatomy/head.hpp"
#include "scene/ui_kit.hpp"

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

lv::GameObject* makeDot(lv::GameObject& parent, const std::string& name, const std::shared_ptr<lv::Mesh>& mesh,
                        const std::shared_ptr<lv::Material>& material, bool right) {
    const float side = right ? 1.f : -1.f;
    lv::GameObject* dot = parent.createChild(name);
    dot->localPosition = {side * (anatomy::kEyeCentreX - kDotInward), kDotRise, anatomy::kCorneaApexZ + kDotLift};
    auto* r = dot->addComponent<lv::MeshRenderer>();
    r->mesh = mesh;
    r->sharedMaterials = {material};
    return dot;
}

// The readout's switches sit on the eye panels, under "Deviations", beside the deviation
// readout's; its text hangs below the top bar from the canvas itself (below the deviation
// readout), so that it stays in place while the regular interface is scaled away for the pupil
// view.
void buildReadout(lv::World& world, app::CornealReflexes& reflexes) {
    lv::GameObject* canvas = world.find("Canvas");
    if (!canvas) {
        return world.log.fault("Corneal reflexes", "no canvas for the Hirschberg readout");
    }
    const char* panels[2] = {"Right Eye Panel", "Left Eye Panel"};
    for (int i = 0; i < 2; ++i) {
        const std::string path = std::string("Canvas/Lerp Targets/") + panels[i] +
                                 "/Scroll View/Viewport/Content/Deviations/Hirschberg Toggle";
        lv::GameObject* t = world.require(path);
        reflexes.readoutToggles[i] = t ? t->getComponent<lv::Toggle>() : nullptr;
    }

    // Four lines under the top bar (which ends at 0.92 of the screen's height), below the
    // deviation readout's two.
    lv::GameObject* box = ui::rect(*canvas, "Hirschberg Readout", {0, 0.92f}, {1, 0.92f}, {12, -158}, {-12, -58});
    ui::image(*box, {1, 1, 1, 0.8f}, lv::Image::Shape::RoundedRect, ui::kRadius, false);
    lv::GameObject* textObj = ui::rect(*box, "Text", {0, 0}, {1, 1}, {12, 6}, {-12, -6});
    reflexes.readoutText = ui::text(*textObj, "", ui::kBody, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle);
    box->setActive(false);
    reflexes.readout = box;
}

} // namespace

lv::GameObject* buildReflectionDots(lv::World& world) {
    lv::GameObject* head = world.require("Head Root");
    if (!head) return nullptr;
    lv::GameObject* dots = head->findChild("Reflection Dots");
    if (!dots) dots = head->createChild("Reflection Dots");
    auto mesh = makeDisc();
    auto material = makeDotMaterial();
    lv::GameObject* right = makeDot(*dots, "Right Reflection Dot", mesh, material, true);
    lv::GameObject* left = makeDot(*dots, "Left Reflection Dot", mesh, material, false);

    lv::GameObject* holder = head->createChild("Corneal Reflexes");
    auto* reflexes = holder->addComponent<app::CornealReflexes>();
    reflexes->viewerDots = {right, left};
    reflexes->torchDots = {makeDot(*holder, "Right Torch Reflex", mesh, material, true),
                           makeDot(*holder, "Left Torch Reflex", mesh, material, false)};
    for (lv::GameObject* d : reflexes->torchDots) d->setActive(false);
    reflexes->corneaRadius = anatomy::kCorneaRadius;
    reflexes->corneaApexZ = anatomy::kCorneaApexZ;
    if (auto* manager = world.findObjectOfType<app::GameManager>()) {
        reflexes->manager = manager;
        reflexes->rightEye = manager->rightEye;
        reflexes->leftEye = manager->leftEye;
    } else {
        world.log.fault("Corneal reflexes", "no GameManager with the eyes");
    }
    buildReadout(world, *reflexes);
    return dots;
}

} // namespace scene
