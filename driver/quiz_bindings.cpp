// What the driver knows of the quiz: the op `quiz` and the quiz's part of `state`. While a round
// is unanswered nothing here names its case, and the case library's part of `state` is blanked.
#include "driver/app_bindings.hpp"

#include "app/case_library.hpp"
#include "app/case_link.hpp"
#include "app/quiz.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace lv::driver {

namespace {

using app::Quiz;

const char* nerveName(app::QuizNerve n) {
    switch (n) {
    case app::QuizNerve::CNIII: return "CNIII";
    case app::QuizNerve::CNIV: return "CNIV";
    case app::QuizNerve::CNVI: return "CNVI";
    case app::QuizNerve::Several: return "several";
    case app::QuizNerve::None: break;
    }
    return "none";
}

const char* sideName(app::QuizSide s) {
    switch (s) {
    case app::QuizSide::Right: return "right";
    case app::QuizSide::Left: return "left";
    case app::QuizSide::Both: return "both";
    case app::QuizSide::Neither: break;
    }
    return "neither";
}

json answerJson(const std::optional<app::QuizAnswer>& a) {
    if (!a) return nullptr;
    return jsonObject({{"nerve", nerveName(a->nerve)},
                       {"side", sideName(a->side)},
                       {"pupil", a->pupil == app::QuizPupil::Involved ? "involved" : "spared"}});
}

json quizState(const Quiz& q) {
    json history = json::array();
    for (const app::QuizRound& r : q.record().history)
        history.push_back(jsonObject({{"name", r.name}, {"correct", r.correct}}));
    const bool revealed = q.active() && q.answered();
    return jsonObject({{"active", q.active()},
                       {"answered", q.answered()},
                       {"chosen", answerJson(q.chosen())},
                       {"case", revealed ? json(q.caseName()) : json(nullptr)},
                       {"expected", answerJson(q.expected())},
                       {"correct", q.record().correct},
                       {"asked", q.record().asked},
                       {"history", history}});
}

Quiz& quizOf(const Context& ctx) {
    Quiz* q = ctx.world.findObjectOfType<Quiz>(true);
    if (!q) throw CommandError("this scene has no quiz");
    return *q;
}

} // namespace

void registerQuizBindings(Bindings& b) {
    b.addOp("quiz", [](const json& cmd, const Context& ctx) {
        onlyFields(cmd, {"action"});
        Quiz& q = quizOf(ctx);
        if (auto it = cmd.find("action"); it != cmd.end()) {
            const std::string a = it->is_string() ? it->get<std::string>() : std::string();
            if (a == "start") {
                if (!q.Start()) throw CommandError("a quiz starts only from the settled regular view, once");
            } else if (a == "end") {
                q.End();
            } else if (a == "next") {
                if (!q.active()) throw CommandError("no quiz runs");
                q.Next();
            } else if (a == "link") {
                // The link of the case shown now, as a quiz: its answer stays hidden until answered.
                app::CaseLibrary* library = ctx.world.findObjectOfType<app::CaseLibrary>(true);
                if (!library) throw CommandError("this scene has no case library");
                app::CaseState s = library->Current();
                s.quiz = true;
                return jsonObject({{"link", app::caseLink(s, ctx.world.services.appAddress)}});
            } else {
                throw CommandError("field \"action\" of quiz must be one of \"start\", \"next\", \"end\", "
                                   "\"link\" (got " + describeValue(*it) + ")");
            }
        }
        return quizState(q);
    });

    // Runs after the case library's section.
    b.addStateSection([](json& state, const Context& ctx) {
        Quiz* q = ctx.world.findObjectOfType<Quiz>(true);
        if (!q) return;
        state["quiz"] = quizState(*q);
        if (q->active() && !q->answered() && state.contains("cases")) {
            state["cases"]["preset"] = nullptr;
            state["cases"]["link"] = nullptr;
        }
    });
}

} // namespace lv::driver
