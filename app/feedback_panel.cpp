#include "app/feedback_panel.hpp"

#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "engine/services.hpp"
#include "engine/url.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/world.hpp"

#include <utility>

namespace app {

namespace {

constexpr float kCenteringTime = 0.05f;
constexpr float kWinkDelay = 0.3f;

bool isAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void appendHex(std::string& out, unsigned char c) {
    static const char* hex = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

lv::LocalDateTime localNow(const lv::World& world) {
    if (world.services.localClock) return world.services.localClock->now();
    // A world without a clock service of its own gets the operating system's.
    return lv::SystemLocalClock().now();
}

} // namespace

// ---- encodings ----------------------------------------------------------------------------------

std::string FeedbackPanel::formEncode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (isAlnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
            out += char(c);
        else if (c == ' ')
            out += '+';
        else
            appendHex(out, c);
    }
    return out;
}

std::string FeedbackPanel::encodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += formEncode(name) + "=" + formEncode(value);
    }
    return out;
}

std::string FeedbackPanel::mailEncode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = text[i];
        if (isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += char(c);
        else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // CR LF is one break
        else if (c == '\n' || c == '\r')
            out += "%0D%0A";
        else
            appendHex(out, c);
    }
    return out;
}

// ---- lifecycle ----------------------------------------------------------------------------------

void FeedbackPanel::awake() {
    lv::GameObject& self = gameObject();
    group_ = self.getComponent<lv::FadingGroup>();
    if (!group_) world().log.fault("FeedbackPanel on " + self.path(), "no fading group");
    valid_ = self.require("Valid");
    invalid_ = self.require("Invalid");
    if (lv::GameObject* t = self.require("Invalid/Text")) notice_ = t->getComponent<lv::Text>();
}

void FeedbackPanel::start() {
    lv::KeyValueStore& store = *world().services.store;
    if (!store.get(kLastFeedbackKey) && !store.set(kLastFeedbackKey, kFirstDate))
        world().log.fault("FeedbackPanel", "the key-value store refused \"" + std::string(kLastFeedbackKey) + "\"");
    UpdateStarColoring();
    CloseFeedbackScreen();
}

// ---- stars --------------------------------------------------------------------------------------

void FeedbackPanel::colourStars(int lit) {
    if (!starParent) return;
    for (size_t i = 0; i < starParent->childCount(); ++i)
        if (auto* image = starParent->child(i)->getComponent<lv::Image>())
            image->color = int(i) < lit ? highlightedColor : normalColor;
}

void FeedbackPanel::UpdateStarColoring() {
    colourStars(rating);
}
void FeedbackPanel::StarHoverStart(int number) {
    colourStars(number);
}
void FeedbackPanel::StarHoverStop() {
    UpdateStarColoring();
}

void FeedbackPanel::SetRating(int newRating) {
    rating = newRating;
    previousRating = newRating;
    UpdateStarColoring();
    if (submitButton && !comment().empty()) submitButton->setActive(true);
}

void FeedbackPanel::CheckIfCanSubmit() {
    if (submitButton) submitButton->setActive(rating != 0 && !comment().empty());
}

std::string FeedbackPanel::comment() const {
    return feedbackField ? feedbackField->text() : std::string();
}

// ---- opening and closing ------------------------------------------------------------------------

void FeedbackPanel::setShown(bool shown) {
    if (!group_) return;
    group_->alpha = shown ? 1.f : 0.f;
    group_->interactable = shown;
    group_->blocksRaycasts = shown;
}

void FeedbackPanel::showNotice(const std::string& text) {
    setShown(true);
    if (valid_) valid_->setActive(false);
    if (invalid_) invalid_->setActive(true);
    if (notice_) notice_->text = text;
}

std::optional<double> FeedbackPanel::daysSinceLastFeedback() {
    std::optional<std::string> stored = world().services.store->get(kLastFeedbackKey);
    if (!stored) return std::nullopt;
    std::optional<lv::LocalDateTime> last = lv::LocalDateTime::parseDate(*stored);
    if (!last) {
        world().log.info("FeedbackPanel: the stored \"" + std::string(kLastFeedbackKey) + "\" value \"" +
                         *stored + "\" is not a date in the form MM/dd/yyyy; it counts as no date");
        return std::nullopt;
    }
    const lv::LocalDateTime now = localNow(world());
    const double seconds = now.hour * 3600.0 + now.minute * 60.0 + now.second;
    return double(now.daysSinceEpoch() - last->daysSinceEpoch()) + seconds / 86400.0;
}

void FeedbackPanel::OpenFeedbackScreen() {
    setShown(true);
    if (valid_) valid_->setActive(true);
    if (invalid_) invalid_->setActive(true);
    if (!waitingNotice_.empty()) {
        // The failure that arrived while the panel was closed; the draft waits for the next form.
        showNotice(std::exchange(waitingNotice_, std::string()));
        return;
    }
    if (!world().services.networkReachable) {
        showNotice(kNotConnected);
        return;
    }
    std::optional<double> days = daysSinceLastFeedback();
    if (submissionPending() || (days && *days < 1.0)) {
        showNotice(kWaitLonger);
        return;
    }
    if (invalid_) invalid_->setActive(false);
    if (submitButton) submitButton->setActive(false);
    if (draft_) {
        // What a failed submission could not deliver comes back into the form.
        Draft d = *std::exchange(draft_, std::nullopt);
        if (feedbackField) feedbackField->setText(d.comment);
        if (d.rating != 0) SetRating(d.rating);
        CheckIfCanSubmit();
    }
    UpdateStarColoring();
}

