// The quiz on the real scene, played as a student does: taps through the driver on a phone held
// upright. Nothing that is drawn or told to assistive technology names the case before the
// answer; the answer is marked; the score and history survive a restart and a bad stored record.
#include "app/quiz.hpp"
#include "driver/driver.hpp"
#include "driver_fixture.hpp"
#include "scene/scene.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

using lv::driver::json;

namespace {

namespace fs = std::filesystem;

constexpr const char* kCasesButton = "Canvas/Lerp Targets/Top Elements/Cases Button";
constexpr const char* kQuizButton = "Canvas/Cases Panel/Sheet/Quiz Button";
constexpr const char* kAnswer = "Canvas/Quiz Strip/Answer Button";
constexpr const char* kQuestion = "Canvas/Quiz Sheet/Card/Scroll View/Viewport/Content/Question/";
constexpr const char* kResult = "Canvas/Quiz Sheet/Card/Scroll View/Viewport/Content/Result/";
constexpr int kWidth = 1170, kHeight = 2532;

class QuizTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lv-quiz-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        fs::remove(dir / "store.txt");
    }
    void TearDown() override {
        driver.reset();
        fs::remove_all(dir);
    }
    void start(uint32_t seed = 1) {
        lv::driver::Options o;
        o.screenWidth = kWidth;
        o.screenHeight = kHeight;
        o.pixelRatio = 3;
        o.seed = seed;
        o.kvFile = (dir / "store.txt").string();
        driver.reset();
        driver = lv::driver::Driver::create(o, &scene::buildScene);
        step(5);
    }
    void press(const std::string& path, int settle = 3) {
        ok({{"op", "press"}, {"path", path}});
        step(settle);
    }
    json quiz() { return ok({{"op", "quiz"}}); }
    void startQuiz() {
        press(kCasesButton);
        press(kQuizButton, 30);
        ASSERT_EQ(quiz()["active"], true);
    }

    // Texts that a student can see: on an active object, under no faded-out group, on the screen.
    std::vector<std::string> visibleTexts() {
        std::vector<std::string> out;
        std::set<std::string> faded;
        const json nodes = ok({{"op", "tree"}, {"path", "Canvas"}})["nodes"];
        for (const json& n : nodes) {
            const std::string path = n["path"].get<std::string>();
            const json comps = n["components"];
            auto has = [&](const char* c) { return std::find(comps.begin(), comps.end(), c) != comps.end(); };
            if (!has("Text") && !has("FadingGroup")) continue;
            bool under = false;
            for (const std::string& f : faded) under = under || path.rfind(f + "/", 0) == 0;
            if (under) continue;
            const json o = get(path);
            if (!o["activeInHierarchy"].get<bool>()) continue;
            if (o["components"].contains("fadingGroup") && o["components"]["fadingGroup"]["alpha"].get<float>() < 0.01f) {
                faded.insert(path);
                continue;
            }
            if (!has("Text")) continue;
            const json r = o["components"]["rect"]["screenRect"];
            if (r[2].get<float>() <= 0 || r[0].get<float>() >= kWidth || r[3].get<float>() <= 0 ||
                r[1].get<float>() >= kHeight)
                continue;
            const std::string t = o["components"]["text"]["text"].get<std::string>();
            if (!t.empty()) out.push_back(t);
        }
        return out;
    }
    // What names a case: the presets' titles and descriptions, palsy and muscle-strength words,
    // and the readouts' figures. `allowed` are whole texts that may show (the answer's choices).
    void expectNothingGivesItAway(const std::string& when, const std::set<std::string>& allowed = {}) {
        SCOPED_TRACE(when);
        std::vector<std::string> words = {"CN ", "palsy", "Held at", "Strength", "weak", " PD", "fixing",
                                          "Hirschberg", "mm "};
        const json cases = ok({{"op", "cases"}})["cases"];
        for (const json& c : cases) {
            words.push_back(c["title"].get<std::string>());
            words.push_back(c["description"].get<std::string>());
        }
        std::vector<std::string> shown = visibleTexts();
        const json nodes = ok({{"op", "semantics"}})["nodes"];
        for (const json& n : nodes) {
            shown.push_back(n["name"].get<std::string>());
            if (n.contains("text")) shown.push_back(n["text"].get<std::string>());
            EXPECT_FALSE(n.contains("lockedReason")) << n.dump();
        }
        for (const std::string& s : shown) {
            if (allowed.count(s)) continue;
            for (const std::string& w : words) EXPECT_EQ(s.find(w), std::string::npos) << "\"" << s << "\" shows " << w;
        }
    }
    // The answer, read from the palsy switches behind the hidden sections (the test's oracle).
    app::QuizAnswer hiddenAnswer() {
        const json eyes = ok({{"op", "state"}})["eyes"];
        app::CaseState c;
        for (const char* side : {"right", "left"})
            for (app::cranialNerves n : app::kCasePalsies) {
                const std::string path = eyes[side]["panel"]["cranialNerveParent"].get<std::string>() + "/" +
                                         std::string(app::toString(n));
                if (get(path)["components"]["toggle"]["isOn"].get<bool>())
                    (std::string(side) == "right" ? c.right : c.left).palsies |= app::palsyBit(n);
            }
        return app::answerOf(c);
    }
    void choose(const app::QuizAnswer& a) {
        press(std::string(kQuestion) + "Nerve/" + std::string(app::nameOf(a.nerve)));
        press(std::string(kQuestion) + "Side/" + std::string(app::nameOf(a.side)));
        press(std::string(kQuestion) + "Pupil/" + std::string(app::nameOf(a.pupil)));
    }
    std::string verdict() { return get(std::string(kResult) + "Verdict")["components"]["text"]["text"].get<std::string>(); }
    std::set<std::string> chips() {
        std::set<std::string> s;
        for (auto n : {app::QuizNerve::CNIII, app::QuizNerve::CNIV, app::QuizNerve::CNVI, app::QuizNerve::Several,
                       app::QuizNerve::None})
            s.insert(std::string(app::nameOf(n)));
        s.insert("Which palsy is it?");
        return s;
    }

    fs::path dir;
};

