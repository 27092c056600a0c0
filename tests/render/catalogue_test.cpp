// The interface's translations: every catalogue has every text the interface can show and no
// other, every translation fits where the English text sits on each screen (the text shrinks as
// the English one may, but is never cut short where the English is not), and the glyph atlas
// draws every character of every catalogue.
#include "app/case_library.hpp"
#include "app/feedback_panel.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/semantics.hpp"
#include "engine/world.hpp"
#include "render/font_atlas.hpp"
#include "render/interface_text.hpp"
#include "scene/catalogues.hpp"
#include "scene/scene.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The sizes go into the world's clock when a scene is built; the name only labels a failure
// through SCOPED_TRACE.
struct Screen {
    const char* name;
    int width, height;
};
constexpr Screen kScreens[] = {{"phone portrait", 1170, 2532},
                               {"phone landscape", 2532, 1170},
                               {"tablet landscape", 2360, 1640},
                               {"tablet portrait", 1640, 2360},
                               {"desktop", 1920, 1080}};

// What the app shows that the scene does not hold when it is built.
const char* const kRuntimeTexts[] = {"Eyes reset",
                                     "Blinking disabled",
                                     "Blinking enabled",
                                     "Language",
                                     // the slider captions' templates and the palsies they name
                                     "Contraction: at rest",
                                     "Contraction: pull %1",
                                     "Contraction: relax %1",
                                     "Strength: full",
                                     "Strength: weak, %1",
                                     "Held at %1 by %2",
                                     "CN III, complete",
                                     "CN III, partial",
                                     "CN IV",
                                     "CN VI",
                                     // the words the muscle view's card is put together from
                                     "Nerve", "Primary action", "Secondary action", "Tertiary action",
                                     "adduction", "abduction", "elevation", "depression", "intorsion",
                                     "extorsion", "none", "CN III, oculomotor nerve", "CN IV, trochlear nerve",
                                     "CN VI, abducens nerve",
                                     // the patient's view's caption
                                     "Red: right eye. White: left eye.", "One image", "uncrossed, %1 PD apart",
                                     "crossed, %1 PD apart", "right image lower by %1 PD",
                                     "left image lower by %1 PD", "right image tilted %1\xC2\xB0",
                                     "left image tilted %1\xC2\xB0",
                                     // the examination views' runtime texts
                                     "Left eye fixing", "H %1 · V %2 PD\nT %3°", "Left eye, right eye fixing",
                                     "Right eye, left eye fixing",
                                     // the presentation's caption
                                     "No palsy", "weakened %1", "Right eye covered", "Left eye covered",
                                     // the quiz's verdict and strip
                                     "Correct.", "Not quite.", "Expected: %1", "Score: %1 of %2",
                                     "Quiz: answered", "Quiz: examine, then answer", app::CaseLibrary::kQuizTitle,
                                     app::FeedbackPanel::kNotConnected,
                                     app::FeedbackPanel::kWaitLonger,
                                     app::FeedbackPanel::kSendFailed,
                                     // the notices of the Cases panel and of shared links
                                     app::CaseLibrary::kLinkCopied, app::CaseLibrary::kShareFailed,
                                     app::CaseLibrary::kLinkOpened, app::CaseLibrary::kLinkRefused};

// Depth first, with `f` called on an object before its children. The child list is read after `f`
// returns, but it is walked by iterator, so `f` must not add or remove siblings of the object it
// is given.
void eachObject(lv::GameObject& o, const std::function<void(lv::GameObject&)>& f) {
    f(o);
    for (auto& ch : o.children()) eachObject(*ch, f);
}

// A whole scene for one screen size. No frame is stepped, so its texts are those present after
// building and awakening; texts set later have to come from kRuntimeTexts.
struct Built {
    lv::World world;
    explicit Built(int w, int h) {
        // The size is set before the scene is built and awakened, so whatever those two steps read
        // from the clock is already this screen's.
        world.clock.screenWidth = w;
        world.clock.screenHeight = h;
        scene::buildScene(world);
        world.awakePending();
    }
    void each(const std::function<void(lv::GameObject&)>& f) {
        for (auto& r : world.roots()) eachObject(*r, f);
    }
};

// Gathers the English texts that serve as catalogue keys. One scene of one screen size is enough
// here only as long as the texts do not depend on the size; a text that appears on other screens
// alone would have to be listed in kRuntimeTexts.
std::set<std::string> textsOfTheInterface() {
    Built b(1170, 2532);
    // Being a set, it counts a text once even if it is listed here and also found in the scene or
    // on several objects.
    std::set<std::string> keys(std::begin(kRuntimeTexts), std::end(kRuntimeTexts));
    b.each([&](lv::GameObject& o) {
        // Texts not marked as localized are left out, so a catalogue entry for one of them fails
        // as unknown unless the same words are gathered elsewhere.
        for (lv::Text* t : o.componentRange<lv::Text>())
            if (t->localized && !t->text.empty()) keys.insert(t->text);
        // Labels and locked reasons carry no such mark: each one that is not empty needs a
        // translation.
        if (auto* s = o.getComponent<lv::Semantics>()) {
            if (!s->label.empty()) keys.insert(s->label);
            if (!s->lockedReason.empty()) keys.insert(s->lockedReason);
        }
    });
    return keys;
}

