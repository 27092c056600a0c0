// Fading groups: one opacity and two input switches for a whole subtree of the interface.
//
// alpha multiplies the opacity of every graphic below (and on) the group's object; interactable
// false makes every selectable control below refuse input (they still catch touches, so what lies
// behind them gets nothing); blocksRaycasts false makes every graphic below invisible to the
// pointer, so touches pass to whatever lies behind. Nested groups multiply their alphas and AND
// their switches. A disabled group, or one on an inactive object, has no effect.
#pragma once

#include "engine/object.hpp"

namespace lv {

class FadingGroup : public Component {
  public:
    LV_COMPONENT(FadingGroup)
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// The combined effect of every enabled group on an object and its ancestors.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // This state with the groups of one more object applied.
    GroupState with(const GameObject& o) const;
    // The same with the object's groups given, in component order.
    GroupState with(const FadingGroup* const* first, const FadingGroup* const* last) const;
};

GroupState groupStateOf(const GameObject& o);

} // namespace lv
