#pragma once
// The advert configuration of this installation: content/settings/ads.json (not committed; the
// example beside it shows the keys) or the file given with --ads-config. A file that is not JSON,
// or holds an unknown key or a value of the wrong kind, is reported with its JSON path and
// changes nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct AdsConfig {
    // Replaces the scene's base address of the settings document when not empty.
    std::string adsSettingsURL;
    // The own advert's pictures for portrait and landscape screens; each replaces the scene's
    // address when not empty. They end in an open query parameter that takes the identifier.
    std::string verticalImageURL;
    std::string horizontalImageURL;

    // The advert networks' identifiers of this game; empty: not configured (the providers then
    // use the networks' test identifiers, with a warning). A value not of its form is ignored
    // with a warning naming its key.
    std::string appId;
    std::string bannerId;
    std::string interstitialId;
    std::string rewardedVideoId;
    std::string videoGameId;
    std::string videoDefaultPlacement;
    std::string videoRewardedPlacement;

    // The forms: an application id is a publisher prefix, "-pub-", 16 digits, "~" and 10 digits;
    // a unit the same with "/" for "~"; a game id is digits; a placement letters, digits and "_".
    static bool IsAppId(std::string_view text);
    static bool IsUnitId(std::string_view text);
    static bool IsGameId(std::string_view text);
    static bool IsPlacement(std::string_view text);

    // The configuration in force (defaults until Use is called).
    static const AdsConfig& Current();
    static void Use(AdsConfig config);

    // Reads `file`; on a problem logs an error naming the file and the JSON path, and gives nullopt.
    static std::optional<AdsConfig> Read(const std::filesystem::path& file);
    // The same for text already read, `display` naming its source in messages.
    static std::optional<AdsConfig> Parse(const std::string& text, const std::string& display);
};

}  // namespace game
