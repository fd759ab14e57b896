/*
 * Rebuilds the displayed string from the format and the values, then passes it to the text element
 * and to the listeners of onTextChanged. The setters store their argument and call UpdateText,
 * which also runs on enabling.
 */
#include "game/ui/formatted_text.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "game/core/composite_format.h"

namespace game {

namespace {

// Only a to z: bytes of multi-byte characters are never touched, whatever the locale.
std::string UpperCaseAscii(std::string value) {
    for (char& c : value)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return value;
}

}  // namespace

void FormattedText::SetValue(int index, const std::string& value) {
    // With an empty list even index 0 is refused, so the one-argument SetValue then has no effect.
    if (index < 0 || static_cast<size_t>(index) >= values.size()) return;
    values[static_cast<size_t>(index)] = value;
    UpdateText();
}

void FormattedText::LocalizationKey(const std::string& key) {
    localizationKey_ = key;
    UpdateText();
}

void FormattedText::UpdateText() {
    // An unset element is looked up on the same object and kept for later calls.
    if (!text) text = GetComponent<engine::Text>();
    if (!text) {
        engine::Log::Error("FormattedText has no text element to show \"" + format + "\" in", this);
        return;
    }
    std::string result;
    try {
        // Upper-casing works on a copy, so the stored values keep their case. Flags pair with
        // values by index, and values beyond the flag list pass unchanged.
        std::vector<std::string> arguments = values;
        for (size_t i = 0; i < arguments.size() && i < additionalParametres.size(); ++i)
            if (additionalParametres[i].upperCase) arguments[i] = UpperCaseAscii(std::move(arguments[i]));
        result = CompositeFormat(format, arguments);
    } catch (const std::exception& e) {
        // The text stays as it was.
        engine::Log::Warning("FormattedText cannot format \"" + format + "\": " + e.what(), this);
        return;
    }
    text->setText(result);
    onTextChanged.Invoke(result);  // a failing listener is logged by the list and skipped
}

ENGINE_REGISTER(FormattedText) {
    // The lambda picks the one-argument overload, which writes value 0.
    type.Op("SetValue", [](FormattedText& f, std::string value) { f.SetValue(value); });
    type.Op("LocalizationKey", [](FormattedText& f, std::string key) { f.LocalizationKey(key); });
    type.Op("UpdateText", &FormattedText::UpdateText);
}

}  // namespace game
