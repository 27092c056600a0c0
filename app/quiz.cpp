// Sections: the answers; the record's text; the component (rounds, hiding, marking).
#include "app/quiz.hpp"

#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/hess_chart_view.hpp"
#include "app/motility_model.hpp"

#include "engine/services.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <charconv>

namespace app {

// ---- The answers --------------------------------------------------------------------------------

namespace {

std::optional<QuizNerve> familyOf(cranialNerves n) {
    switch (n) {
    case cranialNerves::CNIIIFullNoPup:
    case cranialNerves::CNIIIFullPup:
    case cranialNerves::CNIIIPartialNoPup:
    case cranialNerves::CNIIIPartialPup:
        return QuizNerve::CNIII;
    case cranialNerves::CNIV:
        return QuizNerve::CNIV;
    case cranialNerves::CNVI:
        return QuizNerve::CNVI;
    default:
        return std::nullopt;
    }
}

bool allFull(const EyeCase& e) {
    return std::all_of(e.strengths.begin(), e.strengths.end(), [](float s) { return s >= 1.f; });
}

} // namespace

QuizAnswer answerOf(const CaseState& c) {
    QuizAnswer a;
    std::optional<QuizNerve> family;
    bool several = false, right = false, left = false;
    for (const auto& [eye, isRight] : {std::pair{&c.right, true}, std::pair{&c.left, false}})
        for (cranialNerves n : kCasePalsies) {
            if (!hasPalsy(eye->palsies, n)) continue;
            (isRight ? right : left) = true;
            const std::optional<QuizNerve> f = familyOf(n);
            if (family && f != family) several = true;
            family = f;
            if (n == cranialNerves::CNIIIFullPup || n == cranialNerves::CNIIIPartialPup)
                a.pupil = QuizPupil::Involved;
        }
    a.nerve = several ? QuizNerve::Several : family.value_or(QuizNerve::None);
    a.side = right && left ? QuizSide::Both : right ? QuizSide::Right : left ? QuizSide::Left : QuizSide::Neither;
    return a;
}

std::vector<const CasePreset*> quizPool() {
    std::vector<const CasePreset*> pool;
    for (const CasePreset& p : casePresets())
        if (allFull(p.state.right) && allFull(p.state.left)) pool.push_back(&p);
    return pool;
}

std::string_view nameOf(QuizNerve n) {
    switch (n) {
    case QuizNerve::CNIII: return "CN III";
    case QuizNerve::CNIV: return "CN IV";
    case QuizNerve::CNVI: return "CN VI";
    case QuizNerve::Several: return "Several nerves";
    case QuizNerve::None: break;
    }
    return "No nerve palsy";
}

std::string_view nameOf(QuizSide s) {
    switch (s) {
    case QuizSide::Right: return "Right";
    case QuizSide::Left: return "Left";
    case QuizSide::Both: return "Both";
    case QuizSide::Neither: break;
    }
    return "Neither";
}

std::string_view nameOf(QuizPupil p) {
    return p == QuizPupil::Involved ? "Pupil involved" : "Pupil spared";
}

// ---- The record's text --------------------------------------------------------------------------

std::string encodeQuizRecord(const QuizRecord& r) {
    std::string s = "1;" + std::to_string(r.correct) + ";" + std::to_string(r.asked) + ";";
    for (size_t i = 0; i < r.history.size(); ++i)
        s += (i ? "," : "") + r.history[i].name + ":" + (r.history[i].correct ? "1" : "0");
    return s;
}

namespace {

std::optional<int> count(std::string_view s) {
    int v = 0;
    if (s.empty() || s.size() > 9) return std::nullopt;
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (err != std::errc{} || end != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

bool plainName(std::string_view s) {
    return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

} // namespace

std::optional<QuizRecord> decodeQuizRecord(std::string_view text) {
    std::vector<std::string_view> fields;
    for (size_t at = 0;;) {
        const size_t semi = text.find(';', at);
        fields.push_back(text.substr(at, semi == std::string_view::npos ? std::string_view::npos : semi - at));
        if (semi == std::string_view::npos) break;
        at = semi + 1;
    }
    if (fields.size() != 4 || fields[0] != "1") return std::nullopt;
    QuizRecord r;
    const auto correct = count(fields[1]), asked = count(fields[2]);
    if (!correct || !asked || *correct > *asked) return std::nullopt;
    r.correct = *correct;
    r.asked = *asked;
    std::string_view list = fields[3];
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const size_t colon = item.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        const std::string_view name = item.substr(0, colon), mark = item.substr(colon + 1);
        if (!plainName(name) || (mark != "0" && mark != "1")) return std::nullopt;
        r.history.push_back({std::string(name), mark == "1"});
        if (r.history.size() > Quiz::kHistoryLength) return std::nullopt;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
        if (list.empty()) return std::nullopt; // a trailing comma
    }
    if (int(r.history.size()) > r.asked) return std::nullopt;
    return r;
}

// ---- The component ------------------------------------------------------------------------------

namespace {

void setActive(lv::GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

template <class E> std::optional<E> choiceOf(const std::vector<lv::Toggle*>& toggles) {
    for (size_t i = 0; i < toggles.size(); ++i)
        if (toggles[i] && toggles[i]->isOn()) return E(i);
    return std::nullopt;
}

} // namespace

std::string Quiz::words(std::string_view english) const {
    return std::string(lv::localize(world().services, english));
}

void Quiz::start() {
    setUp_ = true;
    setActive(strip, false);
    setActive(sheet, false);
    loadRecord();
    if (pending_) {
        Pending p = std::move(*pending_);
        pending_.reset();
        OpenCase(p.state, std::move(p.name));
    }
}

void Quiz::loadRecord() {
    recordLoaded_ = true;
    const std::optional<std::string> stored = world().services.store->get(kRecordKey);
    if (!stored) return;
    if (std::optional<QuizRecord> r = decodeQuizRecord(*stored)) {
        record_ = *r;
        return;
    }
    world().log.fault("Quiz", std::string("the stored \"") + kRecordKey + "\" is not a quiz record; a new one begins");
}

void Quiz::saveRecord() {
    if (!world().services.store->set(kRecordKey, encodeQuizRecord(record_)))
        world().log.fault("Quiz", std::string("the key-value store refused \"") + kRecordKey + "\"");
}

bool Quiz::canStart() const {
    return manager && motility && rightEye && leftEye && !active_ &&
           manager->currentMode == GameManager::gameMode::Regular && !manager->guiExpanded &&
           !manager->changingView();
}

bool Quiz::Start() {
    const std::vector<const CasePreset*> pool = quizPool();
    if (!canStart() || pool.empty()) return false;
    const CasePreset* p = pool[size_t(world().random.rangeInt(0, int(pool.size())))];
    if (!begin(p->state, std::string(p->name))) return false;
    preset_ = p;
    return true;
}

bool Quiz::OpenCase(const CaseState& state, std::string name) {
    // Before the first frame (the page's address at start-up) the eyes have not wired their
    // panels yet: the round begins at set-up.
    if (!setUp_) {
        pending_ = Pending{state, std::move(name)};
        return true;
    }
    if (active_) End();
    if (!canStart()) return false;
    if (!begin(state, std::move(name))) return false;
    preset_ = matchingPreset(state);
    return true;
}

bool Quiz::begin(const CaseState& state, std::string name) {
    if (manager->notCentered) manager->ReturnToCenter();
    case_ = state;
    case_.quiz = true;
    case_.view = GameManager::gameMode::Regular;
    case_.headTilt = 0;
    applyCase(case_, *rightEye, *leftEye, *motility, manager);
    caseName_ = std::move(name);
    preset_ = nullptr;
    active_ = true;
    answered_ = false;
    clearChoices();
    hide(true);
    setActive(strip, true);
    setActive(sheet, false);
    return true;
}

void Quiz::hide(bool on) {
    if (on)
        for (lv::Toggle* t : readoutToggles)
            if (t) t->setIsOn(false);
    if (on != hidden_)
        for (const Moved& m : movedWhileQuizzing)
            if (m.rect) {
                const float dy = on ? m.dy : -m.dy;
                m.rect->offsetMin.y += dy;
                m.rect->offsetMax.y += dy;
            }
    hidden_ = on;
    for (lv::GameObject* o : hiddenWhileQuizzing) setActive(o, !on);
    for (lv::Button* b : lockedWhileQuizzing)
        if (b) b->interactable = !on;
    if (hessChart) hessChart->notesHidden = on;
}

void Quiz::clearChoices() {
    for (auto* list : {&nerveChoices, &sideChoices, &pupilChoices})
        for (lv::Toggle* t : *list)
            if (t) t->setIsOn(false);
}

std::optional<QuizAnswer> Quiz::chosen() const {
    const auto n = choiceOf<QuizNerve>(nerveChoices);
    const auto s = choiceOf<QuizSide>(sideChoices);
    const auto p = choiceOf<QuizPupil>(pupilChoices);
    if (!n || !s || !p) return std::nullopt;
    return QuizAnswer{*n, *s, *p};
}

std::optional<QuizAnswer> Quiz::expected() const {
    if (!active_ || !answered_) return std::nullopt;
    return answerOf(case_);
}

void Quiz::OpenQuestion() {
    if (!active_) return;
    setActive(sheet, true);
    setActive(questionPart, !answered_);
    setActive(resultPart, answered_);
}

void Quiz::CloseQuestion() {
    setActive(sheet, false);
}

void Quiz::Check() {
    const std::optional<QuizAnswer> a = chosen();
    if (!active_ || answered_ || !a) return;
    answered_ = true;
    const QuizAnswer want = answerOf(case_);
    const bool correct = *a == want;
    if (!recordLoaded_) loadRecord();
    record_.asked += 1;
    record_.correct += correct ? 1 : 0;
    record_.history.push_back({caseName_, correct});
    if (record_.history.size() > kHistoryLength)
        record_.history.erase(record_.history.begin(), record_.history.end() - kHistoryLength);
    saveRecord();

    auto fill = [&](std::string t, const std::string& a1, const std::string& a2 = {}) {
        for (auto [mark, with] : {std::pair<const char*, const std::string*>{"%1", &a1}, {"%2", &a2}})
            if (size_t at = t.find(mark); at != std::string::npos) t.replace(at, 2, *with);
        return t;
    };
    std::string text = words(correct ? "Correct." : "Not quite.") + "\n";
    if (preset_)
        text += words(preset_->title) + "\n" + words(preset_->description) + "\n";
    text += fill(words("Expected: %1"), words(nameOf(want.nerve)) + ", " + words(nameOf(want.side)) + ", " +
                                            words(nameOf(want.pupil)));
    text += "\n" + fill(words("Score: %1 of %2"), std::to_string(record_.correct), std::to_string(record_.asked));
    if (resultText) resultText->text = text;
    setActive(questionPart, false);
    setActive(resultPart, true);
    // The case may now be studied with every control.
    hide(false);
}

void Quiz::Next() {
    if (!active_) return;
    End();
    Start();
}

void Quiz::End() {
    if (!active_) return;
    active_ = false;
    if (!answered_ && rightEye) rightEye->ResetEyes();
    answered_ = false;
    hide(false);
    setActive(strip, false);
    setActive(sheet, false);
}

void Quiz::update() {
    // The strip belongs to the centred regular view; the other views have their own bars there,
    // and an open side panel its title.
    const bool regular = manager && manager->currentMode == GameManager::gameMode::Regular &&
                         !manager->guiExpanded && !manager->notCentered;
    setActive(strip, active_ && regular);
    if (checkButton) checkButton->interactable = active_ && !answered_ && chosen().has_value();
    if (stripText && active_) {
        std::string t = words(answered_ ? "Quiz: answered" : "Quiz: examine, then answer");
        if (stripText->text != t) stripText->text = t;
    }
}

} // namespace app
