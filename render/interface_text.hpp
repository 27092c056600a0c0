// How the renderer sets an interface Text: its font size times the Canvas' scale factor, its
// alignment, wrapping and line spacing, inside its screen rectangle. A text too big for its
// rectangle first shrinks, down to 60 % of its size, and is then cut short with an ellipsis, so
// that no glyph lies outside the rectangle. Layout code can ask the same question the renderer
// answers (does it fit, at which size) without a GL context.
#pragma once

#include "engine/ui/graphics.hpp"
#include "engine/ui/rect.hpp"
#include "render/text_layout.hpp"

namespace render {

TextStyle interfaceTextStyle(const lv::Text& text, float scaleFactor);

inline TextLayout layoutInterfaceText(const lv::Text& text, const lv::Rect& screenRect, float scaleFactor) {
    return layoutText(text.text,
                      {screenRect.min.x, screenRect.min.y, screenRect.width(), screenRect.height()},
                      interfaceTextStyle(text, scaleFactor));
}

} // namespace render
