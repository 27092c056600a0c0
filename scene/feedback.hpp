// The feedback panel below "Canvas": "Canvas/Feedback Panel" with its FeedbackPanel, the form
// ("Valid"), the notice ("Invalid/Text"), the mail link and the close control, bound to the
// panel's operations; and the top bar's "Feedback Button", which opens it.
#pragma once

namespace lv {
class GameObject;
}

namespace scene {

// Builds the panel as the last child of `canvas`, so that it lies over everything else.
void buildFeedbackPanel(lv::GameObject& canvas);

} // namespace scene
