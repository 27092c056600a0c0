// A text field: single-line or multi-line UTF-8 text with a placeholder and a character limit.
//
// Focus: a press on the field (while it is interactable) makes it the event system's selected
// control; a press anywhere else, or deactivate(), takes the focus away and raises onEndEdit.
// The shell watches EventSystem::focusedTextInput(): on the web it overlays a real HTML input at
// the field's screenRect() so that the phone's keyboard appears, on the desktop it forwards the
// window's characters. Either way it delivers the typing through insertText(), backspace() and
// submit(), or replaces the whole text with setText(). The caret is always at the end.
//
// Text rules, for code and typing alike: a single-line field drops line feeds, carriage returns
// and tabs; characterLimit > 0 keeps at most that many characters (code points). onValueChanged
// follows the toolkit's change-event rules (engine/ui/controls.hpp): raised synchronously when the
// stored text changes, never when it stays equal. Typing is ignored while the field is not
// interactable.
//
// Visuals: textComponent shows the text (never translated), placeholder is drawn only while the
// text is empty.
#pragma once

#include "engine/ui/controls.hpp"

#include <string>
#include <string_view>

namespace lv {

class TextInput : public Selectable {
  public:
    LV_COMPONENT(TextInput)
    enum class LineType { SingleLine, MultiLine };
    LineType lineType = LineType::SingleLine;
    int characterLimit = 0; // code points; 0: no limit
    Text* textComponent = nullptr;
    Graphic* placeholder = nullptr;

    const std::string& text() const { return text_; }
    void setText(std::string_view t);
    void setTextWithoutNotify(std::string_view t);

    bool isFocused() const { return focused_; }
    // Takes or gives up the keyboard focus through the event system.
    void activate();
    void deactivate();

    // Typing, delivered by the shell.
    void insertText(std::string_view utf8);
    void backspace();
    // The Enter key: a new line in a multi-line field, the end of the edit in a single-line one.
    void submit();

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Event<bool> onFocusChanged;

    void onPointerDown(const PointerEventData& e) override;
    void onSelect() override;
    void onDeselect() override;
    void refreshVisuals(bool groupsInteractable) override;

  private:
    std::string constrain(std::string_view t) const;
    void store(std::string t, bool notify);
    void updateLabels();
    std::string text_;
    bool focused_ = false;
};

// Number of code points in UTF-8 text; continuation bytes belong to the character before them.
size_t utf8Length(std::string_view s);

} // namespace lv
