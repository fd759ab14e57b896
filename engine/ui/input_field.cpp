/*
 * Turns typed characters into the text of an input field, and runs drop-downs with a list built on
 * demand. A click focuses the field; while it is selected, OnUpdateSelected filters each frame's
 * input through Accepts, and submitting, Escape, deselecting or disabling ends the edit through
 * DeactivateInputField. A drop-down's Show builds a blocker and a list whose DropdownItems report
 * clicks to ChooseItem, which changes the value through Set. Hide takes both parts down again.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {

// The first `limit` characters of s.
std::string CutToCharacters(const std::string& s, size_t limit) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Counts only bytes that start a character and cuts before the first one past the limit,
        // so no multi-byte character is split: "aéb" with limit 2 passes a and é, then stops at b
        // and returns the three bytes of "aé".
        if (!IsUtf8Continuation(s[i]) && count++ == limit) return s.substr(0, i);
    }
    return s;
}

void EraseLastCharacter(std::string& s) {
    // Drops continuation bytes until the lead byte is gone too, so one backspace removes both
    // bytes of "é".
    while (!s.empty()) {
        const char c = s.back();
        s.pop_back();
        if (!IsUtf8Continuation(c)) break;
    }
}

}  // namespace

// ---- InputField --------------------------------------------------------------------------

void InputField::SetText(std::string value, bool notify) {
    // Cut before the comparison: with limit 3 and text "abc", setting "abcd" changes nothing and
    // raises no event.
    if (characterLimit_ > 0) value = CutToCharacters(value, static_cast<size_t>(characterLimit_));
    if (text_ == value) return;
    text_ = std::move(value);
    UpdateLabel();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::setCharacterLimit(int value) {
    // Zero and below mean no limit. Setting the text again cuts it to a lower limit and notifies
    // only if that shortened it.
    characterLimit_ = std::max(0, value);
    SetText(text_, true);
}

void InputField::UpdateLabel() {
    // A password shows one asterisk per character, not per byte; text_ keeps the real value.
    if (Text* label = textComponent.get())
        label->setText(contentType == ContentType::Password ? std::string(CharacterCount(text_), '*')
                                                            : text_);
    if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

bool InputField::Accepts(const std::string& current, char c) const {
    if (characterLimit_ > 0 && !IsUtf8Continuation(c) &&
        CharacterCount(current) >= static_cast<size_t>(characterLimit_))
        return false;
    // The cctype functions are undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    const auto u = static_cast<unsigned char>(c);
    switch (contentType) {
        case ContentType::IntegerNumber:
            // A minus sign is taken only as the first character. The decimal case also allows one
            // point, so after "-1.5" only digits are accepted.
            return std::isdigit(u) || (c == '-' && current.empty());
        case ContentType::DecimalNumber:
            return std::isdigit(u) || (c == '-' && current.empty()) ||
                   (c == '.' && current.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return std::isalnum(u) != 0;
        case ContentType::Standard:
        case ContentType::Password:
            // Refuses control characters and DEL; bytes from 0x80 up, which make up non-ASCII
            // characters, pass.
            return u >= 0x20 && u != 0x7F;
    }
    return true;
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable() || readOnly) return;
    focused_ = true;
    // OnUpdateSelected goes to the selected object only, so a focused field must also be selected
    // to receive typing.
    Select();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deselects or disables the field does not raise
    // onEndEdit a second time.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == PointerButton::Left) ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData&) {
    if (!focused_) return;
    // Edits a copy, so Accepts judges each character against those typed before it in the same
    // frame. Input "ab\b1\n2" on an empty standard field gives "a1" and submits; whatever follows
    // the line break is dropped.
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
    // Stored before the events below, so onSubmit and then onEndEdit get the final text. Escape
    // also keeps what was typed.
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
    // Text that was never cut, such as a loaded value, is brought within the limit here without
    // raising onValueChanged.
    if (characterLimit_ > 0) text_ = CutToCharacters(text_, static_cast<size_t>(characterLimit_));
    UpdateLabel();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

// ---- Dropdown ----------------------------------------------------------------------------

void Dropdown::Set(int v, bool notify) {
    // An empty list gives last = 0, which keeps the clamp range valid and the value at 0. With
    // three options, 7 becomes 2.
    const int last = std::max(0, static_cast<int>(options.size()) - 1);
    const int clamped = std::clamp(v, 0, last);
    // Setting the value it already has raises no event and leaves an open list open.
    if (clamped == value_) return;
    value_ = clamped;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
    Hide();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back({t, nullptr});
    // value_ may point at an option only now, as when the list was empty, so the caption is
    // refreshed.
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    // Back to the first index without raising onValueChanged.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // With no option at value_, the caption is emptied and its image hidden.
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
    if (!IsActive() || !IsInteractable() || expanded_) return;
    Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
    if (!canvas) {
        Log::Error("Dropdown " + gameObject().name + " is on no canvas: its list cannot open", this);
        // Returns before expanded_ is set, so a later Show can try again.
        return;
    }
    expanded_ = true;
    if (RectTransform* t = templateRect.get()) t->gameObject().SetActive(true);
    BuildList(canvas->rootCanvas());
}

void Dropdown::BuildList(Canvas& root) {
    // Above everything on the root canvas: the blocker, then the list over it.
    const int order = root.sortingOrder + 30000;
    // A canvas of its own lets each part sort apart from its parent. For a root order of 5 the
    // blocker gets 30004 and the list 30005, so clicks beside the list land on the blocker.
    auto sorted = [](GameObject& object, int sortingOrder) {
        Canvas& c = object.AddComponent<Canvas>();
        c.overrideSorting = true;
        c.sortingOrder = sortingOrder;
    };

    GameObject& blocker = GameObject::Create("Blocker", root.transform());
    RectTransform& cover = EnsureRectTransform(blocker);
    cover.setAnchorMin({0, 0});
    cover.setAnchorMax({1, 1});
    cover.setSizeDelta({0, 0});
    cover.setAnchoredPosition({0, 0});
    sorted(blocker, order - 1);
    // Invisible, but still hit: Graphic::Raycast does not look at the colour.
    blocker.AddComponent<Image>().color = Color(0, 0, 0, 0);
    DropdownItem& closer = blocker.AddComponent<DropdownItem>();
    closer.dropdown = this;
    blocker_ = &cover;

    // The list hangs below the drop-down, as wide as it, an item as tall as it per option.
    const float height = rectTransform().rect().height;
    GameObject& list = GameObject::Create("Dropdown List", rectTransform());
    RectTransform& area = EnsureRectTransform(list);
    // Anchored along the drop-down's bottom edge with the pivot at the list's top, so it grows
    // downwards. A height of 30 and four options make it 120 tall.
    area.setAnchorMin({0, 0});
    area.setAnchorMax({1, 0});
    area.setPivot({0.5f, 1});
    area.setAnchoredPosition({0, 0});
    area.setSizeDelta({0, height * float(options.size())});
    sorted(list, order);
    list_ = &area;

    const Text* caption = captionText.get();
    const Graphic* look = targetGraphic.get();
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject& item = GameObject::Create("Item " + std::to_string(i) + ": " + options[i].text, area);
        RectTransform& r = EnsureRectTransform(item);
        r.setAnchorMin({0, 1});
        r.setAnchorMax({1, 1});
        r.setPivot({0.5f, 1});
        // Measured from the list's top edge: at height 30, item 2 starts 60 below it.
        r.setAnchoredPosition({0, -height * float(i)});
        r.setSizeDelta({0, height});
        Image& back = item.AddComponent<Image>();
        back.color = look ? look->color : Color::white;
        // The chosen option stands out.
        if (int(i) == value_) back.color = Lerp(back.color, Color::white, 0.35f);
        DropdownItem& choice = item.AddComponent<DropdownItem>();
        choice.dropdown = this;
        choice.index = int(i);

        GameObject& label = GameObject::Create("Item Label", r);
        RectTransform& lr = EnsureRectTransform(label);
        lr.setAnchorMin({0, 0});
        lr.setAnchorMax({1, 1});
        lr.setSizeDelta({0, 0});
        lr.setAnchoredPosition({0, 0});
        Text& text = label.AddComponent<Text>();
        if (caption) {
            text.font = caption->font;
            text.setFontSize(caption->fontSize());
            text.color = caption->color;
            text.alignment = caption->alignment;
        }
        // Lets the pointer through to the item's image, which the label covers.
        text.raycastTarget = false;
        text.setText(options[i].text);
    }
}

// Also runs when nothing is open: the parts are then null and only the template is switched off.
// Clearing the references keeps a second call from destroying a part twice.
void Dropdown::Hide() {
    expanded_ = false;
    if (RectTransform* t = templateRect.get()) t->gameObject().SetActive(false);
    // Gone from input at once; destroyed at the end of the frame.
    for (Ref<RectTransform>* part : {&list_, &blocker_}) {
        if (RectTransform* r = part->get()) {
            r->gameObject().SetActive(false);
            Destroy(r->gameObject());
        }
        *part = nullptr;
    }
}

void Dropdown::ChooseItem(int index) {
    if (!expanded_) return;
    // Items keep the index they were built with, so it is checked against the present options.
    // Choosing the current value just closes the list.
    if (index < 0 || index >= int(options.size()) || index == value_) {
        Hide();
        return;
    }
    Set(index, true);
    Hide();
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    if (expanded_)
        Hide();
    else
        Show();
}

void DropdownItem::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    // The item refers to its drop-down by Ref; once that gives null, a click does nothing.
    if (Dropdown* owner = dropdown.get()) owner->ChooseItem(index);
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    // The stored value may not fit the options, so it is clamped, without an event.
    value_ = std::clamp(value_, 0, std::max(0, static_cast<int>(options.size()) - 1));
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The blocker hangs under the root canvas, not under the drop-down, so it would stay and catch
    // clicks if it were not taken down here.
    Hide();
}

ENGINE_REGISTER(InputField) {
    type.Op("text", [](InputField& f, std::string value) { f.setText(std::move(value)); });
    type.Op("ActivateInputField", &InputField::ActivateInputField);
    type.Op("DeactivateInputField", &InputField::DeactivateInputField);
}
ENGINE_REGISTER(Dropdown) {
    type.Op("value", &Dropdown::setValue);
    type.Op("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify);
    // Lets the caption be brought up to date after the options were changed directly.
    type.Op("RefreshShownValue", &Dropdown::RefreshShownValue);
    type.Op("Show", &Dropdown::Show);
    type.Op("Hide", &Dropdown::Hide);
}

}  // namespace engine
