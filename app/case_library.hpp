// CaseLibrary: the Cases panel (the list of teaching cases, loading one, sharing the current case
// as a link) and the opening of a shared link.
//
// Contract
// - One CaseLibrary sits on the interface root beside the controller. The panel (`panel`, a
//   fading group over the whole screen that holds every touch while open) is hidden at set-up;
//   Open shows it and Close hides it, as the credits screen does. While it is open the eyes do
//   not follow the finger.
// - Load(name) applies a preset's patient (cases.hpp: palsies, strengths, fixing eye, model; the
//   view stays), closes the panel and names the case in a toast. The panel's rows call it.
// - Link() is the link of what the app shows now (case_link.hpp) on the services' appAddress.
//   Share() hands it (or, asked, the same case as a quiz link, titled without the case's name)
//   to the services' sharer (share sheet, or copy) and writes the outcome in a
//   toast: nothing for the share sheet (it speaks for itself), "Link copied", or, when neither
//   works, a notice that the link could not be shared.
// - OpenLink(link) reads a link as the page does at start-up. Accepted: the case is applied with
//   its view (the view change is requested once the regular view has settled, which may be a
//   later frame) and a toast says so. Refused: nothing changes, one log line gives the reason and
//   a toast says the link could not be opened; a link with no fragment is refused silently.
//   A link opened before the first frame (the page reads its address before it runs) is applied
//   in the first frame step, once the panels' listeners are attached.
//   A quiz link is handed to `quizOpener`; without one it is refused (the answer would show).
// - Frame step: a pending view request from an opened link is asked again each frame until the
//   view is reached, for at most kViewTries frames (a side panel held open refuses it).
// - Frame loop thread only; the row buttons' listeners run inside the toolkit's dispatch.
#pragma once

#include "app/cases.hpp"
#include "engine/object.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lv {
class FadingGroup;
}

namespace app {

class CaseLibrary : public lv::Component {
  public:
    LV_COMPONENT(CaseLibrary)

    // Toasts (English; the catalogues translate them).
    static constexpr const char* kLinkCopied = "Link copied";
    static constexpr const char* kShareFailed = "The link could not be shared";
    static constexpr const char* kLinkOpened = "Shared case opened";
    static constexpr const char* kLinkRefused = "This link could not be opened";
    static constexpr const char* kQuizTitle = "Lorvane quiz"; // a quiz link's title when shared

    // ---- Scene links ----------------------------------------------------------------------------
    Eye* rightEye = nullptr;
    Eye* leftEye = nullptr;
    MotilityModel* motility = nullptr;
    GameManager* manager = nullptr;
    lv::FadingGroup* panel = nullptr;
    // Takes an accepted quiz link; returns whether it did. None: quiz links are refused. The page
    // may call it before the first frame (the link in its address at start-up).
    std::function<bool(const CaseState&)> quizOpener;

    // ---- Operations -----------------------------------------------------------------------------
    void Open();
    void Close();
    bool isOpen() const;
    // False (and nothing changes) for a name that is no preset.
    bool Load(std::string_view name);
    // asQuiz: the link opens a quiz round on the case (its answer hidden until answered).
    std::string Link(bool asQuiz = false) const;
    void Share(bool asQuiz = false);
    struct Opened {
        bool accepted = false;
        std::string reason; // when refused
    };
    Opened OpenLink(std::string_view link);
    CaseState Current() const;
    // The view an opened link still waits for.
    std::optional<GameManager::gameMode> pendingView() const { return pendingView_; }

    void start() override;
    void update() override;

  private:
    bool ready() const;
    void toast(const std::string& english);
    void show(const CaseState& state);
    void requestView();
    bool running_ = false;             // the first frame step has run: every listener is attached
    std::optional<CaseState> pendingCase_; // a link opened before that
    std::optional<GameManager::gameMode> pendingView_;
    // Frames a pending view is asked for before it is given up (a panel held open, say).
    static constexpr int kViewTries = 120;
    int viewTries_ = 0;
};

} // namespace app
