// Choosing the interface's language: the stored choice, else the system's languages, else
// English; and the user's cycling through them, kept in the key-value store.
#include "app/language_setting.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"
#include "scene/catalogues.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    const char* stored; // nullptr: nothing stored
    std::vector<std::string> preferred;
    const char* chosen;
};

app::LanguageSetting* make(lv::World& world, const Case& c) {
    if (c.stored) world.services.store->set(app::LanguageSetting::kStoreKey, c.stored);
    world.services.preferredLanguages = c.preferred;
    lv::GameObject* o = world.createRoot("Language");
    auto* s = o->addComponent<app::LanguageSetting>();
    s->catalogues = scene::textCatalogues();
    s->label = o->addComponent<lv::Text>();
    world.awakePending();
    return s;
}

} // namespace

TEST(LanguageSetting, ChoosesTheStoredThenTheSystemsLanguage) {
    const Case cases[] = {
        {"stored choice wins", "fr", {"de-DE"}, "fr"},
        {"stored English wins", "en", {"es"}, "en"},
        {"unknown stored value: the system decides", "xx", {"de-AT"}, "de"},
        {"first known system language", nullptr, {"pt-BR", "es-419", "fr"}, "es"},
        {"English among the system's languages", nullptr, {"en-GB", "de"}, "en"},
        {"locale form", nullptr, {"fr_CA.UTF-8"}, "fr"},
        {"nothing known", nullptr, {"ja", "zh-Hans"}, "en"},
        {"nothing at all", nullptr, {}, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lv::World world;
        app::LanguageSetting* s = make(world, c);
        EXPECT_EQ(s->current(), c.chosen);
        EXPECT_EQ(lv::localize(world.services, "Right eye"),
                  std::string(c.chosen) == "de" ? "Rechtes Auge" : std::string(c.chosen) == "es" ? "Ojo derecho"
                                                 : std::string(c.chosen) == "fr" ? "Œil droit" : "Right eye");
    }
}

TEST(LanguageSetting, CyclingGoesThroughEveryLanguageAndIsKept) {
    lv::World world;
    app::LanguageSetting* s = make(world, {"", nullptr, {}, "en"});
    EXPECT_EQ(s->label->text, "Language: English");
    const char* order[] = {"de", "es", "fr", "en"};
    for (const char* want : order) {
        s->Cycle();
        EXPECT_EQ(s->current(), want);
        EXPECT_EQ(world.services.store->get(app::LanguageSetting::kStoreKey).value_or(""), want);
    }
    s->Cycle();
    EXPECT_EQ(s->label->text, "Sprache: Deutsch");
    EXPECT_FALSE(s->label->localized);
}
