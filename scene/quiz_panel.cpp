// Sections: the choice chips; the strip; the sheet (question and verdict); the entry and the
// links.
#include "scene/quiz_panel.hpp"

#include "app/case_library.hpp"
#include "app/hess_chart_view.hpp"
#include "app/quiz.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/semantics.hpp"
#include "scene/eye_panels.hpp"
#include "scene/ui_kit.hpp"

#include <string>

namespace scene {

namespace {
using lv::Vec2;

constexpr float kSheetHalfWidth = 180;
constexpr float kChipHeight = 44;
constexpr float kGap = 8;
constexpr lv::Color kChipSurface{0.93f, 0.95f, 0.98f, 1};
constexpr lv::Color kChipChosen{0.74f, 0.85f, 0.97f, 1};

// ---- The choice chips ---------------------------------------------------------------------------

// A radio toggle drawn as a rounded chip that fills while chosen.
lv::Toggle* chip(lv::GameObject& parent, const std::string& name, std::string_view caption, lv::ToggleGroup& group,
                 Vec2 min, Vec2 max) {
    lv::GameObject* o = ui::rect(parent, name, {0, 1}, {0, 1}, min, max);
    o->tag = ui::kIgnoreTag;
    auto* t = o->addComponent<lv::Toggle>();
    t->targetGraphic = ui::image(*o, kChipSurface, lv::Image::Shape::RoundedRect, 10, true);
    lv::GameObject* fill = ui::rect(*o, "Chosen", {0, 0}, {1, 1});
    t->graphic = ui::image(*fill, kChipChosen, lv::Image::Shape::RoundedRect, 10, false);
    ui::label(*o, "Label", std::string(caption), ui::kBody, ui::kInk, lv::Text::HAlign::Center, 4, true);
    t->setGroup(&group);
    t->setIsOnWithoutNotify(false);
    return t;
}

// A heading and rows of chips, `perRow` to a row, from `top` downwards; returns the next top.
template <class E>
float choices(lv::GameObject& part, const char* name, const char* heading, std::initializer_list<E> values,
              int perRow, float top, float width, std::vector<lv::Toggle*>& out) {
    lv::GameObject* group = ui::rect(part, name, {0, 0}, {1, 1});
    auto* radio = group->addComponent<lv::ToggleGroup>();
    radio->allowSwitchOff = true;
    lv::GameObject* h = ui::rect(*group, "Heading", {0, 1}, {1, 1}, {0, -top - 24}, {0, -top});
    ui::text(*h, heading, ui::kHeading, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle, true);
    top += 28;
    int i = 0;
    const int n = int(values.size());
    for (E v : values) {
        const int row = i / perRow, col = i % perRow;
        const int inRow = std::min(perRow, n - row * perRow);
        const float w = (width - kGap * float(inRow - 1)) / float(inRow);
        const float x = float(col) * (w + kGap), y = top + float(row) * (kChipHeight + kGap);
        out.push_back(chip(*group, std::string(app::nameOf(v)), app::nameOf(v), *radio, {x, -y - kChipHeight},
                           {x + w, -y}));
        ++i;
    }
    const int rows = (n + perRow - 1) / perRow;
    return top + float(rows) * (kChipHeight + kGap) + 4;
}

} // namespace

app::Quiz* buildQuiz(lv::GameObject& canvas, app::GameManager& manager, app::Eye& rightEye, app::Eye& leftEye,
                     app::MotilityModel& motility, app::CaseLibrary* library, const EyePanel& rightPanel,
                     const EyePanel& leftPanel, std::vector<lv::Button*> locked) {
    auto* quiz = canvas.addComponent<app::Quiz>();
    quiz->manager = &manager;
    quiz->motility = &motility;
    quiz->rightEye = &rightEye;
    quiz->leftEye = &leftEye;

    // ---- The strip: below the top bar, over the middle of the screen ----------------------------
    lv::GameObject* strip = ui::rect(canvas, "Quiz Strip", {0.5f, 1}, {0.5f, 1}, {-170, -124}, {170, -64});
    ui::image(*strip, ui::kSurface, lv::Image::Shape::RoundedRect, ui::kRadius, true);
    strip->tag = ui::kIgnoreTag;
    ui::describe(*strip, "Quiz")->role = lv::Semantics::Role::Panel;
    lv::GameObject* stripText = ui::rect(*strip, "Text", {0, 0}, {1, 1}, {12, 0}, {-168, 0});
    quiz->stripText = ui::text(*stripText, "", ui::kBody, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle, true);
    quiz->stripText->localized = false; // written in the interface's language
    lv::GameObject* answer = ui::rect(*strip, "Answer Button", {1, 0.5f}, {1, 0.5f}, {-160, -22}, {-60, 22});
    lv::Button* answerButton = ui::button(*answer, {.caption = "Answer",
                                                    .surface = ui::kAccent,
                                                    .ink = {1, 1, 1, 1},
                                                    .captionSize = ui::kBody,
                                                    .captionInset = 4});
    lv::GameObject* end = ui::rect(*strip, "End Button", {1, 0.5f}, {1, 0.5f}, {-52, -22}, {-8, 22});
    lv::Button* endButton = ui::iconButton(*end, "close", "", {0.93f, 0.95f, 0.97f, 1});
    ui::describe(*end, "End the quiz");
    quiz->strip = strip;

    // ---- The sheet: a shade that holds every touch and a card in the middle ---------------------
    lv::GameObject* sheet = ui::rect(canvas, "Quiz Sheet", {0, 0}, {1, 1});
    ui::image(*sheet, {0.06f, 0.09f, 0.14f, 0.55f}, lv::Image::Shape::Rect, 0, true);
    sheet->tag = ui::kIgnoreTag;
    ui::describe(*sheet, "Quiz question")->role = lv::Semantics::Role::Panel;
    lv::GameObject* card = ui::rect(*sheet, "Card", {0.5f, 0}, {0.5f, 1}, {-kSheetHalfWidth, 16}, {kSheetHalfWidth, -16});
    ui::image(*card, {1, 1, 1, 1}, lv::Image::Shape::RoundedRect, ui::kRadius, true);
    card->tag = ui::kIgnoreTag;
    lv::GameObject* title = ui::rect(*card, "Title", {0, 1}, {1, 1}, {16, -56}, {-64, -8});
    ui::text(*title, "Which palsy is it?", ui::kTitle, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Middle, true);
    lv::GameObject* close = ui::rect(*card, "Close Button", {1, 1}, {1, 1}, {-56, -56}, {-8, -8});
    lv::Button* closeButton = ui::iconButton(*close, "close", "");
    ui::describe(*close, "Back to the patient", true);

    lv::GameObject* scroll = ui::rect(*card, "Scroll View", {0, 0}, {1, 1}, {16, 12}, {-16, -60});
    lv::GameObject* viewport = ui::rect(*scroll, "Viewport", {0, 0}, {1, 1});
    viewport->addComponent<lv::RectMask>();
    ui::image(*viewport, ui::kClear, lv::Image::Shape::Rect, 0, true);
    viewport->tag = ui::kIgnoreTag;
    constexpr float kContentHeight = 470;
    lv::GameObject* content = ui::rect(*viewport, "Content", {0, 1}, {1, 1}, {0, -kContentHeight}, {0, 0}, {0.5f, 1});
    auto* view = scroll->addComponent<lv::ScrollView>();
    view->viewport = viewport->getComponent<lv::RectTransform>();
    view->content = content->getComponent<lv::RectTransform>();
    const float width = 2 * kSheetHalfWidth - 32;

    using app::QuizNerve, app::QuizSide, app::QuizPupil;
    lv::GameObject* question = ui::rect(*content, "Question", {0, 0}, {1, 1});
    float top = 0;
    top = choices(*question, "Nerve", "Nerve",
                  {QuizNerve::CNIII, QuizNerve::CNIV, QuizNerve::CNVI, QuizNerve::Several, QuizNerve::None}, 3, top,
                  width, quiz->nerveChoices);
    top = choices(*question, "Side", "Side", {QuizSide::Right, QuizSide::Left, QuizSide::Both, QuizSide::Neither}, 4,
                  top, width, quiz->sideChoices);
    top = choices(*question, "Pupil", "Pupil", {QuizPupil::Involved, QuizPupil::Spared}, 2, top, width,
                  quiz->pupilChoices);
    lv::GameObject* check = ui::rect(*question, "Check Button", {0, 1}, {1, 1}, {0, -top - 8 - ui::kMinTouch}, {0, -top - 8});
    quiz->checkButton = ui::button(*check, {.caption = "Check the answer",
                                            .surface = ui::kAccent,
                                            .ink = {1, 1, 1, 1},
                                            .captionSize = ui::kBody});
    quiz->questionPart = question;

    lv::GameObject* result = ui::rect(*content, "Result", {0, 0}, {1, 1});
    lv::GameObject* resultText = ui::rect(*result, "Verdict", {0, 1}, {1, 1}, {0, -330}, {0, 0});
    quiz->resultText = ui::text(*resultText, "", ui::kBody, ui::kInk, lv::Text::HAlign::Left, lv::Text::VAlign::Top);
    quiz->resultText->localized = false; // put together in the interface's language
    ui::describe(*resultText, "Verdict")->role = lv::Semantics::Role::Status;
    lv::GameObject* next = ui::rect(*result, "Next Button", {0, 1}, {0.5f, 1}, {0, -340 - ui::kMinTouch}, {-4, -340});
    lv::Button* nextButton = ui::button(
        *next,
        {.caption = "Next case", .surface = ui::kAccent, .ink = {1, 1, 1, 1}, .captionSize = ui::kBody});
    lv::GameObject* study = ui::rect(*result, "Study Button", {0.5f, 1}, {1, 1}, {4, -340 - ui::kMinTouch}, {0, -340});
    lv::Button* studyButton = ui::button(
        *study,
        {.caption = "Study the case", .surface = kChipSurface, .ink = ui::kInk, .captionSize = ui::kBody});
    lv::GameObject* leave = ui::rect(*result, "End Quiz Button", {0, 1}, {1, 1}, {0, -396 - ui::kMinTouch}, {0, -396});
    lv::Button* leaveButton = ui::button(
        *leave,
        {.caption = "End the quiz", .surface = kChipSurface, .ink = ui::kInk, .captionSize = ui::kBody});
    quiz->resultPart = result;
    quiz->sheet = sheet;

    // ---- What a round hides and locks -----------------------------------------------------------
    for (const EyePanel* p : {&rightPanel, &leftPanel}) {
        if (!p->cranialNerveParent || !p->pupilNerveParent) continue;
        lv::GameObject* palsies = p->cranialNerveParent->parent();
        lv::GameObject* reflexes = p->pupilNerveParent->parent();
        lv::GameObject* groups = palsies ? palsies->parent() : nullptr;
        lv::GameObject* muscles = groups ? groups->findChild("Muscles") : nullptr;
        quiz->hiddenWhileQuizzing.insert(quiz->hiddenWhileQuizzing.end(), {palsies, muscles, reflexes});
        for (lv::Toggle* t : {p->readoutToggle, p->hirschbergToggle})
            if (t) {
                quiz->hiddenWhileQuizzing.push_back(&t->gameObject());
                quiz->readoutToggles.push_back(t);
            }
        // The deviations move up into the place of the hidden sections.
        lv::GameObject* deviations = groups ? groups->findChild("Deviations") : nullptr;
        lv::GameObject* from = palsies ? palsies->findChild("Palsies Heading") : nullptr;
        lv::GameObject* to = deviations ? deviations->findChild("Deviations Heading") : nullptr;
        if (from && to)
            if (auto* a = from->getComponent<lv::RectTransform>(); a)
                if (auto* b = to->getComponent<lv::RectTransform>(); b)
                    quiz->movedWhileQuizzing.push_back(
                        {deviations->getComponent<lv::RectTransform>(), a->offsetMax.y - b->offsetMax.y});
    }
    quiz->lockedWhileQuizzing = std::move(locked);
    quiz->hessChart = canvas.getComponentInChildren<app::HessChartView>(true);

    // ---- The entry in the Cases panel, and quiz links -------------------------------------------
    if (library) {
        lv::GameObject* casesSheet = canvas.findChild("Cases Panel") ? canvas.findChild("Cases Panel")->findChild("Sheet") : nullptr;
        if (casesSheet) {
            // A round for oneself, and the case shown as a quiz link for someone else.
            lv::GameObject* entry = ui::rect(*casesSheet, "Quiz Button", {0, 0}, {0.5f, 0}, {12, 20 + ui::kMinTouch},
                                             {-4, 20 + 2 * ui::kMinTouch});
            lv::Button* entryButton = ui::button(
                *entry,
                {.caption = "Quiz me", .surface = kChipSurface, .ink = ui::kInk, .captionSize = ui::kBody});
            ui::describe(*entry, "Quiz me on a hidden case");
            entryButton->onClick.add([quiz, library] {
                library->Close();
                quiz->Start();
            });
            lv::GameObject* shareQuiz = ui::rect(*casesSheet, "Share Quiz Button", {0.5f, 0}, {1, 0},
                                                 {4, 20 + ui::kMinTouch}, {-12, 20 + 2 * ui::kMinTouch});
            lv::Button* shareQuizButton = ui::button(*shareQuiz, {.caption = "Share as a quiz",
                                                                  .surface = kChipSurface,
                                                                  .ink = ui::kInk,
                                                                  .captionSize = ui::kBody});
            ui::describe(*shareQuiz, "Share the case shown as a quiz link");
            shareQuizButton->onClick.add([library] { library->Share(true); });
        }
        library->quizOpener = [quiz, library](const app::CaseState& s) {
            library->Close();
            const app::CasePreset* p = app::matchingPreset(s);
            return quiz->OpenCase(s, p ? std::string(p->name) : std::string("shared"));
        };
    }

    answerButton->onClick.add([quiz] { quiz->OpenQuestion(); });
    endButton->onClick.add([quiz] { quiz->End(); });
    closeButton->onClick.add([quiz] { quiz->CloseQuestion(); });
    quiz->checkButton->onClick.add([quiz] { quiz->Check(); });
    nextButton->onClick.add([quiz] { quiz->Next(); });
    studyButton->onClick.add([quiz] { quiz->CloseQuestion(); });
    leaveButton->onClick.add([quiz] { quiz->End(); });
    return quiz;
}

} // namespace scene
