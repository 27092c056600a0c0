#include "app/language_setting.hpp"

#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"

#include <cctype>

namespace app {

namespace {
// "de-AT", "de_DE.UTF-8" -> "de".
std::string primaryTag(const std::string& tag) {
    std::string out;
    for (char c : tag) {
        if (c == '-' || c == '_' || c == '.') break;
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}
} // namespace

const lv::TextCatalogue* LanguageSetting::byCode(const std::string& code, bool* known) const {
    *known = code == "en";
    for (const lv::TextCatalogue* c : catalogues)
        if (c && code == c->language) {
            *known = true;
            return c;
        }
    return nullptr;
}

void LanguageSetting::awake() {
    lv::World& w = world();
    bool known = false;
    if (auto stored = w.services.store->get(kStoreKey)) {
        const lv::TextCatalogue* c = byCode(*stored, &known);
        if (known) return apply(c);
        w.log.info("LanguageSetting: the stored \"" + std::string(kStoreKey) + "\" value \"" + *stored +
                   "\" names no language of the app; the system's languages decide");
    }
    for (const std::string& tag : w.services.preferredLanguages) {
        const lv::TextCatalogue* c = byCode(primaryTag(tag), &known);
        if (known) return apply(c);
    }
    apply(nullptr);
}

std::string LanguageSetting::current() const {
    const lv::TextCatalogue* c = world().services.catalogue;
    return c ? c->language : "en";
}

void LanguageSetting::Cycle() {
    const lv::TextCatalogue* now = world().services.catalogue;
    const lv::TextCatalogue* next = catalogues.empty() ? nullptr : catalogues.front();
    for (size_t i = 0; now && i < catalogues.size(); ++i)
        if (catalogues[i] == now) next = i + 1 < catalogues.size() ? catalogues[i + 1] : nullptr;
    apply(next);
    if (!world().services.store->set(kStoreKey, current()))
        world().log.fault("LanguageSetting", "the key-value store refused \"" + std::string(kStoreKey) + "\"");
}

void LanguageSetting::apply(const lv::TextCatalogue* c) {
    lv::Services& s = world().services;
    s.catalogue = c;
    if (label) {
        label->text = std::string(lv::localize(s, "Language")) + ": " + (c ? c->name : "English");
        label->localized = false;
    }
}

} // namespace app
