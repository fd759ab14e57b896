#include "game/ui/formatted_text.h"

#include <algorithm>
#include <cctype>

#include "engine/data/registry.h"
#include "game/core/composite_format.h"

namespace game {

void FormattedText::SetValue(int index, const std::string& value) {
    if (index < 0 || static_cast<size_t>(index) >= values.size()) return;
    values[static_cast<size_t>(index)] = value;
    UpdateText();
}

void FormattedText::LocalizationKey(const std::string& key) {
    localizationKey_ = key;
    UpdateText();
}

void FormattedText::UpdateText() {
    if (!text) text = GetComponent<engine::Text>();
    std::string result;
    try {
        std::vector<std::string> arguments = values;
        for (size_t i = 0; i < arguments.size() && i < additionalParametres.size(); ++i)
            if (additionalParametres[i].upperCase)
                std::transform(arguments[i].begin(), arguments[i].end(), arguments[i].begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        result = CompositeFormat(format, arguments);
    } catch (const std::exception&) {
        return;  // a bad format leaves the text as it was
    }
    if (text) text->setText(result);
    try {
        onTextChanged.Invoke(result);
    } catch (const std::exception&) {
    }
}

ENGINE_REGISTER(FormattedText) {
    type.Op("SetValue", [](FormattedText& f, std::string value) { f.SetValue(value); });
    type.Op("LocalizationKey", [](FormattedText& f, std::string key) { f.LocalizationKey(key); });
    type.Op("UpdateText", &FormattedText::UpdateText);
}

}  // namespace game
