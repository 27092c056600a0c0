// The interface's texts in German, Spanish and French, keyed by the English texts the scene and
// the app use (English itself needs no catalogue). Built on first use; each is sorted for
// TextCatalogue::lookup. A text missing from a catalogue shows in English; the tests check that
// none is missing and that every translation fits where the English text sits.
#pragma once

#include "engine/services.hpp"

#include <vector>

namespace scene {

const std::vector<const lv::TextCatalogue*>& textCatalogues();

} // namespace scene
