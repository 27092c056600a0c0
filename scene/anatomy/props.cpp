#include "scene/anatomy/props.hpp"

#include "engine/physics.hpp"
#include "engine/world.hpp"
#include "scene/anatomy/geometry.hpp"

#include <cmath>

namespace scene::anatomy {

namespace {
constexpr float kPi = 3.14159265f;

// A surface of revolution about z from a profile of (radius, z) points, with a colour per point.
void lathe(MeshBuilder& b, size_t slot, const std::vector<std::pair<float, float>>& profile,
           const std::vector<Color>& colors, int segments, Vec3 offset = {}) {
    std::vector<std::vector<uint32_t>> rows;
    for (size_t i = 0; i < profile.size(); ++i) {
        auto [r, z] = profile[i];
        // Normal from the profile's slope.
        auto prev = profile[i > 0 ? i - 1 : i], next = profile[i + 1 < profile.size() ? i + 1 : i];
        float dr = next.first - prev.first, dz = next.second - prev.second;
        std::vector<uint32_t> row;
        for (int j = 0; j <= segments; ++j) {
            float a = 2 * kPi * j / segments;
            Vec3 radial{std::cos(a), std::sin(a), 0};
            Vec3 n = (radial * dz - Vec3{0, 0, 1} * dr).normalized();
            if (n.sqrLength() == 0) n = radial;
            row.push_back(
                b.vertex(offset + radial * r + Vec3{0, 0, z}, n, {float(j) / segments, float(i)}, colors[i]));
        }
        rows.push_back(row);
    }
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        for (int j = 0; j < segments; ++j) {
            auto& m = b.mesh();
            uint32_t a = rows[i][j], c = rows[i + 1][j + 1];
            if ((m.positions[a] - m.positions[rows[i][j + 1]]).sqrLength() < 1e-12f &&
                (m.positions[rows[i + 1][j]] - m.positions[c]).sqrLength() < 1e-12f)
                continue;
            Vec3 out = m.normals[a] + m.normals[c];
            if ((m.positions[a] - m.positions[rows[i][j + 1]]).sqrLength() < 1e-12f)
                b.triangleFacing(slot, a, rows[i + 1][j + 1], rows[i + 1][j], out);
            else if ((m.positions[rows[i + 1][j]] - m.positions[c]).sqrLength() < 1e-12f)
                b.triangleFacing(slot, a, rows[i][j + 1], c, out);
            else
                b.quadFacing(slot, a, rows[i][j + 1], c, rows[i + 1][j], out);
        }
}

// A box with bevelled look from flat faces (for the clip).
void box(MeshBuilder& b, size_t slot, Vec3 c, Vec3 half, Color col) {
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.f, 1.f}) {
            Vec3 n = axes[a] * s, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            Vec3 fc = c + scale(n, half);
            Vec3 hu = scale(u, half), hv = scale(v, half);
            uint32_t p0 = b.vertex(fc - hu - hv, n, {0, 0}, col), p1 = b.vertex(fc + hu - hv, n, {1, 0}, col);
            uint32_t p2 = b.vertex(fc + hu + hv, n, {1, 1}, col), p3 = b.vertex(fc - hu + hv, n, {0, 1}, col);
            b.quadFacing(slot, p0, p1, p2, p3, n);
        }
}

std::shared_ptr<lv::Material> litMaterial(std::string name, Color c, float gloss, float spec) {
    auto m = std::make_shared<lv::Material>();
    m->name = std::move(name);
    m->color = c;
    m->floats = {{"_Glossiness", gloss}, {"_Specular", spec}, {"_Wrap", 0.15f}, {"_Rim", 0.2f}};
    return m;
}

std::shared_ptr<lv::Mesh> torchMesh() {
    auto mesh = std::make_shared<lv::Mesh>();
    mesh->name = "Pen Torch";
    MeshBuilder b(*mesh, 3);
    // Slot 0 barrel (anodised blue), 1 metal (head, tail cap, clip), 2 lens (glowing).
    const Color white{1, 1, 1, 1};
    lathe(b, 0,
          {{0.0f, -1.3f},
           {0.045f, -1.3f},
           {0.056f, -1.285f},
           {0.058f, -1.2f},
           {0.058f, -0.35f},
           {0.06f, -0.3f}},
          std::vector<Color>(6, white), 28);
    lathe(b, 1,
          {{0.06f, -0.3f},
           {0.064f, -0.27f},
           {0.064f, -0.2f},
           {0.07f, -0.12f},
           {0.072f, -0.03f},
           {0.068f, 0.f},
           {0.052f, 0.f},
           {0.05f, -0.01f}},
          std::vector<Color>(8, white), 28);
    lathe(b, 2, {{0.05f, -0.01f}, {0.03f, -0.004f}, {0.0f, 0.f}}, std::vector<Color>(3, white), 28);
    // The pocket clip along the top of the barrel.
    box(b, 1, {0, 0.072f, -0.95f}, {0.018f, 0.006f, 0.3f}, white);
    box(b, 1, {0, 0.064f, -1.24f}, {0.02f, 0.012f, 0.03f}, white);
    // Knurled grip rings: darker bands on the barrel.
    lathe(b, 1, {{0.0595f, -1.12f}, {0.0595f, -1.06f}}, {white, white}, 28);
    lathe(b, 1, {{0.0595f, -1.0f}, {0.0595f, -0.94f}}, {white, white}, 28);
    return mesh;
}

