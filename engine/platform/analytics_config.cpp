/*
 * Builds the analytics configuration from a JSON file, a JSON text or values given in code, and
 * derives from the keys which services are on. Load chooses and reads the file, Parse fills in the
 * entries, and Check sets the three service switches; With skips the JSON and joins at Check.
 * Current and Use share one static instance that Use overwrites in place, so a reference taken
 * from Current shows the new values afterwards.
 */
#include "engine/platform/analytics_config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/json_object.h"

namespace engine {

namespace {

AnalyticsConfig& State() {
    static AnalyticsConfig config;
    return config;
}

// The characters go to `accept` as unsigned char because the <cctype> functions are undefined for
// negative values. An empty string passes, so callers test the length themselves.
bool AllOf(const std::string& value, int (*accept)(int)) {
    return std::all_of(value.begin(), value.end(), [accept](unsigned char c) { return accept(c) != 0; });
}

// Game-analytics keys: letters and digits, of a sensible length.
bool IsServiceKey(const std::string& value) {
    return value.size() >= 8 && value.size() <= 128 && AllOf(value, std::isalnum);
}

// The social network's application identifiers are numbers.
bool IsAppId(const std::string& value) {
    return !value.empty() && value.size() <= 32 && AllOf(value, std::isdigit);
}

}  // namespace

const AnalyticsConfig& AnalyticsConfig::Current() {
    return State();
}

void AnalyticsConfig::Use(AnalyticsConfig config) {
    State() = std::move(config);
}

bool AnalyticsConfig::IsPlaceholder(const std::string& value) {
    // The empty() test comes first because front() and back() need a character. "<game key>" and
    // "<>" are placeholders, "<" is not.
    return value.empty() || (value.size() >= 2 && value.front() == '<' && value.back() == '>');
}

bool AnalyticsConfig::IsAttributionKey(const std::string& value) {
    return value.size() == 32 && std::all_of(value.begin(), value.end(), [](unsigned char c) {
               return std::isupper(c) || std::isdigit(c);
           });
}

void AnalyticsConfig::Check(const std::string& display) {
    std::vector<std::string> unusable;
    // Notes the entry's name, never its value, so that the warning below cannot print a key.
    const auto check = [&](const char* entry, const std::string& value, bool wellFormed) {
        const bool usable = !IsPlaceholder(value) && wellFormed;
        if (!usable) unusable.push_back(entry);
        return usable;
    };
    const bool gameKey = check("gameKey", gameKey_, IsServiceKey(gameKey_));
    const bool secretKey = check("secretKey", secretKey_, IsServiceKey(secretKey_));
    // Both keys are checked into their own variables first: joining the calls with && would skip
    // secretKey after a bad gameKey and leave it out of the warning.
    gameAnalyticsOn_ = gameKey && secretKey;
    appEventsOn_ = check("appId", appId_, IsAppId(appId_));
    attributionOn_ = check("attributionApiKey", attributionApiKey_, IsAttributionKey(attributionApiKey_));
    if (unusable.empty()) return;
    std::string entries;
    // Puts the separator before every entry but the first, giving "gameKey, appId".
    for (const std::string& entry : unusable) entries += (entries.empty() ? "" : ", ") + entry;
    Log::Warning("Analytics config " + display + ": " + entries +
                 " missing, a placeholder or malformed; the services needing them are off");
}

AnalyticsConfig AnalyticsConfig::With(bool consent, std::string gameKey, std::string secretKey,
                                      std::string appId, std::string attributionApiKey) {
    AnalyticsConfig config;
    config.consent = consent;
    config.gameKey_ = std::move(gameKey);
    config.secretKey_ = std::move(secretKey);
    config.appId_ = std::move(appId);
    config.attributionApiKey_ = std::move(attributionApiKey);
    config.Check("(in code)");
    return config;
}

std::optional<AnalyticsConfig> AnalyticsConfig::Parse(const std::string& text, const std::string& display) {
    const auto fail = [&](const std::string& path,
                          const std::string& message) -> std::optional<AnalyticsConfig> {
        Log::Error("Analytics config " + display + ": " + path + ": " + message +
                   "; analytics services are off");
        return std::nullopt;
    };
    std::string problem;
    const std::optional<nlohmann::json> json = ParseJsonObject(text, problem);
    if (!json) return fail("/", problem);
    AnalyticsConfig config;
    for (const auto& [key, value] : json->items()) {
        // Stays null for "consent" and for unknown keys, which is why "consent" has to be tested
        // before `target`.
        std::string* target = key == "gameKey"             ? &config.gameKey_
                              : key == "secretKey"         ? &config.secretKey_
                              : key == "appId"             ? &config.appId_
                              : key == "attributionApiKey" ? &config.attributionApiKey_
                                                           : nullptr;
        if (key == "consent") {
            // Returning here drops the entries already filled in: a text is taken whole or not at
            // all.
            if (!value.is_boolean()) return fail("/consent", "expected true or false");
            config.consent = value.get<bool>();
        } else if (target) {
            if (!value.is_string()) return fail("/" + key, "expected a string");
            *target = value.get<std::string>();
        } else {
            return fail("/" + key, "unknown entry");
        }
    }
    // An entry absent from the text is still "" here, so Check counts it as missing; an absent
    // consent keeps its default, true.
    config.Check(display);
    return config;
}

AnalyticsConfig AnalyticsConfig::Load(const std::filesystem::path& named,
                                      const std::filesystem::path& fallback) {
    std::filesystem::path file = named;
    if (!named.empty()) {
        // A directory given by name is refused too, not only a path that is absent.
        if (!std::filesystem::is_regular_file(named))
            throw std::runtime_error("the analytics config " + named.string() + " does not exist");
    } else {
        file = fallback;
        if (!std::filesystem::exists(file)) {
            Log::Warning(
                "Analytics config '" + fallback.string() +
                "' not found: gameKey, secretKey, appId, attributionApiKey missing; analytics services "
                "are off");
            return {};
        }
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. An empty file gets past, because inserting no
    // characters sets failbit on `text` alone, and reaches Parse as "".
    if (!in) {
        Log::Error("Analytics config '" + file.string() + "' cannot be read; analytics services are off");
        return {};
    }
    if (auto config = Parse(text.str(), "'" + file.string() + "'")) return std::move(*config);
    // Parse has already logged the reason. The default has consent true but every service switch
    // false.
    return {};
}

}  // namespace engine
