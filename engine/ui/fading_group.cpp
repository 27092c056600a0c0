#include "engine/ui/fading_group.hpp"

#include <span>

namespace lv {

namespace {
template <class Groups> GroupState applied(GroupState s, const Groups& groups) {
    for (const FadingGroup* g : groups) {
        if (!g->enabled) continue;
        s.alpha *= g->alpha;
        s.interactable = s.interactable && g->interactable;
        s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
    }
    return s;
}
} // namespace

GroupState GroupState::with(const GameObject& o) const {
    return applied(*this, o.componentRange<FadingGroup>());
}

GroupState GroupState::with(const FadingGroup* const* first, const FadingGroup* const* last) const {
    return applied(*this, std::span<const FadingGroup* const>(first, last));
}

GroupState groupStateOf(const GameObject& o) {
    GroupState s;
    for (const GameObject* p = &o; p; p = p->parent()) s = s.with(*p);
    return s;
}

} // namespace lv