TEST_F(QuizTest, SeededRoundPlayedByTouchHidesTheCaseUntilAnswered) {
    start(7);
    // Both readouts were on before the round: it switches them off.
    const std::string deviations = "Canvas/Lerp Targets/Right Eye Panel/Scroll View/Viewport/Content/Deviations/";
    for (const char* t : {"Deviation Readout Toggle", "Hirschberg Toggle"})
        ok({{"op", "set"}, {"path", deviations + t}, {"value", true}});
    step(2);
    ASSERT_EQ(ok({{"op", "state"}})["hirschberg"]["shown"], true);
    startQuiz();
    EXPECT_EQ(ok({{"op", "state"}})["hirschberg"]["shown"], false);
    EXPECT_EQ(ok({{"op", "state"}})["readout"], false);
    const app::QuizAnswer want = hiddenAnswer();
    expectNothingGivesItAway("examining");
    EXPECT_TRUE(quiz()["case"].is_null());
    EXPECT_TRUE(ok({{"op", "state"}})["cases"]["preset"].is_null());

    // The eye panel offers what examines (the fixing eye, the model), not what names the case.
    press("Canvas/Lerp Targets/Default Panel/Right Eye Button", 40);
    expectNothingGivesItAway("with the right eye's panel open");
    const json nodes = ok({{"op", "semantics"}})["nodes"];
    for (const json& n : nodes) EXPECT_NE(n["role"], "slider") << n.dump();
    press("Canvas/Lerp Targets/Default Panel/Left Back Arrow", 40);
    // Reset would undo the case: it is inert.
    press("Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Reset Button");
    EXPECT_EQ(hiddenAnswer(), want);
    // The gaze follows a finger across the face.
    ok({{"op", "drag"}, {"from", {200, 1300}}, {"to", {1000, 1300}}, {"frames", 10}});

    press(kAnswer);
    expectNothingGivesItAway("asked", chips());
    EXPECT_FALSE(get(std::string(kQuestion) + "Check Button")["components"]["button"]["interactable"].get<bool>());
    choose(want);
    press(std::string(kQuestion) + "Check Button");
    json q = quiz();
    EXPECT_EQ(q["answered"], true);
    EXPECT_EQ(q["correct"], 1);
    EXPECT_EQ(q["asked"], 1);
    const std::string first = q["case"].get<std::string>();
    const std::string text = verdict();
    EXPECT_EQ(text.rfind("Correct.", 0), 0u) << text;
    EXPECT_NE(text.find("Score: 1 of 1"), std::string::npos) << text;
    EXPECT_EQ(ok({{"op", "kv"}, {"key", "Quiz Record"}})["value"], "1;1;1;" + first + ":1");

    // The next round, answered wrongly on purpose: marked, and the expected answer explained.
    press(std::string(kResult) + "Next Button", 30);
    EXPECT_EQ(quiz()["answered"], false);
    expectNothingGivesItAway("second round");
    app::QuizAnswer wrong = hiddenAnswer();
    wrong.side = wrong.side == app::QuizSide::Both ? app::QuizSide::Neither : app::QuizSide::Both;
    press(kAnswer);
    choose(wrong);
    press(std::string(kQuestion) + "Check Button");
    const std::string second = verdict();
    EXPECT_EQ(second.rfind("Not quite.", 0), 0u) << second;
    EXPECT_NE(second.find("Expected: "), std::string::npos) << second;
    EXPECT_NE(second.find("Score: 1 of 2"), std::string::npos) << second;
    press(std::string(kResult) + "End Quiz Button");
    EXPECT_EQ(quiz()["active"], false);
    EXPECT_EQ(quiz()["history"].size(), 2u);

    // The same seed asks the same first case.
    start(7);
    startQuiz();
    EXPECT_EQ(hiddenAnswer(), want);
}

