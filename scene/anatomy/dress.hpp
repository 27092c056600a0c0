// Dresses the rig that scene::buildScene made with its anatomy and props: finds the objects by
// their names (Head Root/Head, Head Root/Regular Eyes, Head Root/Muscle View Models, the eye
// joints under Head Root/Eyes) and adds
// - the head's SkinnedMeshRenderer with "Materials/Opaque Skin";
// - per eye, under Regular Eyes: "<Side> Eyeball Model" (SkinnedMeshRenderer bound to the eye's
//   joint, pupil blend shape at 40), "<Side> Upper Lid" and "<Side> Lower Lid" (lid shells with
//   lashes at the eye centre; the eye poses both) — objects that already exist
//   under those names are used, missing ones are created;
// - a "<Side> Pupil Centre" child of the eye's joint at the pupil (for pupilPositionRef);
// - per eye, under Muscle View Models: "<Side> Eye Muscles" with the muscle model, its overlay
//   children "Highlight" and "Darkening" (same mesh and blend shapes), and one capsule collider
//   per muscle, named exactly after the muscle and tagged "Eye Muscle Collider". The colliders'
//   parent is "Screen Left Muscle Colliders" for the right eye and "Screen Right Muscle
//   Colliders" for the left eye: the controller picks the right eye for a parent whose name
//   contains "Left" (the patient's right eye is on the screen's left). Each collider object's
//   forward axis runs along the muscle from its origin towards its insertion. A child "Globe"
//   carries the globe's turn: the model's MusclePaths poses the muscles and their colliders for
//   it.
// It registers "Materials/Opaque Skin", "Materials/Transparent Skin" and the templates
// "Flashlight" and "Paddle" in world.resources, builds the light groups under a root "Lights"
// and gives "Gradient" (found by name, or made under "Canvas") its backdrop material.
//
// What the components need is returned, for buildScene to link (Eye.eyeRenderer, eyelid,
// pupilPositionRef, detailedModel and its overlays; GameManager.head, eyeMaterial and the
// overlay material lists, the tools' starting positions; LightLerper on the light root).
// A rig object that cannot be found is reported by one log line and its part is skipped.
#pragma once

#include "engine/render_data.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace lv {
class World;
class SkinnedMeshRenderer;
} // namespace lv

namespace scene::anatomy {

struct EyeDressing {
    lv::SkinnedMeshRenderer* eyeball = nullptr; // blend shape 0: pupil
    lv::GameObject* upperLid = nullptr;         // the eye's `eyelid`
    lv::GameObject* lowerLid = nullptr;
    lv::GameObject* pupilCentre = nullptr; // pupilPositionRef
    lv::SkinnedMeshRenderer* detailedModel = nullptr;
    lv::SkinnedMeshRenderer* highlight = nullptr; // detailedModelLightening
    lv::SkinnedMeshRenderer* darkening = nullptr; // detailedModelDarkening
    lv::GameObject* globe = nullptr; // muscleViewGlobe: the muscle model follows its turns
};

struct Dressing {
    lv::SkinnedMeshRenderer* head = nullptr;
    EyeDressing right, left;
    // Both eyes' overlay materials (the shared ones the overlays start from).
    std::vector<std::shared_ptr<lv::Material>> muscleHighlightingMaterials, muscleDarkeningMaterials;
    std::shared_ptr<lv::Material> eyeMaterial;
    lv::GameObject* lightRoot = nullptr;
    lv::GameObject* gradient = nullptr;
    lv::Vec3 flashlightStartingPos, paddleStartingPos;
};

struct DressOptions {
    // Called on every spawned tool (after the template built it), to make it draggable.
    std::function<void(lv::GameObject& tool)> setUpTool;
};

Dressing dress(lv::World& world, const DressOptions& options = {});

} // namespace scene::anatomy
