#include "engine/ui/input_field.h"

#include <algorithm>
#include <cctype>

#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {

// The first `limit` characters of s.
std::string CutToCharacters(const std::string& s, size_t limit) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!IsUtf8Continuation(s[i]) && count++ == limit) return s.substr(0, i);
    }
    return s;
}

void EraseLastCharacter(std::string& s) {
    while (!s.empty()) {
        const char c = s.back();
        s.pop_back();
        if (!IsUtf8Continuation(c)) break;
    }
}

}  // namespace

// ---- InputField --------------------------------------------------------------------------

void InputField::SetText(std::string value, bool notify) {
    if (characterLimit_ > 0) value = CutToCharacters(value, static_cast<size_t>(characterLimit_));
    if (text_ == value) return;
    text_ = std::move(value);
    UpdateLabel();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::setCharacterLimit(int value) {
    characterLimit_ = std::max(0, value);
    SetText(text_, true);
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent.get())
        label->setText(contentType == ContentType::Password ? std::string(CharacterCount(text_), '*')
                                                            : text_);
    if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

bool InputField::Accepts(const std::string& current, char c) const {
    if (characterLimit_ > 0 && !IsUtf8Continuation(c) &&
        CharacterCount(current) >= static_cast<size_t>(characterLimit_))
        return false;
    const auto u = static_cast<unsigned char>(c);
    switch (contentType) {
        case ContentType::IntegerNumber:
            return std::isdigit(u) || (c == '-' && current.empty());
        case ContentType::DecimalNumber:
            return std::isdigit(u) || (c == '-' && current.empty()) ||
                   (c == '.' && current.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return std::isalnum(u) != 0;
        case ContentType::Standard:
        case ContentType::Password:
            return u >= 0x20 && u != 0x7F;
    }
    return true;
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable() || readOnly) return;
    focused_ = true;
    Select();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == PointerButton::Left) ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData&) {
    if (!focused_) return;
    std::string edited = text_;
    bool submitted = false;
    for (char c : Input::inputString()) {
        if (c == '\b') {
            EraseLastCharacter(edited);
        } else if (c == '\n' || c == '\r') {
            submitted = true;
            break;
        } else if (Accepts(edited, c)) {
            edited += c;
        }
    }
    setText(std::move(edited));
    if (submitted) {
        onSubmit.Invoke(text_);
        DeactivateInputField();
    } else if (Input::GetKeyDown(KeyCode::Escape)) {
        DeactivateInputField();
    }
}

void InputField::OnDeselect(BaseEventData& eventData) {
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    if (characterLimit_ > 0) text_ = CutToCharacters(text_, static_cast<size_t>(characterLimit_));
    UpdateLabel();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

// ---- Dropdown ----------------------------------------------------------------------------

void Dropdown::Set(int v, bool notify) {
    const int last = std::max(0, static_cast<int>(options.size()) - 1);
    const int clamped = std::clamp(v, 0, last);
    if (clamped == value_) return;
    value_ = clamped;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
    Hide();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    const OptionData* shown = value_ >= 0 && value_ < static_cast<int>(options.size())
                                  ? &options[static_cast<size_t>(value_)]
                                  : nullptr;
    if (Text* caption = captionText.get()) caption->setText(shown ? shown->text : std::string());
    if (Image* image = captionImage.get()) {
        image->sprite = shown ? shown->image : nullptr;
        image->setEnabled(image->sprite != nullptr);
    }
}

void Dropdown::Show() {
    if (!IsActive() || !IsInteractable()) return;
    expanded_ = true;
    if (RectTransform* t = templateRect.get()) t->gameObject().SetActive(true);
}

void Dropdown::Hide() {
    expanded_ = false;
    if (RectTransform* t = templateRect.get()) t->gameObject().SetActive(false);
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    if (expanded_)
        Hide();
    else
        Show();
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    value_ = std::clamp(value_, 0, std::max(0, static_cast<int>(options.size()) - 1));
    RefreshShownValue();
}

ENGINE_REGISTER(InputField) {
    type.Op("text", [](InputField& f, std::string value) { f.setText(std::move(value)); });
    type.Op("ActivateInputField", &InputField::ActivateInputField);
    type.Op("DeactivateInputField", &InputField::DeactivateInputField);
}
ENGINE_REGISTER(Dropdown) {
    type.Op("value", &Dropdown::setValue);
    type.Op("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify);
    type.Op("RefreshShownValue", &Dropdown::RefreshShownValue);
    type.Op("Show", &Dropdown::Show);
    type.Op("Hide", &Dropdown::Hide);
}

}  // namespace engine