// Decodes UTF-8 into code points.
std::vector<unsigned> codePoints(std::string_view s) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence, and the mask below keeps its payload
        // bits. The degree sign is C2 B0: C2 is below E0, so n = 2, the mask is FF >> 3 = 1F and
        // leaves 02; then (02 << 6) | 30 = B0, which is U+00B0. The input must be well-formed
        // UTF-8, since a continuation byte is not recognised as a wrong start.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned cp = n == 1 ? c : c & (0xFF >> (n + 1));
        // The bound on i + k keeps a sequence cut off at the end from being read past the string;
        // adding n afterwards then ends the outer loop.
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

} // namespace

TEST(Catalogues, EachHasEveryTextOfTheInterfaceAndNoOther) {
    const std::set<std::string> keys = textsOfTheInterface();
    ASSERT_GT(keys.size(), 50u);
    for (const lv::TextCatalogue* c : scene::textCatalogues()) {
        SCOPED_TRACE(c->language);
        std::set<std::string> have;
        // The two directions together make the sets equal: this loop finds entries without a text,
        // the one after it finds texts without an entry. Keys are compared byte for byte, so
        // rewording an English text means changing its key in every catalogue too.
        for (const auto& [english, translated] : c->entries) {
            // insert() reports false in `second` when the key is already there, which is how an
            // English text entered twice shows up.
            EXPECT_TRUE(have.insert(std::string(english)).second) << "twice: " << english;
            EXPECT_FALSE(translated.empty()) << english;
            EXPECT_TRUE(keys.count(std::string(english))) << "no such text in the interface: " << english;
        }
        for (const std::string& k : keys) EXPECT_TRUE(have.count(k)) << "missing: " << k;
    }
}

TEST(Catalogues, TheGlyphAtlasDrawsEveryCharacter) {
    std::set<unsigned> atlas;
    for (int i = 0; i < render::font_data::kGlyphCount; ++i) atlas.insert(render::font_data::kGlyphs[i].codepoint);
    // Only the translations are checked, not the English keys. A line feed is let through because
    // it breaks the line and needs no glyph. Placeholders such as %1 are checked as the plain
    // characters they consist of.
    for (const lv::TextCatalogue* c : scene::textCatalogues())
        for (const auto& e : c->entries)
            for (unsigned cp : codePoints(e.second))
                if (cp != '\n') EXPECT_TRUE(atlas.count(cp)) << c->language << ": U+" << std::hex << cp << " in " << e.second;
}

TEST(Catalogues, EveryTranslationFitsWhereItsEnglishTextSits) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        // Built anew for each screen, since boxes and canvas scale depend on its size. The
        // catalogues can share it because the checks below only read the scene.
        Built b(screen.width, screen.height);
        for (const lv::TextCatalogue* c : scene::textCatalogues()) {
            SCOPED_TRACE(c->language);
            b.each([&](lv::GameObject& o) {
                for (lv::Text* t : o.componentRange<lv::Text>()) {
                    // Only texts held by the scene are measured; kRuntimeTexts and the semantic
                    // labels have no box here.
                    if (!t->localized || t->text.empty()) continue;
                    auto* rt = o.getComponent<lv::RectTransform>();
                    // Without a RectTransform on a canvas there is neither a box nor a scale to
                    // lay the text out with.
                    lv::Canvas* canvas = rt ? rt->canvas() : nullptr;
                    if (!canvas) continue;
                    const lv::Rect r = lv::RectTransform::placementOf(o).screenRect();
                    const float scale = canvas->scaleFactor();
                    // One style and one box serve both languages, so a translation may shrink
                    // exactly as far as the English text may.
                    const render::TextStyle style = render::interfaceTextStyle(*t, scale);
                    const render::TextBox box{r.min.x, r.min.y, r.width(), r.height()};
                    // The English text is the yardstick: where it is itself cut short in this box,
                    // the translation is not held to more.
                    const bool englishFits = !render::layoutText(t->text, box, style).truncated;
                    // The translation is laid out directly and never put into the Text component,
                    // so the next catalogue still finds the English key there.
                    const std::string_view shown = c->lookup(t->text);
                    const render::TextLayout l = render::layoutText(shown, box, style);
                    if (englishFits)
                        EXPECT_FALSE(l.truncated) << o.path() << ": \"" << shown << "\" is cut short in a box of "
                                                  << r.width() << " x " << r.height() << " px";
                }
            });
        }
    }
}
