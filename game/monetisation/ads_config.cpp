/*
 * Turns the advert settings file into an AdsConfig and holds the one in force. Read loads the text
 * and hands it to Parse, which checks each key and returns a configuration or nullopt; neither
 * touches the shared state, so a result takes effect only once it is passed to Use. Problems come
 * in two grades: a broken document, an unknown key or a non-string value rejects everything, while
 * an identifier of the wrong form costs only that field.
 */
#include "game/monetisation/ads_config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/json_object.h"

namespace game {

namespace {

AdsConfig& State() {
    static AdsConfig config;
    return config;
}

// The cast matters: isdigit is undefined for a negative char, which a byte above 127 can be.
bool Digits(std::string_view text, size_t count) {
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

// prefix "-pub-" 16 digits `separator` 10 digits
bool PublisherForm(std::string_view text, char separator) {
    const size_t pub = text.find("-pub-");
    // The prefix must not be empty, so a text that starts with "-pub-" fails.
    if (pub == 0 || pub == std::string_view::npos) return false;
    for (const char c : text.substr(0, pub))
        if (!std::islower(static_cast<unsigned char>(c)) && c != '-') return false;
    const std::string_view rest = text.substr(pub + 5);
    // 27 is 16 digits, the separator and 10 digits. The size test comes first because rest[16]
    // would read past the end of a shorter text.
    return rest.size() == 27 && rest[16] == separator && Digits(rest.substr(0, 16), 16) &&
           Digits(rest.substr(17), 10);
}

// One row per identifier: its JSON key, the member it fills and its check. Parse finds identifier
// keys through the table below, so a new one needs a row there besides its member.
struct IdentifierKey {
    const char* key;
    std::string AdsConfig::*field;
    bool (*valid)(std::string_view);
};

const IdentifierKey kIdentifiers[] = {
    {"appId", &AdsConfig::appId, &AdsConfig::IsAppId},
    {"bannerId", &AdsConfig::bannerId, &AdsConfig::IsUnitId},
    {"interstitialId", &AdsConfig::interstitialId, &AdsConfig::IsUnitId},
    {"rewardedVideoId", &AdsConfig::rewardedVideoId, &AdsConfig::IsUnitId},
    {"videoGameId", &AdsConfig::videoGameId, &AdsConfig::IsGameId},
    {"videoDefaultPlacement", &AdsConfig::videoDefaultPlacement, &AdsConfig::IsPlacement},
    {"videoRewardedPlacement", &AdsConfig::videoRewardedPlacement, &AdsConfig::IsPlacement},
};

}  // namespace

bool AdsConfig::IsAppId(std::string_view text) {
    return PublisherForm(text, '~');
}
bool AdsConfig::IsUnitId(std::string_view text) {
    return PublisherForm(text, '/');
}
bool AdsConfig::IsGameId(std::string_view text) {
    // Digits gets the text's own length and so would accept an empty text; hence the first test.
    return !text.empty() && text.size() <= 20 && Digits(text, text.size());
}
bool AdsConfig::IsPlacement(std::string_view text) {
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

const AdsConfig& AdsConfig::Current() {
    return State();
}

void AdsConfig::Use(AdsConfig config) {
    // Assigned in place, so references obtained from Current earlier see the new values.
    State() = std::move(config);
}

std::optional<AdsConfig> AdsConfig::Parse(const std::string& text, const std::string& display) {
    const auto fail = [&](const std::string& path, const std::string& message) -> std::optional<AdsConfig> {
        engine::Log::Error("Ads config " + display + ": " + path + ": " + message +
                           "; the defaults are kept");
        return std::nullopt;
    };
    std::string problem;
    const std::optional<nlohmann::json> json = engine::ParseJsonObject(text, problem);
    if (!json) return fail("/", problem);
    // Filled locally, so a failure at a later key discards the values already read.
    AdsConfig config;
    for (const auto& [key, value] : json->items()) {
        if (key == "adsSettingsURL" || key == "verticalImageURL" || key == "horizontalImageURL") {
            if (!value.is_string()) return fail("/" + key, "expected a string");
            std::string& field = key == "adsSettingsURL"     ? config.adsSettingsURL
                                 : key == "verticalImageURL" ? config.verticalImageURL
                                                             : config.horizontalImageURL;
            field = value.get<std::string>();
            continue;
        }
        const std::string& name = key;  // a structured binding can't be captured by every compiler
        const auto identifier = std::find_if(std::begin(kIdentifiers), std::end(kIdentifiers),
                                             [&](const IdentifierKey& k) { return name == k.key; });
        if (identifier == std::end(kIdentifiers)) return fail("/" + key, "unknown key");
        if (!value.is_string()) return fail("/" + key, "expected a string");
        const std::string text = value.get<std::string>();
        // An appId with 9 digits after the "~" leaves 26 characters behind "-pub-", not 27: the
        // field stays empty and the loop goes on.
        if (identifier->valid(text))
            config.*(identifier->field) = text;
        else
            engine::Log::Warning("Ads config " + display + ": /" + key + " is not of its form; ignored");
    }
    return config;
}

std::optional<AdsConfig> AdsConfig::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Log::Error("Ads config '" + file.string() + "' cannot be read; the defaults are kept");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), "'" + file.string() + "'");
}

}  // namespace game