void FeedbackPanel::CloseFeedbackScreen() {
    rating = 0;
    if (feedbackField) {
        if (feedbackField->isFocused()) feedbackField->deactivate();
        feedbackField->setText("");
    }
    setShown(false);
    GameManager::spoofEyeLooking = true;
    invoke("EndCentering", kCenteringTime, [this] { EndCentering(); });
}

void FeedbackPanel::EndCentering() {
    GameManager::spoofEyeLooking = false;
}
void FeedbackPanel::StartWink() {
    Eye::performWink = true;
}

bool FeedbackPanel::isOpen() const {
    return group_ && group_->alpha > 0;
}
bool FeedbackPanel::formShown() const {
    return isOpen() && valid_ && valid_->activeSelf();
}
bool FeedbackPanel::noticeShown() const {
    return isOpen() && invalid_ && invalid_->activeSelf();
}
std::string FeedbackPanel::noticeText() const {
    return notice_ ? notice_->text : std::string();
}
bool FeedbackPanel::submissionPending() const {
    return request_ && !request_->done;
}

// ---- mail link ----------------------------------------------------------------------------------

void FeedbackPanel::DirectEmail() {
    const std::string& address = feedbackMailAddress;
    const size_t at = address.find('@');
    if (address.empty() || at == 0 || at == std::string::npos || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string::npos) {
        return world().log.fault("FeedbackPanel", "the feedback mail address \"" + address + "\" is not a mail address");
    }
    std::string url =
        "mailto:" + mailEncode(address.substr(0, at)) + "@" + mailEncode(address.substr(at + 1));
    // What the form holds, or else what a failed submission could not deliver.
    std::string body = comment();
    int stars = rating;
    if (body.empty() && stars == 0 && draft_) {
        body = draft_->comment;
        stars = draft_->rating;
    }
    if (stars != 0)
        body += (body.empty() ? "" : "\n\n") + std::string("Rating: ") + std::to_string(stars) + "/5";
    std::string query;
    if (!subject.empty()) query += "subject=" + mailEncode(subject);
    if (!body.empty()) query += (query.empty() ? "" : "&") + std::string("body=") + mailEncode(body);
    if (!query.empty()) url += "?" + query;
    world().services.urls->open(url);
}

// ---- sending ------------------------------------------------------------------------------------

std::string FeedbackPanel::feedbackUrl(std::string* problem) const {
    // The form must go nowhere but the configured server.
    std::optional<std::string> origin = lv::httpsOrigin(feedbackServerAddress);
    if (!origin) {
        *problem = "the feedback server address \"" + feedbackServerAddress +
                   "\" is not of the form https://host (an https address with a plain host)";
        return {};
    }
    return *origin + kFeedbackPath;
}

void FeedbackPanel::SendFeedback() {
    if (submitButton) submitButton->setActive(false);
    const Draft draft{comment(), rating};
    std::string problem;
    std::string url = feedbackUrl(&problem);
    if (problem.empty() && recipients.empty()) problem = "there are no recipients";
    if (problem.empty() && !world().services.networkReachable) problem = "the network is not reachable";
    if (problem.empty()) {
        std::string to;
        for (const std::string& r : recipients) to = r + "," + to;
        to.pop_back();
        const std::string body = draft.comment + "\n\nRating: " + std::to_string(draft.rating) + "/5";
        const std::string form = encodeForm({{"to", to}, {"subject", subject}, {"body", body}});
        request_ = world().services.http->start("POST", url, form, "application/x-www-form-urlencoded");
        if (!request_) problem = "the HTTP client did not start the request";
    }

    invoke("StartWink", kWinkDelay, [this] { StartWink(); });
    CloseFeedbackScreen();
    if (!problem.empty()) {
        // Every failed submission is its own event: logged each time, not once.
        world().log.error("Failed to send email: " + problem);
        failed(draft, true);
        return;
    }
    startRoutine(WatchSubmission(request_, localNow(world()).formatDate(), draft));
}

void FeedbackPanel::failed(const Draft& draft, bool atOnce) {
    draft_ = draft;
    const char* notice = world().services.networkReachable ? kSendFailed : kNotConnected;
    // A failure that arrives later never opens the panel over whatever is on the screen now: an
    // open panel shows it at once, a closed one at its next opening.
    if (atOnce || isOpen())
        showNotice(notice);
    else
        waitingNotice_ = notice;
}

lv::Routine FeedbackPanel::WatchSubmission(std::shared_ptr<lv::HttpRequest> request, std::string date,
                                           Draft draft) {
    while (!request->done) co_await lv::EndOfFrame{};
    std::string error = request->error;
    if (error.empty() && request->refused())
        error = "the feedback server answered with status " + std::to_string(request->status);
    if (!error.empty()) {
        // The server's answer to this submission: logged each time, not once.
        world().log.error(error);
        failed(draft, false);
        co_return;
    }
    if (!world().services.store->set(kLastFeedbackKey, date))
        world().log.fault("FeedbackPanel", "the key-value store refused \"" + std::string(kLastFeedbackKey) + "\"");
}

} // namespace app
