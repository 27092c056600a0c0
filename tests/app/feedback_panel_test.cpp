// FeedbackPanel in the real scene: the encodings, the form, the stars and the send control, the
// rules that open the form or show a notice, and what a failed submission leaves behind.
#include "built_scene.hpp"

#include "app/feedback_panel.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/text_input.hpp"

#include <functional>

using app::FeedbackPanel;
using testing_support::BuiltScene;

namespace {

class FixedClock : public lv::LocalClock {
  public:
    lv::LocalDateTime t{2026, 12, 29, 23, 59, 0};
    lv::LocalDateTime now() const override { return t; }
};

struct Panel : BuiltScene {
    FeedbackPanel* panel = nullptr;
    FixedClock* clock = nullptr;
    Panel() {
        auto c = std::make_unique<FixedClock>();
        clock = c.get();
        world.services.localClock = std::move(c);
        panel = world.findObjectOfType<FeedbackPanel>(true);
        step(3);
    }
    lv::ScriptedHttp& http() { return static_cast<lv::ScriptedHttp&>(*world.services.http); }
    lv::MemoryStore& store() { return static_cast<lv::MemoryStore&>(*world.services.store); }
    std::optional<std::string> lastFeedback() { return store().get(FeedbackPanel::kLastFeedbackKey); }
    void write(const std::string& comment) { panel->feedbackField->setText(comment); }
    bool submitShown() const { return panel->submitButton->activeSelf(); }
    std::vector<lv::Color> starColours() const {
        std::vector<lv::Color> out;
        for (auto& s : panel->starParent->children()) out.push_back(s->getComponent<lv::Image>()->color);
        return out;
    }
    std::vector<lv::Color> lit(int n) const {
        std::vector<lv::Color> out(5, panel->normalColor);
        for (int i = 0; i < n; ++i) out[i] = panel->highlightedColor;
        return out;
    }
    bool logged(const std::string& part) const {
        for (auto& l : world.log.lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

} // namespace

TEST(FeedbackEncoding, FormAndMailPartsAreEscaped) {
    struct Case {
        const char* text;
        const char* form;
        const char* mail;
    };
    const Case cases[] = {
        {"Nice", "Nice", "Nice"},
        {"a b", "a+b", "a%20b"},
        {"a&b=c", "a%26b%3Dc", "a%26b%3Dc"},
        {"1+1%?#", "1%2B1%25%3F%23", "1%2B1%25%3F%23"},
        {"line\nnext", "line%0Anext", "line%0D%0Anext"},
        {"crlf\r\nonce", "crlf%0D%0Aonce", "crlf%0D%0Aonce"},
        {"*-._~", "*-._%7E", "%2A-._~"},
        {"\xC3\xA9", "%C3%A9", "%C3%A9"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FeedbackPanel::formEncode(c.text), c.form) << c.text;
        EXPECT_EQ(FeedbackPanel::mailEncode(c.text), c.mail) << c.text;
    }
    EXPECT_EQ(FeedbackPanel::encodeForm({{"to", "b,a"}, {"subject", ""}, {"body", "x&y=z"}}),
              "to=b%2Ca&subject=&body=x%26y%3Dz");
}

TEST(FeedbackPanelTest, StartStoresTheFirstDateAndClosesWithACentring) {
    BuiltScene s(false);
    static_cast<lv::MemoryStore&>(*s.world.services.store).values.clear();
    app::GameManager::spoofEyeLooking = false;
    s.step();
    EXPECT_EQ(s.world.services.store->get("Last Feedback"), "01/01/2018");
    auto* panel = s.world.findObjectOfType<FeedbackPanel>(true);
    EXPECT_FALSE(panel->isOpen());
    auto* group = panel->gameObject().getComponent<lv::FadingGroup>();
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_TRUE(app::GameManager::spoofEyeLooking);
    s.step(2);
    EXPECT_FALSE(app::GameManager::spoofEyeLooking) << "cleared 0.05 s after the closing";

    BuiltScene kept(false);
    kept.world.services.store->set("Last Feedback", "03/04/2025");
    kept.step();
    EXPECT_EQ(kept.world.services.store->get("Last Feedback"), "03/04/2025");
}

TEST(FeedbackPanelTest, StarsAndTheSendControl) {
    Panel p;
    p.panel->OpenFeedbackScreen();
    ASSERT_TRUE(p.panel->formShown());
    EXPECT_FALSE(p.submitShown());
    p.panel->SetRating(3);
    EXPECT_EQ(p.starColours(), p.lit(3));
    EXPECT_FALSE(p.submitShown()) << "no comment yet";
    p.panel->StarHoverStart(5);
    EXPECT_EQ(p.starColours(), p.lit(5));
    EXPECT_EQ(p.panel->rating, 3);
    p.panel->StarHoverStop();
    EXPECT_EQ(p.starColours(), p.lit(3));
    p.write("Clear and calm");
    EXPECT_TRUE(p.submitShown()) << "the field's change event checks the form";
    p.write("");
    EXPECT_FALSE(p.submitShown());
    p.panel->submitButton->setActive(false);
    p.write("Again");
    p.panel->SetRating(4);
    EXPECT_TRUE(p.submitShown());
    EXPECT_EQ(FeedbackPanel::previousRating, 4);
    p.panel->CloseFeedbackScreen();
    EXPECT_EQ(p.panel->rating, 0);
    EXPECT_EQ(p.panel->feedbackField->text(), "");
    EXPECT_EQ(FeedbackPanel::previousRating, 4) << "outlives the closing";
}

TEST(FeedbackPanelTest, OpeningShowsTheFormOrANotice) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        lv::LocalDateTime now;
        bool online;
        const char* notice; // nullptr: the form
    };
    const Case cases[] = {
        {"first opening", "01/01/2018", {2026, 12, 29, 12, 0, 0}, true, nullptr},
        {"sent today at any hour",
         "12/29/2026",
         {2026, 12, 29, 23, 59, 59},
         true,
         FeedbackPanel::kWaitLonger},
        {"next midnight", "12/29/2026", {2026, 12, 30, 0, 0, 0}, true, nullptr},
        {"clock set back", "12/31/2026", {2026, 12, 30, 9, 0, 0}, true, FeedbackPanel::kWaitLonger},
        {"no key at all", std::nullopt, {2026, 12, 29, 9, 0, 0}, true, nullptr},
        {"not a date", "yesterday", {2026, 12, 29, 9, 0, 0}, true, nullptr},
        {"impossible date", "02/30/2026", {2026, 12, 29, 9, 0, 0}, true, nullptr},
        {"offline wins", "12/29/2026", {2026, 12, 29, 9, 0, 0}, false, FeedbackPanel::kNotConnected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        if (c.stored)
            p.store().set("Last Feedback", *c.stored);
        else
            p.store().values.erase("Last Feedback");
        p.clock->t = c.now;
        p.world.services.networkReachable = c.online;
        p.panel->OpenFeedbackScreen();
        EXPECT_TRUE(p.panel->isOpen());
        EXPECT_EQ(p.panel->formShown(), c.notice == nullptr);
        EXPECT_EQ(p.panel->noticeShown(), c.notice != nullptr);
        if (c.notice) EXPECT_EQ(p.panel->noticeText(), c.notice);
        EXPECT_EQ(p.lastFeedback(), c.stored) << "opening never writes the date";
    }
}

TEST(FeedbackPanelTest, SendingPostsTheFormAndStoresTheDateOnceAccepted) {
    Panel p;
    p.panel->recipients = {"a", "b", "c"};
    p.panel->subject = "";
    p.panel->OpenFeedbackScreen();
    p.write("Nice");
    p.panel->SetRating(4);
    p.panel->SendFeedback();
    ASSERT_EQ(p.http().requests.size(), 1u);
    const lv::HttpRequest& r = *p.http().requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, "https://feedback.lorvane.app/api/games/send_feedback");
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(r.body, "to=c%2Cb%2Ca&subject=&body=Nice%0A%0ARating%3A+4%2F5");
    EXPECT_FALSE(p.panel->isOpen());
    EXPECT_EQ(p.lastFeedback(), "01/01/2018") << "nothing stored while the request is on its way";

