// LanguageSetting: which language the interface speaks, and the user's own choice of it.
//
// Contract
// - At awake it chooses: the language stored under kStoreKey ("en" or a catalogue's code) when
//   that names a known one; else the first of the system's preferred languages
//   (Services::preferredLanguages, "de-AT" counts as "de") that is English or has a catalogue;
//   else English. A stored value that names no known language writes one line to the log and
//   is left alone (the system's choice applies).
// - Cycle() moves to the next language (English, then the catalogues in order, then English
//   again), makes it the World's (Services::catalogue) and stores its code. A store that refuses
//   the value writes one line; the language still changes for this run.
// - `label` (optional) shows "Language: <name>", the word in the language itself and the name
//   as that language calls itself; it is not translated again.
// - Runs on the frame loop's thread; owns nothing but its choice.
#pragma once

#include "engine/object.hpp"
#include "engine/services.hpp"

#include <string>
#include <vector>

namespace lv {
class Text;
}

namespace app {

class LanguageSetting : public lv::Component {
  public:
    LV_COMPONENT(LanguageSetting)
    static constexpr const char* kStoreKey = "language";

    std::vector<const lv::TextCatalogue*> catalogues; // set by the scene
    lv::Text* label = nullptr;

    void awake() override;
    void Cycle();
    // The current language's code: "en", or a catalogue's.
    std::string current() const;

  private:
    const lv::TextCatalogue* byCode(const std::string& code, bool* known) const;
    void apply(const lv::TextCatalogue* c);
};

} // namespace app
