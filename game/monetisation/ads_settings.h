#pragma once
// Module game/monetisation: advert settings, the remote file downloader and its logger, the advert
// config; builds on game/core and the engine.
//
// The advert settings: remote text values the providers read by key with their own defaults, and
// per-scene flags for interstitials and the top banner. The studio publishes them as an XML
// document; a copy of the last good one is kept in the data folder.
//
// With a base address (from the scene or the advert config) the settings are not ready until the
// document has been fetched and applied, or the fetch has failed; without one they are ready at
// once and every lookup gives the caller's default.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/number_text.h"
#include "engine/net/web_request.h"
#include "engine/scene/component.h"
#include "game/monetisation/raz_downloader.h"

namespace game {

class AdsSettings : public engine::Behaviour {
  public:
    static constexpr const char* kSettingsFile = "Files/AdsSettings.xml";
    static constexpr size_t kMaxListLength = 1000;  // flags per list a document may set

    std::vector<bool> showAds;
    std::vector<bool> showTopBanner;
    bool showAdsOnLoad = true;
    std::map<std::string, std::string, std::less<>> values;
    RAZDownloader::ProgressQuery DownloadProgress;
    std::string adsSettingsURL;
    int cachedImageVersion = -1;

    bool ready() const { return ready_; }

    // The value of `key` read as T (bool, int, float or text), or `defaultValue` when the key is
    // absent or its text is not of that type. Only the integer 1 reads as true.
    template <class T>
    T GetValue(std::string_view key, T defaultValue) const;
    std::string GetValue(std::string_view key, const char* defaultValue) const {
        return GetValue<std::string>(key, defaultValue);
    }

    bool ShouldShowInterstitial(int sceneIndex) const;
    bool ShouldShowTopBanner(int sceneIndex) const;

    // Fetches the settings document; refused (with an error line, defaults kept) unless the
    // address is https, or http on a loopback host.
    void LoadRemoteSettings();
    // The address LoadRemoteSettings fetches.
    std::string SettingsAddress() const;

    static void SetStoredFlag(const std::string& key, bool value);
    static bool GetStoredFlag(const std::string& key);

    void OnSettingsDownloaded(const engine::WebResponse& response);
    void OnSettingsDownloadFailed(const engine::WebResponse& response);

    // The entries of a settings document; nullopt when it is malformed, with the reason.
    struct Document {
        std::map<std::string, std::string> entries;
        std::optional<std::string> problem;
    };
    static Document ReadDocument(std::string_view bytes);
    // Applies the entries (an empty map for an empty document) and stores the flags.
    void ApplySettings(std::map<std::string, std::string> entries);

    // Whether LoadRemoteSettings may fetch `address`.
    static bool AddressAllowed(std::string_view address);

    void Awake() override;
    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("showAds", showAds);
        v("showTopBanner", showTopBanner);
        v("showAdsOnLoad", showAdsOnLoad);
        v("adsSettingsURL", adsSettingsURL);
    }

  private:
    const std::string* Find(std::string_view key) const;
    void ReadStoredImageVersion();
    void ApplyList(std::map<std::string, std::string>& entries, const std::string& key,
                   std::vector<bool>& list);
    void SaveLists();
    bool ready_ = true;
};

template <class T>
T AdsSettings::GetValue(std::string_view key, T defaultValue) const {
    const std::string* text = Find(key);
    if (!text) return defaultValue;
    if constexpr (std::is_same_v<T, bool>) {
        const auto value = engine::ParseInt32(*text);
        return value ? *value == 1 : defaultValue;
    } else if constexpr (std::is_same_v<T, int>) {
        return engine::ParseInt32(*text).value_or(defaultValue);
    } else if constexpr (std::is_same_v<T, float>) {
        return engine::ParseFloat(*text).value_or(defaultValue);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return *text;
    } else {
        return defaultValue;
    }
}

}  // namespace game
