// The reflection dots: one small bright catchlight in front of each cornea, where a lamp behind
// the viewer would reflect. They stay put while the eyes turn (as a reflection of a fixed lamp
// does) and are shown only in the regular view (GameManager.reflectionDots).
//
// Tree: "Head Root/Reflection Dots" with "Right Reflection Dot" and "Left Reflection Dot", each a
// MeshRenderer with a small disc facing the camera and an additive white material.
#pragma once

namespace lv {
class GameObject;
class World;
} // namespace lv

namespace scene {

// Builds the dots below "Head Root" (the object that breathing moves, so they move with the
// head); returns their parent, or nullptr (with one log line) when there is no "Head Root".
lv::GameObject* buildReflectionDots(lv::World& world);

} // namespace scene
