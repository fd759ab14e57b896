#include "game/monetisation/ads_config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace game {

namespace {

AdsConfig& State() {
    static AdsConfig config;
    return config;
}

}  // namespace

const AdsConfig& AdsConfig::Current() {
    return State();
}

void AdsConfig::Use(AdsConfig config) {
    State() = std::move(config);
}

std::optional<AdsConfig> AdsConfig::Parse(const std::string& text, const std::string& display) {
    const auto fail = [&](const std::string& path, const std::string& message) -> std::optional<AdsConfig> {
        engine::Log::Error("Ads config " + display + ": " + path + ": " + message +
                           "; the defaults are kept");
        return std::nullopt;
    };
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return fail("/", std::string("not JSON (") + e.what() + ")");
    }
    if (!json.is_object()) return fail("/", "expected an object");
    AdsConfig config;
    for (const auto& [key, value] : json.items()) {
        if (key == "adsSettingsURL") {
            if (!value.is_string()) return fail("/" + key, "expected a string");
            config.adsSettingsURL = value.get<std::string>();
        } else {
            return fail("/" + key, "unknown key");
        }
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