std::shared_ptr<lv::Mesh> beamMesh() {
    auto mesh = std::make_shared<lv::Mesh>();
    mesh->name = "Torch Beam";
    MeshBuilder b(*mesh, 1);
    // Two nested open cones, brighter at the lamp and fading out along the beam.
    for (int layer = 0; layer < 2; ++layer) {
        float spread = layer == 0 ? 0.12f : 0.2f;
        float strength = layer == 0 ? 0.6f : 0.3f;
        const int rings = 8, seg = 24;
        std::vector<std::vector<uint32_t>> rows;
        for (int i = 0; i <= rings; ++i) {
            float t = float(i) / rings;
            float z = 0.02f + t * 2.3f;
            float r = 0.035f + z * spread;
            float fade = strength * std::pow(1.f - t, 1.6f);
            std::vector<uint32_t> row;
            for (int j = 0; j <= seg; ++j) {
                float a = 2 * kPi * j / seg;
                Vec3 radial{std::cos(a), std::sin(a), 0};
                row.push_back(
                    b.vertex(radial * r + Vec3{0, 0, z}, radial, {float(j) / seg, t}, {1, 1, 1, fade}));
            }
            rows.push_back(row);
        }
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < seg; ++j)
                b.quadFacing(0, rows[i][j], rows[i][j + 1], rows[i + 1][j + 1], rows[i + 1][j],
                             mesh->normals[rows[i][j]]);
    }
    return mesh;
}

std::shared_ptr<lv::Mesh> paddleMesh() {
    auto mesh = std::make_shared<lv::Mesh>();
    mesh->name = "Occluder Paddle";
    MeshBuilder b(*mesh, 2);
    const Color white{1, 1, 1, 1};
    // Slot 0: the blade, a thick rounded disc facing +z; slot 1: the handle.
    const float r = 0.3f, t = 0.025f;
    lathe(b, 0,
          {{0.f, -t},
           {r - 0.02f, -t},
           {r - 0.004f, -t * 0.7f},
           {r, 0.f},
           {r - 0.004f, t * 0.7f},
           {r - 0.02f, t},
           {0.f, t}},
          std::vector<Color>(7, white), 40);
    // The handle hangs down from the blade: a lathe about z, turned to run along -y.
    lv::Mesh handle;
    MeshBuilder hb(handle, 1);
    lathe(hb, 0,
          {{0.f, 0.f},
           {0.035f, 0.f},
           {0.045f, 0.05f},
           {0.045f, 0.9f},
           {0.05f, 0.95f},
           {0.05f, 1.05f},
           {0.035f, 1.1f},
           {0.f, 1.11f}},
          std::vector<Color>(8, white), 18);
    lv::Quat turn = lv::angleAxis(90, Vec3::right()); // +z to -y
    uint32_t base = b.vertexCount();
    for (size_t i = 0; i < handle.positions.size(); ++i)
        b.vertex(turn * handle.positions[i] + Vec3{0, -r + 0.04f, 0}, turn * handle.normals[i], handle.uvs[i],
                 white);
    for (size_t i = 0; i < handle.submeshes[0].indices.size(); i += 3)
        b.triangle(1, base + handle.submeshes[0].indices[i], base + handle.submeshes[0].indices[i + 1],
                   base + handle.submeshes[0].indices[i + 2]);
    return mesh;
}
} // namespace

