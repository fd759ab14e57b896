#pragma once
// The analytics configuration of this installation: content/settings/analytics.json (not
// committed; analytics.example.json beside it shows the entries) or the file given with
// --analytics-config. It holds the consent setting and the services' keys, which nothing built
// in provides. A service whose keys are missing, placeholders or malformed is off, as if consent
// were refused. The keys are handed to the services only: no text form of this type exists, and
// messages name entries, never values.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class AnalyticsConfig {
  public:
    // Whether the player agreed to analytics and personalised adverts (the shipped builds: yes).
    bool consent = true;

    const std::string& gameKey() const { return gameKey_; }
    const std::string& secretKey() const { return secretKey_; }
    const std::string& appId() const { return appId_; }
    const std::string& attributionApiKey() const { return attributionApiKey_; }

    // Whether each service has usable keys.
    bool gameAnalyticsOn() const { return gameAnalyticsOn_; }
    bool appEventsOn() const { return appEventsOn_; }
    bool attributionOn() const { return attributionOn_; }

    // The configuration in force: until Use, consent yes and every service off.
    static const AnalyticsConfig& Current();
    static void Use(AnalyticsConfig config);

    // A config with these values, checked as a file's would be (tests).
    static AnalyticsConfig With(bool consent, std::string gameKey, std::string secretKey, std::string appId,
                                std::string attributionApiKey);

    // Text that does not parse, or holds an unknown entry or a value of the wrong kind: an error
    // line naming `display` and the JSON path, and nullopt. Unusable keys: one warning naming the
    // entries, and their services off.
    static std::optional<AnalyticsConfig> Parse(const std::string& text, const std::string& display);
    // The start-up rule: `named` (from the command line) must exist, else std::runtime_error naming
    // it; with none named, `fallback` is read when present. A file missing or not usable leaves
    // every service off (with its line).
    static AnalyticsConfig Load(const std::filesystem::path& named, const std::filesystem::path& fallback);

    // Whether `value` is an entry's placeholder ("", or text in angle brackets such as "<game key>").
    static bool IsPlaceholder(const std::string& value);
    // 32 capital letters and digits.
    static bool IsAttributionKey(const std::string& value);

  private:
    // Decides which services are on; warns once, naming `display` and the unusable entries.
    void Check(const std::string& display);

    std::string gameKey_, secretKey_, appId_, attributionApiKey_;
    bool gameAnalyticsOn_ = false, appEventsOn_ = false, attributionOn_ = false;
};

}  // namespace engine
