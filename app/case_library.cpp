#include "app/case_library.hpp"

#include "app/case_link.hpp"
#include "app/toast_manager.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/world.hpp"

namespace app {

bool CaseLibrary::ready() const {
    return rightEye && leftEye && motility;
}

void CaseLibrary::start() {
    if (!ready()) world().log.fault("CaseLibrary on " + gameObject().path(), "eyes or motility model missing");
    Close();
}

void CaseLibrary::Open() {
    if (!panel) return;
    panel->alpha = 1;
    panel->interactable = true;
    panel->blocksRaycasts = true;
}

void CaseLibrary::Close() {
    if (!panel) return;
    panel->alpha = 0;
    panel->interactable = false;
    panel->blocksRaycasts = false;
}

bool CaseLibrary::isOpen() const {
    return panel && panel->interactable;
}

void CaseLibrary::toast(const std::string& english) {
    ToastManager* toasts = ToastManager::singleton;
    if (!toasts || !manager) return;
    toasts->NewToast(english, &manager->gameObject(), ToastManager::toastVerticalPositions::Preserve,
                     ToastManager::toastHorizontalSize::Preserve, 3.f);
}

bool CaseLibrary::Load(std::string_view name) {
    const CasePreset* p = findCasePreset(name);
    if (!p || !ready()) return false;
    applyCase(p->state, *rightEye, *leftEye, *motility, manager, CaseParts::PatientOnly);
    Close();
    toast(std::string(p->title));
    return true;
}

CaseState CaseLibrary::Current() const {
    if (!ready()) return {};
    return captureCase(*rightEye, *leftEye, *motility, manager);
}

std::string CaseLibrary::Link(bool asQuiz) const {
    CaseState s = Current();
    s.quiz = asQuiz;
    return caseLink(s, world().services.appAddress);
}

void CaseLibrary::Share(bool asQuiz) {
    const std::string link = Link(asQuiz);
    lv::LinkSharer* sharer = world().services.sharer.get();
    if (!sharer) {
        toast(kShareFailed);
        return;
    }
    // A quiz's title must not name its case.
    const CasePreset* p = asQuiz ? nullptr : matchingPreset(Current());
    const std::string title = asQuiz ? std::string(lv::localize(world().services, kQuizTitle))
                              : p    ? std::string(lv::localize(world().services, p->title))
                                     : std::string("Lorvane");
    // The answer may come in a later frame, when this component may be gone: it only toasts.
    sharer->share(title, link, [](lv::LinkSharer::Outcome o) {
        ToastManager* toasts = ToastManager::singleton;
        if (!toasts || o == lv::LinkSharer::Outcome::Shared) return;
        if (lv::GameObject* root = toasts->world().find("Canvas"))
            toasts->NewToast(o == lv::LinkSharer::Outcome::Copied ? kLinkCopied : kShareFailed, root,
                             ToastManager::toastVerticalPositions::Preserve,
                             ToastManager::toastHorizontalSize::Preserve, 3.f);
    });
}

CaseLibrary::Opened CaseLibrary::OpenLink(std::string_view link) {
    Opened out;
    CaseLinkResult r = parseCaseLink(link);
    if (r.state && r.state->quiz && !quizOpener) {
        r.state.reset();
        r.reason = "quiz links cannot be opened here";
    }
    if (r.state && !ready()) {
        r.state.reset();
        r.reason = "this scene has no eyes to show the case";
    }
    if (!r.state) {
        out.reason = r.reason;
        if (r.hadCase) {
            world().log.info("CaseLibrary: a link was refused: " + r.reason);
            toast(kLinkRefused);
        }
        return out;
    }
    out.accepted = true;
    if (r.state->quiz) {
        if (!quizOpener(*r.state)) {
            out.accepted = false;
            out.reason = "the quiz did not take the link";
        }
        return out;
    }
    Close();
    if (!running_) {
        // The panels' listeners are attached once the scene has started: the case waits for them.
        pendingCase_ = *r.state;
        return out;
    }
    show(*r.state);
    return out;
}

void CaseLibrary::show(const CaseState& state) {
    applyCase(state, *rightEye, *leftEye, *motility, manager, CaseParts::PatientOnly);
    motility->SetHeadTilt(state.headTilt);
    pendingView_.reset();
    viewTries_ = 0;
    if (manager && manager->currentMode != state.view) pendingView_ = state.view;
    requestView(); // a settled regular view takes the request at once
    toast(kLinkOpened);
}

void CaseLibrary::update() {
    running_ = true;
    if (pendingCase_) {
        const CaseState s = *pendingCase_;
        pendingCase_.reset();
        show(s);
    }
    requestView();
}

void CaseLibrary::requestView() {
    if (!pendingView_ || !manager) return;
    if (manager->changingView()) return;
    using Mode = GameManager::gameMode;
    if (manager->currentMode == *pendingView_ || ++viewTries_ > kViewTries) {
        pendingView_.reset();
        return;
    }
    // The controller takes a request only from a settled view; one it ignores is asked again.
    if (manager->currentMode != Mode::Regular)
        manager->ShowGUI();
    else if (*pendingView_ == Mode::MuscleView)
        manager->ChangeToMuscleView();
    else if (*pendingView_ == Mode::Pupils)
        manager->ChangeToFlashlightMode();
}

} // namespace app
