#include "engine/ui/fading_group.hpp"

namespace lv {

GroupState GroupState::with(const GameObject& o) const {
    GroupState s = *this;
    for (const FadingGroup* g : o.componentRange<FadingGroup>()) {
        if (!g->enabled) continue;
        s.alpha *= g->alpha;
        s.interactable = s.interactable && g->interactable;
        s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
    }
    return s;
}

GroupState groupStateOf(const GameObject& o) {
    GroupState s;
    for (const GameObject* p = &o; p; p = p->parent()) s = s.with(*p);
    return s;
}

} // namespace lv