// An unanswered round ends without showing its case: the eyes are cleared and the panels return.
// The Hess chart is a fair tool during a round, but its note naming the palsied eye would give
// the side away: the round holds it back, and it is back once no round runs.
TEST_F(QuizTest, TheHessChartKeepsItsPalsiedEyeNoteBackDuringARound) {
    start();
    auto notesShown = [&] {
        int n = 0;
        for (const char* chart : {"Left Eye Chart", "Right Eye Chart"})
            n += get(std::string("Canvas/Hess Chart View/Charts/") + chart + "/Note")["activeInHierarchy"].get<bool>();
        return n;
    };
    auto openHess = [&] {
        press("Canvas/Lerp Targets/Top Elements/Examine Button", 30);
        press("Canvas/Examine Chooser/Card/Entries/Hess chart Button", 30);
        ASSERT_EQ(ok({{"op", "state"}})["examination"]["view"], "hess");
    };
    ASSERT_EQ(ok({{"op", "open"}, {"link", "#v=1&r=6"}})["accepted"], true);
    step(40);
    openHess();
    EXPECT_EQ(notesShown(), 1) << "the right abducens palsy's chart is the smaller";
    press("Canvas/Hess Chart View/Back Button", 30);

    ASSERT_EQ(ok({{"op", "open"}, {"link", "#v=1&r=6&q=1"}})["accepted"], true);
    step(40);
    ASSERT_EQ(quiz()["active"], true);
    openHess();
    EXPECT_EQ(notesShown(), 0);
}

TEST_F(QuizTest, EndingUnansweredClearsTheCase) {
    for (uint32_t seed = 1; seed < 40; ++seed) {
        start(seed);
        startQuiz();
        if (hiddenAnswer().nerve != app::QuizNerve::None) break;
    }
    ASSERT_NE(hiddenAnswer().nerve, app::QuizNerve::None);
    press("Canvas/Quiz Strip/End Button");
    EXPECT_EQ(quiz()["active"], false);
    EXPECT_EQ(hiddenAnswer(), app::QuizAnswer{});
    EXPECT_EQ(quiz()["asked"], 0);
    const json eyes = ok({{"op", "state"}})["eyes"];
    const std::string palsies = eyes["right"]["panel"]["cranialNerveParent"].get<std::string>();
    EXPECT_TRUE(get(palsies.substr(0, palsies.rfind('/')))["active"].get<bool>()) << "the palsies are back";
}

