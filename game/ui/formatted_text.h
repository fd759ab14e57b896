#pragma once
// Module game/ui: the game's panels and widgets; builds on game/core and the engine's UI.
//
// Fills a text element from a format and a list of string values (level numbers, award amounts).
#include <string>
#include <vector>

#include "engine/data/event.h"
#include "engine/ui/text.h"

namespace game {

struct AdditionalParametres {
    bool upperCase = false;  // the value at this index is shown in upper case
    template <class V>
    void Fields(V& v) {
        v("upperCase", upperCase);
    }
};

// Without a text element it logs an error and shows nothing; a format that fails with its values
// logs a warning and leaves the text as it was. Either way onTextChanged is not raised.
class FormattedText : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> text;
    std::string format = "{0}";
    std::vector<std::string> values;
    std::vector<AdditionalParametres> additionalParametres;
    engine::Event<std::string> onTextChanged;

    // Replaces value `index` and updates the text; an index past the list changes nothing.
    void SetValue(int index, const std::string& value);
    void SetValue(const std::string& value) { SetValue(0, value); }
    void LocalizationKey(const std::string& key);
    const std::string& localizationKey() const { return localizationKey_; }
    void UpdateText();

    void OnEnable() override { UpdateText(); }

    template <class V>
    void Fields(V& v) {
        v("text", text);
        v("localizationKey", localizationKey_);
        v("format", format);
        v("values", values);
        v("additionalParametres", additionalParametres);
        v("onTextChanged", onTextChanged);
    }

  private:
    std::string localizationKey_;
};

}  // namespace game