lv::GameObject* makeFlashlight(lv::World& world, lv::GameObject* parent) {
    lv::GameObject* root = parent ? parent->createChild("Flashlight") : world.createRoot("Flashlight");
    // Held a little below the eyes, tilted up towards them.
    root->localRotation = lv::angleAxis(-8, Vec3::right());
    auto* collider = root->addComponent<lv::CapsuleCollider>();
    collider->pointA = {0, 0, -1.3f};
    collider->pointB = {0, 0, 0};
    collider->radius = 0.14f;

    lv::GameObject* body = root->createChild("Body");
    auto* r = body->addComponent<lv::MeshRenderer>();
    r->mesh = torchMesh();
    auto lens = std::make_shared<lv::Material>();
    lens->name = "Torch Lens";
    lens->shader = "unlit";
    lens->color = {1.f, 0.97f, 0.86f, 1};
    r->sharedMaterials = {litMaterial("Torch Barrel", {0.16f, 0.24f, 0.42f, 1}, 0.75f, 0.55f),
                          litMaterial("Torch Metal", {0.78f, 0.79f, 0.82f, 1}, 0.9f, 0.9f), lens};

    lv::GameObject* beam = root->createChild("Beam");
    auto* br = beam->addComponent<lv::MeshRenderer>();
    br->mesh = beamMesh();
    auto glow = std::make_shared<lv::Material>();
    glow->name = "Torch Beam";
    glow->shader = "additive";
    glow->color = {1.f, 0.93f, 0.74f, 0.16f};
    glow->renderQueue = 3100;
    glow->floats["_Cull"] = 0;
    br->sharedMaterials = {glow};

    lv::GameObject* spot = root->createChild("Spot Light");
    auto* light = spot->addComponent<lv::Light>();
    light->type = lv::Light::Type::Spot;
    light->color = {1.f, 0.95f, 0.82f, 1};
    light->intensity = 1.4f;
    light->range = 12.f;
    light->spotAngle = 22.f;
    return root;
}

lv::GameObject* makePaddle(lv::World& world, lv::GameObject* parent) {
    lv::GameObject* root = parent ? parent->createChild("Paddle") : world.createRoot("Paddle");
    auto* collider = root->addComponent<lv::BoxCollider>();
    collider->center = {0, -0.55f, 0};
    collider->size = {0.62f, 1.75f, 0.12f};
    auto* r = root->addComponent<lv::MeshRenderer>();
    r->mesh = paddleMesh();
    r->sharedMaterials = {litMaterial("Paddle Blade", {0.09f, 0.1f, 0.13f, 1}, 0.45f, 0.25f),
                          litMaterial("Paddle Handle", {0.86f, 0.87f, 0.9f, 1}, 0.6f, 0.35f)};
    return root;
}

std::shared_ptr<lv::Material> makeGradientMaterial() {
    auto m = std::make_shared<lv::Material>();
    m->name = "Gradient";
    m->shader = "backdrop";
    m->colors["_TopColor"] = {0.80f, 0.85f, 0.90f, 1};
    m->colors["_BottomColor"] = {0.38f, 0.45f, 0.54f, 1};
    return m;
}

void makeLightGroups(lv::GameObject& lightRoot) {
    auto light = [](lv::GameObject* group, const char* name, Vec3 travels, Color c, float intensity) {
        lv::GameObject* o = group->createChild(name);
        o->localRotation = lv::lookRotation(travels.normalized());
        auto* l = o->addComponent<lv::Light>();
        l->type = lv::Light::Type::Directional;
        l->color = c;
        l->intensity = intensity;
    };
    // The face looks along +z; the camera sits in front of it. Key from above and the face's
    // right (the screen's left), fill from the other side, rim from behind.
    lv::GameObject* def = lightRoot.createChild("Default");
    light(def, "Key Light", {-0.45f, -0.5f, -0.74f}, {1.f, 0.96f, 0.9f, 1}, 0.78f);
    light(def, "Fill Light", {0.65f, -0.1f, -0.75f}, {0.82f, 0.88f, 1.f, 1}, 0.3f);
    light(def, "Rim Light", {0.25f, -0.55f, 0.8f}, {0.95f, 0.97f, 1.f, 1}, 0.45f);

    lv::GameObject* muscle = lightRoot.createChild("Muscle View");
    light(muscle, "Key Light", {-0.3f, -0.45f, -0.84f}, {1.f, 1.f, 1.f, 1}, 1.1f);
    light(muscle, "Fill Light", {0.6f, -0.2f, -0.77f}, {0.92f, 0.96f, 1.f, 1}, 0.65f);
    light(muscle, "Top Light", {0.f, -1.f, -0.1f}, {1.f, 1.f, 1.f, 1}, 0.5f);

    lv::GameObject* pupils = lightRoot.createChild("Pupils");
    light(pupils, "Room Light", {-0.4f, -0.6f, -0.7f}, {0.85f, 0.88f, 1.f, 1}, 0.22f);
    light(pupils, "Fill Light", {0.6f, -0.1f, -0.8f}, {0.7f, 0.75f, 0.9f, 1}, 0.08f);
}

} // namespace scene::anatomy
