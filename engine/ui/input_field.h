#pragma once
// InputField: an editable line of text. A click focuses it; while focused it takes the characters
// typed each frame (Input::inputString: '\b' erases, '\n' submits) and ends editing on submit,
// on Escape or when it loses the selection. Its text component shows the text (stars for
// passwords), its placeholder shows while the text is empty.
#include <string>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler {
  public:
    enum class ContentType {
        Standard = 0,
        IntegerNumber = 1,
        DecimalNumber = 2,
        Alphanumeric = 3,
        Password = 4
    };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    bool readOnly = false;
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    Event<std::string> onSubmit;

    const std::string& text() const { return text_; }
    // Cut to characterLimit (in characters); raises onValueChanged when it changes.
    void setText(std::string value) { SetText(std::move(value), true); }
    void SetTextWithoutNotify(std::string value) { SetText(std::move(value), false); }
    // 0 is no limit.
    int characterLimit() const { return characterLimit_; }
    void setCharacterLimit(int value);

    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    // Ends editing: raises onEndEdit with the text.
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("text", text_);
        v("characterLimit", characterLimit_);
        v("contentType", contentType);
        v("readOnly", readOnly);
        v("textComponent", textComponent);
        v("placeholder", placeholder);
        v("onValueChanged", onValueChanged);
        v("onEndEdit", onEndEdit);
        v("onSubmit", onSubmit);
    }

  private:
    void SetText(std::string value, bool notify);
    bool Accepts(const std::string& current, char c) const;
    void UpdateLabel();
    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
};

ENGINE_ENUM_NAMES(InputField::ContentType, {InputField::ContentType::Standard, "Standard"},
                  {InputField::ContentType::IntegerNumber, "IntegerNumber"},
                  {InputField::ContentType::DecimalNumber, "DecimalNumber"},
                  {InputField::ContentType::Alphanumeric, "Alphanumeric"},
                  {InputField::ContentType::Password, "Password"})

class Canvas;

// Dropdown: a choice among options, shown in its caption. A click opens its list: an item per
// option below it, drawn above the rest of its canvas, over a screen-wide blocker. A tap on an
// item chooses that option; a tap anywhere else closes the list. The template, when the scene
// gives one, is shown while the list is open.
class Dropdown : public Selectable, public IPointerClickHandler {
  public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
        template <class V>
        void Fields(V& v) {
            v("text", text);
            v("image", image);
        }
    };

    Ref<RectTransform> templateRect;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    std::vector<OptionData> options;
    Event<int> onValueChanged;

    // The index of the chosen option, kept inside the options.
    int value() const { return value_; }
    void setValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    void ClearOptions();
    // Shows the chosen option in the caption.
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return expanded_; }
    // The open list (its items are its children, in option order), or nullptr.
    RectTransform* list() const { return list_.get(); }
    // A tap on the list's item `index`: sets the value (raising onValueChanged when it changes)
    // and closes the list.
    void ChooseItem(int index);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("template", templateRect);
        v("captionText", captionText);
        v("captionImage", captionImage);
        v("options", options);
        v("value", value_);
        v("onValueChanged", onValueChanged);
    }

  private:
    void Set(int v, bool notify);
    void BuildList(Canvas& root);
    int value_ = 0;
    bool expanded_ = false;
    Ref<RectTransform> list_;
    Ref<RectTransform> blocker_;
};

// One item of an open drop-down list, or (index -1) the blocker behind it: a tap chooses the item,
// or closes the list. It takes the press itself, so that the drop-down it hangs under does not.
class DropdownItem : public UIBehaviour, public IPointerDownHandler, public IPointerClickHandler {
  public:
    Ref<Dropdown> dropdown;
    int index = -1;
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
