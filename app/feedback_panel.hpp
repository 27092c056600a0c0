// FeedbackPanel: the overlay in which the user rates the app with stars, writes a comment and
// sends both to the feedback server, at most once per calendar day; or opens a mail link.
//
// Contract
// - Sits on the panel's root, which carries a FadingGroup and has the children "Valid" (the
//   form: stars, comment field, send control) and "Invalid" (a notice whose text is
//   "Invalid/Text"). starParent's direct children, in sibling order, are stars 1, 2, 3, ...
//   Its public operations serve the panel's own controls (bound by the scene).
// - Start-up: "Last Feedback" is created in the key-value store with "01/01/2018" when missing,
//   the stars are coloured and the panel closes itself (which sets GameManager::spoofEyeLooking
//   and clears it again 0.05 s later).
// - Opening shows the form only when the network is reachable and at least one day (with
//   fraction) has passed since midnight of the stored date; otherwise a notice. A stored value
//   that is not a MM/dd/yyyy date counts as no date (the form is shown) and is logged.
// - Sending posts the fields "to" (recipients in reverse list order, joined by ","), "subject"
//   and "body" (comment, two line feeds, "Rating: N/5") as an URL-encoded form over HTTPS to
//   "/api/games/send_feedback" on feedbackServerAddress. The request is watched once per frame:
//   only a request that completes without an error (and without a status outside 2xx) stores
//   the local date of sending under "Last Feedback" as MM/dd/yyyy. A failure (no recipients,
//   a server address that is not an https address with a plain host (lv::httpsOrigin), no
//   network, an error from the client) is logged with "Failed to send email" or the client's
//   error text and stores no date. Found at the moment of sending, it shows the panel again
//   with a notice; arriving later, it never opens the panel by itself: an open panel shows the
//   notice at once, a closed one at its next opening. The unsent comment and rating come back
//   when the form next opens, and the mail link carries them while the form holds none.
//   While a submission is still on its way the form is refused as after one that succeeded.
//   Sending always closes the panel and asks the right eye to wink 0.3 s later
//   (Eye::performWink); previousRating keeps the rating for that wink.
// - DirectEmail opens a mailto: link to feedbackMailAddress with the subject and, when there is
//   one, the comment and rating (the form's, else those of a failed submission), every part
//   percent-encoded.
// - Everything runs on the frame loop's thread; the request runs inside the HTTP client.
#pragma once

#include "app/feedback_rating.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lv {
struct HttpRequest;
class FadingGroup;
class Text;
class TextInput;
} // namespace lv

namespace app {

class FeedbackPanel : public lv::Component {
  public:
    LV_COMPONENT(FeedbackPanel)

    static constexpr const char* kLastFeedbackKey = "Last Feedback";
    static constexpr const char* kFirstDate = "01/01/2018";
    static constexpr const char* kFeedbackPath = "/api/games/send_feedback";
    static constexpr const char* kNotConnected = "Not connected to the internet. Please try again later.";
    static constexpr const char* kWaitLonger = "Please wait a bit longer before submitting feedback again.";
    static constexpr const char* kSendFailed =
        "Your feedback could not be sent. Please try again later, or write us an e-mail.";

    std::vector<std::string> recipients;
    std::string subject;
    lv::GameObject* starParent = nullptr;
    lv::TextInput* feedbackField = nullptr;
    lv::GameObject* submitButton = nullptr;
    lv::Color normalColor{0.80f, 0.85f, 0.91f, 1};
    lv::Color highlightedColor{0.98f, 0.74f, 0.18f, 1};
    std::int32_t rating = 0;
    // The rating of the last submission, shared with the eyes' wink reaction.
    static inline std::int32_t& previousRating = FeedbackRating::previousRating;

    // Settings: scheme and host of the server that receives the form, and the mailbox of the
    // mail link.
    std::string feedbackServerAddress = "https://feedback.lorvane.app";
    std::string feedbackMailAddress = "feedback@lorvane.app";

    void awake() override;
    void start() override;

    void StarHoverStart(int number);
    void StarHoverStop();
    void SetRating(int newRating);
    void CheckIfCanSubmit();
    void SendFeedback();
    void DirectEmail();
    void OpenFeedbackScreen();
    void CloseFeedbackScreen();

    // What the panel shows, for the driver and tests.
    bool isOpen() const;
    bool formShown() const;
    bool noticeShown() const;
    std::string noticeText() const;
    bool submissionPending() const;
    const std::shared_ptr<lv::HttpRequest>& lastRequest() const { return request_; }

    // The class-wide previousRating back to 0 (the scene builder and tests).
    static void ResetClassState() { previousRating = 0; }

    // The request body: the fields in order, each name=value URL-encoded.
    static std::string encodeForm(const std::vector<std::pair<std::string, std::string>>& fields);
    // application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes "+",
    // every other byte %XX.
    static std::string formEncode(const std::string& text);
    // Percent-encoding for the parts of a mailto: link (RFC 6068): letters, digits and "-._~"
    // stay, a line feed becomes %0D%0A, every other byte %XX.
    static std::string mailEncode(const std::string& text);

  private:
    struct Draft {
        std::string comment;
        std::int32_t rating = 0;
    };

    void UpdateStarColoring();
    void StartWink();
    void EndCentering();
    void colourStars(int lit);
    void showNotice(const std::string& text);
    void setShown(bool shown);
    std::string comment() const;
    std::string feedbackUrl(std::string* problem) const;
    // Days, with fraction, from midnight of the stored date to now; nullopt without a date.
    std::optional<double> daysSinceLastFeedback();
    // atOnce: found while sending, the panel just closed; otherwise it arrived later.
    void failed(const Draft& draft, bool atOnce);
    lv::Routine WatchSubmission(std::shared_ptr<lv::HttpRequest> request, std::string date, Draft draft);

    lv::FadingGroup* group_ = nullptr;
    lv::GameObject* valid_ = nullptr;
    lv::GameObject* invalid_ = nullptr;
    lv::Text* notice_ = nullptr;
    std::shared_ptr<lv::HttpRequest> request_;
    std::optional<Draft> draft_;
    std::string waitingNotice_; // a failure's notice for the next opening
};

} // namespace app
