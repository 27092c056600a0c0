#include "engine/ui/text_input.hpp"

#include "engine/ui/event_system.hpp"

namespace lv {

namespace {
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Byte length of the first `n` code points of `s`.
size_t prefixBytes(std::string_view s, size_t n) {
    size_t i = 0, count = 0;
    for (; i < s.size(); ++i) {
        if (i > 0 && isContinuation((unsigned char)s[i])) continue;
        if (count == n) break;
        ++count;
    }
    return i;
}
} // namespace

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (!isContinuation((unsigned char)s[i]) || i == 0) ++n;
    return n;
}

std::string TextInput::constrain(std::string_view t) const {
    std::string out;
    out.reserve(t.size());
    for (char c : t) {
        if (lineType == LineType::SingleLine && (c == '\n' || c == '\r' || c == '\t')) continue;
        if (c == '\r') continue; // line feeds alone mark new lines
        out += c;
    }
    if (characterLimit > 0) out.resize(prefixBytes(out, size_t(characterLimit)));
    return out;
}

void TextInput::store(std::string t, bool notify) {
    if (t == text_) return;
    text_ = std::move(t);
    updateLabels();
    if (notify) {
        std::string v = text_; // listeners may change the text while they run
        onValueChanged.invoke(v);
    }
}

void TextInput::setText(std::string_view t) {
    store(constrain(t), true);
}
void TextInput::setTextWithoutNotify(std::string_view t) {
    store(constrain(t), false);
}

void TextInput::insertText(std::string_view utf8) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    if (lineType == LineType::SingleLine) {
        // A line feed typed into a single-line field is its Enter key.
        size_t nl = utf8.find_first_of("\r\n");
        if (nl != std::string_view::npos) {
            store(constrain(text_ + std::string(utf8.substr(0, nl))), true);
            submit();
            return;
        }
    }
    store(constrain(text_ + std::string(utf8)), true);
}

void TextInput::backspace() {
    if (!isActiveAndEnabled() || !isInteractable() || text_.empty()) return;
    size_t i = text_.size() - 1;
    while (i > 0 && isContinuation((unsigned char)text_[i])) --i;
    store(text_.substr(0, i), true);
}

void TextInput::submit() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    if (lineType == LineType::MultiLine) {
        store(constrain(text_ + "\n"), true);
        return;
    }
    deactivate();
}

void TextInput::activate() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    if (EventSystem* es = EventSystem::current(world())) es->setSelected(this);
}

void TextInput::deactivate() {
    EventSystem* es = EventSystem::current(world());
    if (es && es->selected() == this) {
        es->setSelected(nullptr);
    } else if (focused_) {
        onDeselect();
    }
}

void TextInput::onPointerDown(const PointerEventData& e) {
    Selectable::onPointerDown(e);
    activate();
}

void TextInput::onSelect() {
    if (focused_) return;
    focused_ = true;
    onFocusChanged.invoke(true);
}

void TextInput::onDeselect() {
    if (!focused_) return;
    focused_ = false;
    onFocusChanged.invoke(false);
    std::string v = text_;
    onEndEdit.invoke(v);
}

void TextInput::updateLabels() {
    if (textComponent) {
        textComponent->text = text_;
        textComponent->localized = false; // what was typed stays as typed
    }
    if (placeholder) placeholder->controlAlpha = text_.empty() ? 1.f : 0.f;
}

void TextInput::refreshVisuals(bool groupsInteractable) {
    Selectable::refreshVisuals(groupsInteractable);
    updateLabels();
}

} // namespace lv
