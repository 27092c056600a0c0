// LightLerper: the scene's lights in named groups, one group per look of the scene, and the
// crossfades between them.
//
// Contract
// - Sits on the light root. Each direct child of the root is a group named by its object name;
//   each direct child of a group that carries an lv::Light is one light of that group, keyed by
//   its object name. Anything else (children without a light, deeper objects) is ignored.
// - One instance: at creation the first LightLerper registers itself in `singleton`; a later one
//   removes itself (the component only). Callers reach the component through `singleton`.
// - Once before the first frame the table `groups` is built in sibling order with the intensity
//   the scene gave every light, and every light outside `defaultMode` is switched off. The table
//   is never changed afterwards: its intensities are the targets of every blend.
// - A blend (LerpBetweenGroups, InstantChangeGroups) runs as a routine: its first step inside the
//   call, then once per frame after drawing. Values are absolute and linear in the frame time:
//   old lights go from their stored intensity to 0, new lights from 0 to theirs, over
//   `transitionTime` (twice that, one after the other, when waiting for the first group). Blends
//   are independent; one started while another runs runs beside it and the later write wins.
// - It touches nothing but light intensities.
// - Errors: a repeated group name, or a repeated light name within a group, is logged and ends
//   the build there; an unknown group name given to a blend is logged and the blend does
//   nothing. A recorded light that is no longer at its path when a blend starts is left out of
//   that blend with one log line. The lights live as long as the scene.
#pragma once

#include "engine/object.hpp"

#include <string>
#include <utility>
#include <vector>

namespace lv {
class Light;
}

namespace app {

class LightLerper : public lv::Component {
  public:
    LV_COMPONENT(LightLerper)
    ~LightLerper() override;

    // Light name -> intensity the scene gave it, in sibling order.
    using LightTable = std::vector<std::pair<std::string, float>>;
    // Group name -> its lights, in sibling order.
    using GroupTable = std::vector<std::pair<std::string, LightTable>>;

    static inline LightLerper* singleton = nullptr;

    std::string defaultMode = "Default";
    GroupTable groups;
    float transitionTime = 2; // seconds, > 0

    void awake() override;
    void start() override;

    // Starts the blend from `startingGroup` to `newGroup` and returns at once. With
    // waitForFirstGroup the old group fades out completely before the new one fades in.
    void LerpBetweenGroups(const std::string& startingGroup, const std::string& newGroup,
                           bool waitForFirstGroup);
    // The same blend as LerpBetweenGroups(startingGroup, newGroup, false): it takes transitionTime too.
    void InstantChangeGroups(const std::string& startingGroup, const std::string& newGroup);

    // The stored lights of a group, or nullptr for a name that is not in `groups`.
    const LightTable* group(const std::string& name) const;

  private:
    lv::Routine LerpLightGroups(std::string startingGroup, std::string newGroup, bool instant,
                                bool waitForFinish);
    void buildTable();
    // The lights of a stored group, found by path below the light root, in the table's order.
    std::vector<std::pair<lv::Light*, float>> resolve(const std::string& groupName,
                                                      const LightTable& table) const;
};

} // namespace app
