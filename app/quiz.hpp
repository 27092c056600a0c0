// Quiz: a hidden case to examine and name. The app picks a case, hides every control and readout
// that would give it away, and asks which nerve, which side and whether the pupil is involved;
// the answer is marked, the case and its findings are explained, and a score and a history are
// kept in the key-value store.
//
// Contract
// - One Quiz sits on the interface root. Start() is taken from the regular view with its
//   interface in place and no view change under way (an open side panel is closed first); it
//   picks a case from quizPool() with the World's random source (seedable: the driver's seed),
//   writes it through the app's controls (applyCase), and hides what names it: the eye panels'
//   muscle, palsy and pupil-reflex sections and their deviation and Hirschberg readout switches
//   (`hiddenWhileQuizzing`; both readouts are switched off), and the controls that would undo or
//   reveal it (`lockedWhileQuizzing`: reset, muscle view, presentation; made inert). Everything
//   else stays: gaze following, the pupil view and its torch, the fixing eye, the model, and
//   whatever examination the scene adds.
// - The strip (`strip`) says a quiz runs and offers the question and the end; it shows in the
//   centred regular view only. The question
//   (`sheet`) holds one radio group per part; Check is taken once all three are chosen. Marking
//   compares with answerOf(case), shows the verdict, the case's title and findings, the expected
//   answer and the score, and records the round. Next starts another round; End leaves: an
//   unanswered case is cleared (the eyes reset) so that leaving reveals nothing, an answered one
//   stays for study; the hidden controls come back either way.
// - OpenCase(state, name) starts a round on a given case (a quiz link), ending a round that
//   runs: the same hiding, the same question; `name` is recorded (a preset's name, or
//   "shared"). Handed over before set-up (the page's address at start-up), it is kept and the
//   round begins at set-up.
// - The record is stored under kRecordKey as text: "1;<correct>;<asked>;<name>:<0|1>,..." with at
//   most kHistoryLength rounds, the newest last. A stored value that does not read as such is
//   logged once and set aside (the next round starts a new record); no other key is touched.
//   A store that refuses the record is logged; the round still counts for this run.
// - Frame loop thread only; the buttons' listeners run inside the toolkit's dispatch.
#pragma once

#include "app/cases.hpp"
#include "engine/object.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lv {
class Button;
class RectTransform;
class Text;
class Toggle;
} // namespace lv

namespace app {

class HessChartView;

enum class QuizNerve { CNIII, CNIV, CNVI, Several, None };
enum class QuizSide { Right, Left, Both, Neither };
enum class QuizPupil { Involved, Spared };

struct QuizAnswer {
    QuizNerve nerve = QuizNerve::None;
    QuizSide side = QuizSide::Neither;
    QuizPupil pupil = QuizPupil::Spared;
    bool operator==(const QuizAnswer&) const = default;
};

// The answer a case asks for: the nerves whose palsies are on (one family, several, or none),
// the eyes that have one, and whether a pupil-involving oculomotor palsy is among them.
QuizAnswer answerOf(const CaseState& c);
// The presets a quiz may ask: those whose every weakness comes from a nerve palsy (a weakened
// muscle on its own has no nerve, side or pupil to name), the healthy patient included.
std::vector<const CasePreset*> quizPool();

// English names (catalogue keys) of the choices, as the buttons show them.
std::string_view nameOf(QuizNerve n);
std::string_view nameOf(QuizSide s);
std::string_view nameOf(QuizPupil p);

struct QuizRound {
    std::string name;
    bool correct = false;
    bool operator==(const QuizRound&) const = default;
};
struct QuizRecord {
    int correct = 0, asked = 0;
    std::vector<QuizRound> history; // the newest last
    bool operator==(const QuizRecord&) const = default;
};
std::string encodeQuizRecord(const QuizRecord& r);
std::optional<QuizRecord> decodeQuizRecord(std::string_view text);

class Quiz : public lv::Component {
  public:
    LV_COMPONENT(Quiz)

    static constexpr const char* kRecordKey = "Quiz Record";
    static constexpr size_t kHistoryLength = 50;

    // ---- Scene links ----------------------------------------------------------------------------
    GameManager* manager = nullptr;
    MotilityModel* motility = nullptr;
    Eye* rightEye = nullptr;
    Eye* leftEye = nullptr;
    lv::GameObject* strip = nullptr;
    lv::GameObject* sheet = nullptr;
    lv::GameObject* questionPart = nullptr; // the choices and Check
    lv::GameObject* resultPart = nullptr;   // the verdict, Next and End
    lv::Text* resultText = nullptr;
    lv::Text* stripText = nullptr;
    lv::Button* checkButton = nullptr;
    std::vector<lv::Toggle*> nerveChoices, sideChoices, pupilChoices; // in enumeration order
    std::vector<lv::GameObject*> hiddenWhileQuizzing;
    std::vector<lv::Button*> lockedWhileQuizzing;
    HessChartView* hessChart = nullptr; // its palsied-eye note is held back while a round runs
    std::vector<lv::Toggle*> readoutToggles; // switched off while a quiz runs
    // Moved up by `dy` layout units while a quiz runs, into the place of what it hides.
    struct Moved {
        lv::RectTransform* rect = nullptr;
        float dy = 0;
    };
    std::vector<Moved> movedWhileQuizzing;

    // ---- Operations -----------------------------------------------------------------------------
    bool Start();
    bool OpenCase(const CaseState& state, std::string name);
    void OpenQuestion();
    void CloseQuestion();
    void Check();
    void Next();
    void End();

    bool active() const { return active_; }
    bool answered() const { return answered_; }
    // The chosen answer, once every part is chosen.
    std::optional<QuizAnswer> chosen() const;
    // Shown only once answered: the case's name and what it asked for.
    const std::string& caseName() const { return caseName_; }
    std::optional<QuizAnswer> expected() const;
    const QuizRecord& record() const { return record_; }

    void start() override;
    void update() override;

  private:
    bool canStart() const;
    bool begin(const CaseState& state, std::string name);
    void hide(bool on);
    void loadRecord();
    void saveRecord();
    void clearChoices();
    std::string words(std::string_view english) const;

    bool active_ = false;
    bool answered_ = false;
    CaseState case_;
    std::string caseName_;
    const CasePreset* preset_ = nullptr;
    QuizRecord record_;
    bool recordLoaded_ = false;
    bool hidden_ = false;
    bool setUp_ = false;
    struct Pending {
        CaseState state;
        std::string name;
    };
    std::optional<Pending> pending_; // a case handed over before set-up
};

} // namespace app
