#include "scene/anatomy/dress.hpp"

#include "app/view_constants.hpp"
#include "engine/physics.hpp"
#include "engine/world.hpp"
#include "scene/anatomy/brows.hpp"
#include "scene/anatomy/eye.hpp"
#include "scene/anatomy/geometry.hpp"
#include "scene/anatomy/head.hpp"
#include "scene/anatomy/lids.hpp"
#include "scene/anatomy/muscles.hpp"
#include "scene/anatomy/props.hpp"
#include "scene/anatomy/skin.hpp"

namespace scene::anatomy {

namespace {
lv::GameObject* findOrCreate(lv::GameObject& parent, const std::string& name) {
    if (lv::GameObject* o = parent.findChild(name)) return o;
    return parent.createChild(name);
}

std::shared_ptr<lv::Mesh> mirrored(const std::shared_ptr<lv::Mesh>& right) {
    auto m = std::make_shared<lv::Mesh>(*right);
    mirrorX(*m);
    return m;
}

// What both eyes share; the left eye's meshes are mirror copies of the right eye's.
struct EyeParts {
    std::shared_ptr<lv::Mesh> eyeball, upperLid[2], lowerLid[2];
    std::vector<std::shared_ptr<lv::Material>> eyeMats;
    std::shared_ptr<lv::Material> skin, lashes;
    std::shared_ptr<lv::Texture> globe;
    MuscleModel muscles[2];
};

void dressEye(lv::World& world, bool right, lv::GameObject* regular, lv::GameObject* muscleView,
              const EyeParts& parts, EyeDressing& out, Dressing& all) {
    const auto& skin = parts.skin;
    const auto& lashes = parts.lashes;
    const int s = right ? 0 : 1;
    const std::string side = right ? "Right" : "Left";
    const lv::Vec3 centre{right ? kEyeCentreX : -kEyeCentreX, 0, 0};
    lv::GameObject* joint = world.require(right ? "Head Root/Eyes/right eye parent/eyeball_right_j"
                                                : "Head Root/Eyes/left eye parent/eyeball_left_j");

    if (regular) {
        lv::GameObject* model = findOrCreate(*regular, side + " Eyeball Model");
        auto* r = model->addComponent<lv::SkinnedMeshRenderer>();
        r->mesh = parts.eyeball;
        r->sharedMaterials = parts.eyeMats;
        r->bone = joint;
        r->setBlendShapeWeight(0, app::kRegularPupil);
        out.eyeball = r;

        lv::GameObject* upper = findOrCreate(*regular, side + " Upper Lid");
        upper->localPosition = centre;
        auto* ur = upper->addComponent<lv::MeshRenderer>();
        ur->mesh = parts.upperLid[s];
        ur->sharedMaterials = {skin, lashes};
        lv::GameObject* lower = findOrCreate(*regular, side + " Lower Lid");
        lower->localPosition = centre;
        auto* lr = lower->addComponent<lv::MeshRenderer>();
        lr->mesh = parts.lowerLid[s];
        lr->sharedMaterials = {skin, lashes};
        out.upperLid = upper;
        out.lowerLid = lower;
    }
    if (joint) {
        lv::GameObject* pupil = findOrCreate(*joint, side + " Pupil Centre");
        pupil->localPosition = kPupilCentre;
        out.pupilCentre = pupil;
    }
    if (muscleView) {
        const MuscleModel& model = parts.muscles[s]; // each eye's own mesh: it is posed by that eye
        MuscleMaterials mats = makeMuscleMaterials(parts.globe);
        lv::GameObject* root = findOrCreate(*muscleView, side + " Eye Muscles");
        root->localPosition = centre;
        auto add = [&](lv::GameObject* o, const std::vector<std::shared_ptr<lv::Material>>& m) {
            auto* r = o->addComponent<lv::SkinnedMeshRenderer>();
            r->mesh = model.mesh;
            r->sharedMaterials = m;
            for (size_t i = 0; i < model.mesh->blendShapes.size(); ++i) r->setBlendShapeWeight(i, 0);
            return r;
        };
        out.detailedModel = add(root, mats.model);
        out.highlight = add(findOrCreate(*root, "Highlight"), mats.highlight);
        out.darkening = add(findOrCreate(*root, "Darkening"), mats.darkening);
        lv::GameObject* colliders =
            findOrCreate(*root, right ? "Screen Left Muscle Colliders" : "Screen Right Muscle Colliders");
        auto* paths = root->addComponent<MusclePaths>();
        paths->globe = findOrCreate(*root, "Globe");
        paths->mesh = model.mesh;
        paths->layout = model.layout;
        out.globe = paths->globe;
        for (const MuscleCollider& c : model.colliders) {
            lv::GameObject* o = findOrCreate(*colliders, c.name);
            o->tag = "Eye Muscle Collider";
            placeMuscleCollider(*o, c);
            paths->colliders.push_back(o);
        }
        for (size_t i = 3; i < kMuscleSlotCount; ++i) {
            all.muscleHighlightingMaterials.push_back(mats.highlight[i]);
            all.muscleDarkeningMaterials.push_back(mats.darkening[i]);
        }
        if (!all.eyeMaterial) all.eyeMaterial = mats.eyeMaterial;
    }
}
} // namespace

Dressing dress(lv::World& world, const DressOptions& options) {
    Dressing out;
    out.flashlightStartingPos = kFlashlightStartingPos;
    out.paddleStartingPos = kPaddleStartingPos;

    auto opaque = makeOpaqueSkin();
    auto transparent = makeTransparentSkin();
    world.resources.addMaterial("Materials/Opaque Skin", opaque);
    world.resources.addMaterial("Materials/Transparent Skin", transparent);

    if (lv::GameObject* head = world.require("Head Root/Head")) {
        auto* r = head->addComponent<lv::SkinnedMeshRenderer>();
        r->mesh = makeHeadMesh();
        r->sharedMaterials = {opaque};
        out.head = r;
        // The parts that lie on the skin fade with it in the muscle view.
        auto part = [&](const std::string& name, std::shared_ptr<lv::Mesh> mesh,
                        std::vector<std::shared_ptr<lv::Material>> mats) {
            lv::GameObject* o = findOrCreate(*head, name);
            auto* pr = o->addComponent<lv::MeshRenderer>();
            pr->mesh = std::move(mesh);
            pr->sharedMaterials = std::move(mats);
            o->addComponent<SkinFadeFollower>()->skin = r;
        };
        part("Hair", makeHairMesh(), {makeHairMaterial()});
        part("Top", makeTopMesh(), {makeTopMaterial()});
        part("Brows", makeBrowMesh(), {makeBrowMaterial()});
    }
    lv::GameObject* regular = world.require("Head Root/Regular Eyes");
    lv::GameObject* muscleView = world.require("Head Root/Muscle View Models");
    EyeParts parts;
    parts.eyeball = makeEyeballMesh();
    parts.eyeMats = makeEyeballMaterials();
    parts.skin = opaque;
    parts.lashes = makeLashMaterial();
    parts.globe = makeGlobeTexture(*parts.eyeMats[EyeballSlots::Sclera]->texture,
                                   *parts.eyeMats[EyeballSlots::Iris]->texture);
    parts.upperLid[0] = makeLid(Lid::Upper, false);
    parts.lowerLid[0] = makeLid(Lid::Lower, false);
    parts.upperLid[1] = mirrored(parts.upperLid[0]);
    parts.lowerLid[1] = mirrored(parts.lowerLid[0]);
    parts.muscles[0] = makeMuscleModel(false);
    parts.muscles[1] = mirroredMuscleModel(parts.muscles[0]);
    dressEye(world, true, regular, muscleView, parts, out.right, out);
    dressEye(world, false, regular, muscleView, parts, out.left, out);

    auto setUp = options.setUpTool;
    world.resources.addTemplate("Flashlight", [setUp](lv::World& w, lv::GameObject* parent) {
        lv::GameObject* o = makeFlashlight(w, parent);
        if (setUp) setUp(*o);
        return o;
    });
    world.resources.addTemplate("Paddle", [setUp](lv::World& w, lv::GameObject* parent) {
        lv::GameObject* o = makePaddle(w, parent);
        if (setUp) setUp(*o);
        return o;
    });

    out.lightRoot = world.find("Lights");
    if (!out.lightRoot) out.lightRoot = world.createRoot("Lights");
    makeLightGroups(*out.lightRoot);

    out.gradient = world.findByName("Gradient");
    if (!out.gradient) {
        lv::GameObject* canvas = world.find("Canvas");
        out.gradient = canvas ? canvas->createChild("Gradient") : world.createRoot("Gradient");
        out.gradient->localScale = {app::kGradientWidth, 1.f, 1.f};
    }
    auto* g = out.gradient->getComponent<lv::MeshRenderer>();
    if (!g) g = out.gradient->addComponent<lv::MeshRenderer>();
    g->sharedMaterials = {makeGradientMaterial()};
    return out;
}

} // namespace scene::anatomy
