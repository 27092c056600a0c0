// The examination views and their chooser, below "Canvas": the top bar's Examine button, the
// chooser card ("Examine Chooser") and one panel per view, all wired to app::Examination.
//
// Tree (names exact):
//   Canvas
//     Lerp Targets/Top Elements/Examine Button     opens the chooser
//     Examine Chooser        fading group: Dismiss (a touch beside the card), Card/Close Button,
//                            Card/Entries/<caption> Button, one per view
//     Nine Positions View    fading group: Back Button, Heading, Grid/<position> Tile (Picture, Label)
//     Hess Chart View        fading group: Back Button, Save Button, Charts/Left Eye Chart and
//                            Right Eye Chart (Title, Picture, Note)
//   Examination Camera       a camera that does not render: the nine positions' pictures
// The views are one table in examination.cpp: a view is added there with its key, icon, caption
// and the function that builds its panel.
#pragma once

namespace lv {
class GameObject;
}
namespace app {
class MotilityModel;
}

namespace scene {

void buildExamination(lv::GameObject& canvas, lv::GameObject& topBar, app::MotilityModel& model);

} // namespace scene