TEST_F(QuizTest, RecordSurvivesRestartAndBadStoredDataLosesNothingElse) {
    start();
    ok({{"op", "model"}, {"name", "clinical"}});
    startQuiz();
    press(kAnswer);
    choose(hiddenAnswer());
    press(std::string(kQuestion) + "Check Button");
    const std::string name = quiz()["case"].get<std::string>();
    start(); // a reload
    json q = quiz();
    EXPECT_EQ(q["asked"], 1);
    EXPECT_EQ(q["history"], json::parse(R"([{"name":")" + name + R"(","correct":true}])"));

    ok({{"op", "kv.set"}, {"key", "Quiz Record"}, {"value", "1;5;3;x:1"}});
    start();
    bool logged = false;
    const json lines = ok({{"op", "log"}})["lines"];
    for (const json& l : lines)
        logged = logged || l["text"].get<std::string>().find("is not a quiz record") != std::string::npos;
    EXPECT_TRUE(logged) << lines.dump();
    EXPECT_EQ(quiz()["asked"], 0);
    EXPECT_EQ(ok({{"op", "state"}})["model"], "clinical") << "other settings are kept";
    startQuiz();
    press(kAnswer);
    choose(hiddenAnswer());
    press(std::string(kQuestion) + "Check Button");
    const std::string record = ok({{"op", "kv"}, {"key", "Quiz Record"}})["value"].get<std::string>();
    EXPECT_EQ(record.rfind("1;1;1;", 0), 0u) << record;
}

// A quiz link opens a round on its case with the answer hidden until the student answers.
TEST_F(QuizTest, QuizLinkHidesItsAnswer) {
    start();
    ok({{"op", "case"}, {"name", "left-trochlear"}});
    // A teacher shares the case shown as a quiz: the link carries the flag.
    press(kCasesButton);
    press("Canvas/Cases Panel/Sheet/Share Quiz Button");
    const json shared = ok({{"op", "shared"}})["links"];
    ASSERT_EQ(shared.size(), 1u);
    const std::string link = shared[0].get<std::string>();
    EXPECT_NE(link.find("q=1"), std::string::npos) << link;
    EXPECT_EQ(ok({{"op", "quiz"}, {"action", "link"}})["link"], link);
    start();
    EXPECT_EQ(ok({{"op", "open"}, {"link", link}})["accepted"], true);
    step(30);
    EXPECT_EQ(quiz()["active"], true);
    expectNothingGivesItAway("opened from a link");
    EXPECT_EQ(hiddenAnswer(), (app::QuizAnswer{app::QuizNerve::CNIV, app::QuizSide::Left, app::QuizPupil::Spared}));
    press(kAnswer);
    choose(hiddenAnswer());
    press(std::string(kQuestion) + "Check Button");
    EXPECT_EQ(quiz()["case"], "left-trochlear");

    // Opened before the first frame, as the page opens the link in its address.
    {
        lv::driver::Options o;
        o.screenWidth = kWidth;
        o.screenHeight = kHeight;
        driver.reset();
        driver = lv::driver::Driver::create(o, &scene::buildScene);
        EXPECT_EQ(ok({{"op", "open"}, {"link", link}})["accepted"], true);
        step(5);
        EXPECT_EQ(quiz()["active"], true);
        EXPECT_EQ(hiddenAnswer(), (app::QuizAnswer{app::QuizNerve::CNIV, app::QuizSide::Left, app::QuizPupil::Spared}));
        EXPECT_LT(ok({{"op", "state"}})["eyes"]["left"]["strengths"]["SuperiorOblique"].get<float>(), 1.f)
            << "the palsy weakens its muscle";
        expectNothingGivesItAway("opened at start-up");
    }

    // The shortest quiz link: the healthy patient.
    start();
    EXPECT_EQ(ok({{"op", "open"}, {"link", "#v=1&q=1"}})["accepted"], true);
    EXPECT_EQ(quiz()["active"], true);
    EXPECT_EQ(hiddenAnswer(), app::QuizAnswer{});
}

TEST(QuizRecord, ReadsOnlyWhatItWrites) {
    const app::QuizRecord r{2, 3, {{"right-abducens", true}, {"healthy", false}, {"left-trochlear", true}}};
    EXPECT_EQ(app::decodeQuizRecord(app::encodeQuizRecord(r)), r);
    EXPECT_EQ(app::decodeQuizRecord("1;0;0;"), app::QuizRecord{});
    for (const char* bad : {"", "garbage", "2;0;0;", "1;5;3;", "1;-1;0;", "1;0;1;Bad Name:1", "1;1;1;a:1,",
                            "1;1;1;a:2", "1;0;0;a:1", "1;0;0", "1;99999999999;99999999999;", "1;0;0;;"})
        EXPECT_FALSE(app::decodeQuizRecord(bad).has_value()) << bad;
}

} // namespace
