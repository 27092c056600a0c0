// The feedback panel: a dimmed screen with a centred card. The card is 350 x 540 layout units,
// which fits a phone held upright (360 units wide or more) and sits in the middle of a tablet; on
// a low screen (a phone held sideways) it is 620 x 340 with the stars and the mail link on the
// left and the comment on the right. Every control is at least 48 units tall.
//
//   Feedback Panel          FeedbackPanel, fading group; a dim backdrop that holds the touches
//     Card                  the card's surface, title, mail link and close control
//       Title, Mail Button, Close Button
//     Valid                 the form, over the card
//       Prompt, Stars (Star 1 .. Star 5), Comment Field (Text, Placeholder), Send Button
//     Invalid               the notice, over the card
//       Text
#include "scene/feedback.hpp"

#include "app/feedback_panel.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/pointer_trigger.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/semantics.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/world.hpp"
#include "scene/ui_kit.hpp"

namespace scene {

namespace {

using lv::Vec2;

constexpr Vec2 kCardHalf{175, 270};
constexpr Vec2 kLowCardHalf{310, 170};
constexpr float kLowColumn = 284; // the left column's width on a low screen: the five stars
constexpr float kInset = 20;
constexpr int kStars = 5;
constexpr float kStarSize = 52;
constexpr float kStarGap = 6;

// A box inside the card, given by its distance from the card's top and its height.
lv::GameObject* row(lv::GameObject& parent, std::string name, float fromTop, float height,
                    float inset = kInset) {
    return ui::rect(parent, std::move(name), {0, 1}, {1, 1}, {inset, -fromTop - height}, {-inset, -fromTop});
}

// The card's box, for the card itself and the two layers above it.
lv::GameObject* cardBox(lv::GameObject& panel, std::string name) {
    lv::GameObject* box =
        ui::rect(panel, std::move(name), {0.5f, 0.5f}, {0.5f, 0.5f}, Vec2{0, 0} - kCardHalf, kCardHalf);
    ui::lowPlacement(*box, {0.5f, 0.5f}, {0.5f, 0.5f}, Vec2{0, 0} - kLowCardHalf, kLowCardHalf);
    return box;
}

// On a low screen: a box in the left column, from `fromTop` below the card's top, `height` tall.
void leftColumn(lv::GameObject& o, float fromTop, float height) {
    ui::lowPlacement(o, {0, 1}, {0, 1}, {kInset, -fromTop - height}, {kInset + kLowColumn, -fromTop});
}
// On a low screen: a box in the right column between `fromTop` and `fromBottom`.
void rightColumn(lv::GameObject& o, float fromTop, float fromBottom) {
    ui::lowPlacement(o, {0, 0}, {1, 1}, {2 * kInset + kLowColumn, fromBottom}, {-kInset, -fromTop});
}

lv::Button* textButton(lv::GameObject& o, const std::string& caption, lv::Color surface, lv::Color ink) {
    return ui::button(o, {.caption = caption, .surface = surface, .ink = ink});
}

void buildStars(lv::GameObject& valid, app::FeedbackPanel& panel) {
    const float width = kStars * kStarSize + (kStars - 1) * kStarGap;
    lv::GameObject* stars =
        ui::rect(valid, "Stars", {0.5f, 1}, {0.5f, 1}, {-width / 2, -104 - kStarSize}, {width / 2, -104});
    leftColumn(*stars, 120, kStarSize);
    panel.starParent = stars;
    for (int i = 1; i <= kStars; ++i) {
        const float x = (i - 1) * (kStarSize + kStarGap);
        lv::GameObject* star =
            ui::rect(*stars, "Star " + std::to_string(i), {0, 0}, {0, 0}, {x, 0}, {x + kStarSize, kStarSize});
        star->tag = ui::kIgnoreTag;
        lv::Image* img = ui::image(
            *star, {.color = panel.normalColor, .shape = lv::Image::Shape::Icon, .catchesPointer = true});
        img->icon = "star";
        auto* button = star->addComponent<lv::Button>();
        button->targetGraphic = img;
        ui::describe(*star, i == 1 ? "1 star" : std::to_string(i) + " stars");
        button->onClick.add([&panel, i] { panel.SetRating(i); });
        auto* hover = star->addComponent<lv::PointerTrigger>();
        hover->onPointerEnterEvent.add([&panel, i](const lv::PointerEventData&) { panel.StarHoverStart(i); });
        hover->onPointerExitEvent.add([&panel](const lv::PointerEventData&) { panel.StarHoverStop(); });
    }
}

void buildCommentField(lv::GameObject& valid, app::FeedbackPanel& panel) {
    lv::GameObject* field = row(valid, "Comment Field", 176, 170);
    rightColumn(*field, 72, 92);
    field->tag = ui::kIgnoreTag;
    lv::Image* bg = ui::image(*field, {.color = {0.95f, 0.96f, 0.98f, 1},
                                       .shape = lv::Image::Shape::RoundedRect,
                                       .radius = 10,
                                       .catchesPointer = true});
    auto* input = field->addComponent<lv::TextInput>();
    input->lineType = lv::TextInput::LineType::MultiLine;
    input->characterLimit = 1000;
    input->targetGraphic = bg;
    lv::GameObject* text = ui::rect(*field, "Text", {0, 0}, {1, 1}, {12, 10}, {-12, -10});
    input->textComponent =
        ui::text(*text, "", ui::kBody, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Top);
    lv::GameObject* hint = ui::rect(*field, "Placeholder", {0, 0}, {1, 1}, {12, 10}, {-12, -10});
    input->placeholder = ui::text(*hint, "Tell us what you like, or what we could do better", ui::kBody,
                                  ui::kMuted, lv::Text::HAlign::Left, lv::Text::VAlign::Top);
    input->onValueChanged.add([&panel](const std::string&) { panel.CheckIfCanSubmit(); });
    panel.feedbackField = input;
}

} // namespace

void buildFeedbackPanel(lv::GameObject& canvas) {
    lv::GameObject* root = ui::rect(canvas, "Feedback Panel", {0, 0}, {1, 1});
    auto* group = root->addComponent<lv::FadingGroup>();
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    // The dim backdrop holds every touch outside the card, so the eyes stay still behind it.
    root->tag = ui::kIgnoreTag;
    ui::image(*root, {.color = {0.04f, 0.06f, 0.10f, 0.55f}, .catchesPointer = true});
    root->addComponent<lv::Button>();
    ui::describe(*root, "Your feedback")->role = lv::Semantics::Role::Form;

    auto* panel = root->addComponent<app::FeedbackPanel>();
    panel->recipients = {"feedback@lorvane.app"};
    panel->subject = "Lorvane feedback";
    // Both at 3:1 or more against the white card, as the shape of a control must be.
    panel->normalColor = {0.50f, 0.55f, 0.63f, 1};
    panel->highlightedColor = {0.80f, 0.52f, 0.02f, 1};

    lv::GameObject* card = cardBox(*root, "Card");
    card->tag = ui::kIgnoreTag;
    ui::image(*card, {.color = {1, 1, 1, 1},
                      .shape = lv::Image::Shape::RoundedRect,
                      .radius = 18,
                      .catchesPointer = true});
    lv::GameObject* title = row(*card, "Title", 18, 40, kInset);
    title->getComponent<lv::RectTransform>()->offsetMax.x = -64; // leaves room for the close control
    leftColumn(*title, 18, 40);
    ui::text(*title, "Your feedback", ui::kTitle, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle,
             true);
    lv::GameObject* close = ui::rect(*card, "Close Button", {1, 1}, {1, 1}, {-62, -62}, {-10, -10});
    lv::Button* closeButton = ui::iconButton(*close, "close", "", {0.93f, 0.95f, 0.97f, 1});
    ui::describe(*close, "Close", true);
    lv::GameObject* mail = ui::rect(*card, "Mail Button", {0, 0}, {1, 0}, {kInset, 20}, {-kInset, 72});
    ui::lowPlacement(*mail, {0, 0}, {0, 0}, {kInset, 20}, {kInset + kLowColumn, 72});
    lv::Button* mailButton =
        textButton(*mail, "Write us an e-mail instead", {0.93f, 0.95f, 0.97f, 1}, ui::kAccent);

    lv::GameObject* valid = cardBox(*root, "Valid");
    lv::GameObject* prompt = row(*valid, "Prompt", 66, 30);
    leftColumn(*prompt, 72, 30);
    ui::text(*prompt, "How do you like Lorvane?", ui::kHeading, ui::kInk, lv::Text::HAlign::Center);
    buildStars(*valid, *panel);
    buildCommentField(*valid, *panel);
    lv::GameObject* send = row(*valid, "Send Button", 362, 52);
    ui::lowPlacement(*send, {0, 0}, {1, 0}, {2 * kInset + kLowColumn, 20}, {-kInset, 72});
    lv::Button* sendButton = textButton(*send, "Send feedback", ui::kAccent, {1, 1, 1, 1});
    panel->submitButton = send;
    send->setActive(false); // shown once a rating and a comment are there

    lv::GameObject* invalid = cardBox(*root, "Invalid");
    lv::GameObject* notice = row(*invalid, "Text", 90, 300, kInset + 8);
    ui::lowPlacement(*notice, {0, 0}, {1, 1}, {kInset + 8, 84}, {-kInset - 8, -70});
    ui::text(*notice, "", ui::kHeading, ui::kInk, lv::Text::HAlign::Center, lv::Text::VAlign::Middle);

    closeButton->onClick.add([panel] { panel->CloseFeedbackScreen(); });
    mailButton->onClick.add([panel] { panel->DirectEmail(); });
    sendButton->onClick.add([panel] { panel->SendFeedback(); });
    if (lv::GameObject* opener = canvas.find("Lerp Targets/Top Elements/Feedback Button"))
        if (auto* b = opener->getComponent<lv::Button>())
            b->onClick.add([panel] { panel->OpenFeedbackScreen(); });
}

} // namespace scene