    p.panel->OpenFeedbackScreen();
    EXPECT_EQ(p.panel->noticeText(), FeedbackPanel::kWaitLonger) << "one on its way counts as sent";
    p.panel->CloseFeedbackScreen();

    p.clock->t = {2026, 12, 30, 0, 0, 30}; // the answer comes after midnight
    p.http().requests[0]->status = 200;
    p.http().requests[0]->done = true;
    p.step();
    EXPECT_EQ(p.lastFeedback(), "12/29/2026") << "the day it was sent";
    EXPECT_FALSE(p.panel->isOpen());
}

TEST(FeedbackPanelTest, WinkFollowsEverySubmission) {
    Panel p;
    p.panel->recipients.clear(); // a failing one too
    // The right eye's blink clock serves the wink request; keep the eyes still to see it raised.
    for (auto* eye : p.world.findObjectsOfType<app::Eye>()) eye->enabled = false;
    app::Eye::performWink = false;
    p.panel->SetRating(2);
    p.panel->SendFeedback();
    p.step(8); // 0.27 s
    EXPECT_FALSE(app::Eye::performWink);
    p.step(2);
    EXPECT_TRUE(app::Eye::performWink);
    EXPECT_EQ(FeedbackPanel::previousRating, 2);
}

TEST(FeedbackPanelTest, FailuresAreLoggedShownAndLoseNothing) {
    struct Case {
        const char* name;
        std::function<void(Panel&)> breakIt;
        std::function<void(Panel&)> answer; // after the request started, if any
        const char* log;
        const char* notice;
    };
    auto reply = [](int status, std::string error) {
        return [status, error](Panel& p) {
            auto& r = *p.http().requests.back();
            r.status = status;
            r.error = error;
            r.done = true;
        };
    };
    const Case cases[] = {
        {"no recipients", [](Panel& p) { p.panel->recipients.clear(); }, nullptr, "Failed to send email",
         FeedbackPanel::kSendFailed},
        {"plain http", [](Panel& p) { p.panel->feedbackServerAddress = "http://feedback.lorvane.app"; },
         nullptr, "Failed to send email", FeedbackPanel::kSendFailed},
        {"a path in the address", [](Panel& p) { p.panel->feedbackServerAddress = "https://x.org/a?b"; },
         nullptr, "Failed to send email", FeedbackPanel::kSendFailed},
        {"no host", [](Panel& p) { p.panel->feedbackServerAddress = "https://"; }, nullptr,
         "is not of the form https://host", FeedbackPanel::kSendFailed},
        {"an empty port", [](Panel& p) { p.panel->feedbackServerAddress = "https://host:"; }, nullptr,
         "is not of the form https://host", FeedbackPanel::kSendFailed},
        {"network gone since opening", [](Panel& p) { p.world.services.networkReachable = false; }, nullptr,
         "Failed to send email", FeedbackPanel::kNotConnected},
        {"client error", nullptr, reply(0, "Could not resolve host"), "Could not resolve host",
         FeedbackPanel::kSendFailed},
        {"server error", nullptr, reply(500, ""), "status 500", FeedbackPanel::kSendFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        p.panel->OpenFeedbackScreen();
        p.write("Keep this & that");
        p.panel->SetRating(5);
        if (c.breakIt) c.breakIt(p);
        p.panel->SendFeedback();
        EXPECT_EQ(p.http().requests.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            // Arriving after the panel closed, the failure waits for the next opening.
            c.answer(p);
            p.step();
            EXPECT_FALSE(p.panel->isOpen());
            p.panel->OpenFeedbackScreen();
        }
        EXPECT_TRUE(p.logged(c.log));
        EXPECT_EQ(p.lastFeedback(), "01/01/2018");
        EXPECT_TRUE(p.panel->noticeShown());
        EXPECT_EQ(p.panel->noticeText(), c.notice);

        // Back online and set right, the form returns with what was written.
        p.world.services.networkReachable = true;
        p.panel->recipients = {"team"};
        p.panel->feedbackServerAddress = "https://feedback.lorvane.app";
        p.panel->CloseFeedbackScreen();
        p.panel->OpenFeedbackScreen();
        ASSERT_TRUE(p.panel->formShown());
        EXPECT_EQ(p.panel->feedbackField->text(), "Keep this & that");
        EXPECT_EQ(p.panel->rating, 5);
        EXPECT_TRUE(p.submitShown());
    }
}

TEST(FeedbackPanelTest, MailLinkIsEncodedAndNeedsAnAddress) {
    Panel p;
    auto& opened = static_cast<lv::RecordingUrlOpener&>(*p.world.services.urls).opened;
    p.panel->subject = "";
    p.panel->DirectEmail();
    p.panel->subject = "Lorvane & me";
    p.panel->OpenFeedbackScreen();
    p.write("Hi?\nBye");
    p.panel->SetRating(3);
    p.panel->DirectEmail();
    p.panel->feedbackMailAddress = "nobody";
    p.panel->DirectEmail();
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "mailto:feedback@lorvane.app",
                          "mailto:feedback@lorvane.app?subject=Lorvane%20%26%20me&body=Hi%3F%0D%0ABye%0D%0A%"
                          "0D%0ARating%3A%203%2F5",
                      }));
    EXPECT_TRUE(p.logged("\"nobody\" is not a mail address"));
    EXPECT_TRUE(p.panel->formShown()) << "the mail link leaves the panel as it is";
}
