/*
 * Fetches the advert settings document, checks it, stores a copy and turns it into the values and
 * per-scene flags that the rest of the game reads. Awake settles the address and Start begins the
 * download; success, a malformed document and a failed download all end in ApplySettings, which
 * marks the settings ready. A malformed or failed document is applied as an empty one, so lookups
 * fall back to the callers' defaults while the scene flags keep what they had. The stored copy
 * serves one purpose here: its image version is compared with the newly published one.
 */
#include "game/monetisation/ads_settings.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/data/xml.h"
#include "engine/platform/application.h"
#include "engine/platform/data_files.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/ads_config.h"

namespace game {

namespace {

constexpr const char* kImageVersion = "IMAGEVER";
constexpr const char* kUpdateImage = "UPDATEIMAGE";
constexpr const char* kShowAds = "SHOWADS";
constexpr const char* kShowTopBanner = "SHOWTOPBANNER";

// Letters, digits and "-._~" stay; everything else is escaped, so the identifier cannot change
// the shape of the address.
std::string EscapeQueryValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            // One byte becomes a percent sign and two hex digits: '/' is 0x2F, so 2 and 15 give
            // "%2F". The unsigned copy keeps bytes above 127 from giving a negative index.
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

// Just `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (!host.starts_with("127.")) return false;
    // The digits-and-dots test keeps out names that merely begin like a loopback address, such as
    // "127.example".
    return std::all_of(host.begin(), host.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

// Runs `f` and turns a standard exception into true with its text in `why`; on success `why` is
// left alone. Other kinds of exception pass through.
bool Fails(const std::function<void()>& f, std::string& why) {
    try {
        f();
        return false;
    } catch (const std::exception& e) {
        why = e.what();
        return true;
    }
}

}  // namespace

const std::string* AdsSettings::Find(std::string_view key) const {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

// A scene past the end of the list counts as allowed: with two flags, scene 5 gives true. With
// showAdsOnLoad off the answer is false for every valid index.
bool AdsSettings::ShouldShowInterstitial(int sceneIndex) const {
    if (sceneIndex < 0) throw std::out_of_range("ShouldShowInterstitial: negative scene index");
    if (!showAdsOnLoad) return false;
    return static_cast<size_t>(sceneIndex) >= showAds.size() || showAds[static_cast<size_t>(sceneIndex)];
}

// Follows the same past-the-end rule as interstitials, but does not look at showAdsOnLoad.
bool AdsSettings::ShouldShowTopBanner(int sceneIndex) const {
    if (sceneIndex < 0) throw std::out_of_range("ShouldShowTopBanner: negative scene index");
    return static_cast<size_t>(sceneIndex) >= showTopBanner.size() ||
           showTopBanner[static_cast<size_t>(sceneIndex)];
}

void AdsSettings::SetStoredFlag(const std::string& key, bool value) {
    engine::PlayerPrefs::SetInt(key, value ? 1 : 0);
}

bool AdsSettings::GetStoredFlag(const std::string& key) {
    return PrefsKeys::IsOn(engine::PlayerPrefs::GetInt(key, 1));
}

void AdsSettings::Awake() {
    const std::string& configured = AdsConfig::Current().adsSettingsURL;
    if (!configured.empty()) adsSettingsURL = configured;
    // Set in Awake so that code polling ready() before Start already sees that a download is to
    // come.
    ready_ = adsSettingsURL.empty();
}

void AdsSettings::Start() {
    if (!adsSettingsURL.empty()) LoadRemoteSettings();
}

// The identifier is appended directly, so the base address must end exactly where its value
// belongs, for instance in "?id=".
std::string AdsSettings::SettingsAddress() const {
    return adsSettingsURL + EscapeQueryValue(engine::Application::identifier()) + "&market=android";
}

bool AdsSettings::AddressAllowed(std::string_view address) {
    const bool https = StartsWithNoCase(address, "https://");
    const bool http = StartsWithNoCase(address, "http://");
    if (!https && !http) return false;
    std::string_view authority = address.substr(https ? 8 : 7);
    // Cuts at the first path, query or fragment mark, so an '@' or ':' further on is not taken for
    // part of the host.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Credentials in an address only serve to disguise its host.
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    if (host.starts_with("[")) {
        // An IPv6 host has colons of its own, so it is cut after its bracket: "[::1]:8080" gives
        // "[::1]". Cutting at the first colon would leave "[:" without its address.
        host = host.substr(0, host.find(']') == std::string_view::npos ? host.size() : host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (host.empty()) return false;
    return https || IsLoopbackHost(host);
}

void AdsSettings::LoadRemoteSettings() {
    const std::string address = SettingsAddress();
    if (!AddressAllowed(address)) {
        engine::Log::Error("AdsSettings: refused the settings address " + address +
                               ": only https addresses with a host are fetched; the defaults are kept",
                           this);
        ready_ = true;
        return;
    }
    // The download may outlast this component, so both callbacks go through a reference they test
    // first and do nothing once it is gone.
    engine::Ref<AdsSettings> self(this);
    DownloadProgress = RAZDownloader::Instance().Download(
        address,
        [self](const engine::WebResponse& response) {
            if (AdsSettings* s = self.get()) s->OnSettingsDownloaded(response);
        },
        [self](const engine::WebResponse& response) {
            if (AdsSettings* s = self.get()) s->OnSettingsDownloadFailed(response);
        });
    // An empty query means there is nothing to wait for; otherwise ready_ stays false until
    // ApplySettings runs.
    ready_ = !DownloadProgress;
}

// An unreadable or malformed copy gives -1, below a published version of 0 or more, while a
// version that is not a number counts as 0. Without a stored file or a version entry the field
// keeps its value.
void AdsSettings::ReadStoredImageVersion() {
    std::string why;
    std::optional<std::string> stored;
    if (Fails([&] { stored = engine::DataFiles::Read(kSettingsFile); }, why)) {
        engine::Log::Warning("AdsSettings: the stored settings file " + std::string(kSettingsFile) +
                                 " cannot be read (" + why + ")",
                             this);
        cachedImageVersion = -1;
        return;
    }
    if (!stored) return;
    const Document document = ReadDocument(*stored);
    if (document.problem) {
        engine::Log::Warning("AdsSettings: the stored settings file " + std::string(kSettingsFile) +
                                 " is malformed (" + *document.problem + ")",
                             this);
        cachedImageVersion = -1;
        return;
    }
    const auto it = document.entries.find(kImageVersion);
    if (it != document.entries.end()) cachedImageVersion = engine::ParseInt32(it->second).value_or(0);
}

void AdsSettings::OnSettingsDownloaded(const engine::WebResponse& response) {
    DownloadProgress = nullptr;
    // Must come before the new document is written to the same file; otherwise the published
    // version would be compared with itself and UPDATEIMAGE would come out "0".
    ReadStoredImageVersion();
    Document document = ReadDocument(response.bytes);
    if (document.problem) {
        engine::Log::Warning("AdsSettings: the settings document from " + response.url + " is malformed (" +
                                 *document.problem + "); applied as empty, the stored copy is kept",
                             this);
        ApplySettings({});
        return;
    }
    std::string why;
    // A failed write is logged and the new entries are still applied for this run.
    if (Fails(
            [&] {
                engine::DataFiles::CreateFolder("Files");
                engine::DataFiles::WriteAtomically(kSettingsFile, response.bytes);
            },
            why))
        engine::Log::Error("AdsSettings: cannot store the settings in " + std::string(kSettingsFile) + " (" +
                               why + "); the previous copy is kept",
                           this);
    ApplySettings(std::move(document.entries));
}

void AdsSettings::OnSettingsDownloadFailed(const engine::WebResponse&) {
    DownloadProgress = nullptr;
    ApplySettings({});
}

// Collects the child elements of each META element as key and text. A repeated key or a parse
// error empties the result, so callers never act on half a document.
AdsSettings::Document AdsSettings::ReadDocument(std::string_view bytes) {
    Document result;
    try {
        const engine::XmlDocument xml = engine::XmlDocument::Parse(bytes);
        for (const engine::XmlElement& meta : xml.ElementsByName("META")) {
            for (const engine::XmlElement& child : meta.ChildElements()) {
                std::string text = child.InnerText();
                // An empty element counts as absent: lookups give the default, and it does not
                // clash with a filled element of the same name.
                if (text.empty()) continue;
                const std::string key(child.localName());
                if (!result.entries.emplace(key, std::move(text)).second) {
                    result.entries.clear();
                    result.problem = "the key \"" + key + "\" occurs twice, again at offset " +
                                     std::to_string(child.offset());
                    return result;
                }
            }
        }
    } catch (const engine::XmlError& e) {
        result.entries.clear();
        result.problem = e.what();
    }
    return result;
}

// Spreads a comma-separated text over the list and over numbered values: "1, 0,1" under SHOWADS
// gives true, false, true and the keys SHOWADS0 to SHOWADS2. Flags past the end of the text keep
// their earlier setting, and a longer text extends the list.
void AdsSettings::ApplyList(std::map<std::string, std::string>& entries, const std::string& key,
                            std::vector<bool>& list) {
    const auto it = entries.find(key);
    if (it == entries.end()) return;
    std::string text(engine::TrimBlanks(it->second));
    std::erase(text, ' ');
    size_t index = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string element =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Tested before storing, so indexes 0 to 999 are taken and the next element ends the loop.
        if (index == kMaxListLength) {
            engine::Log::Warning("AdsSettings: \"" + key + "\" lists more than " +
                                     std::to_string(kMaxListLength) + " flags; the rest are ignored",
                                 this);
            break;
        }
        // Text that is not a number parses to no value, which compares unequal to 1 and so gives
        // false.
        const bool flag = engine::ParseInt32(element) == 1;
        if (index < list.size())
            list[index] = flag;
        else
            list.push_back(flag);
        values[key + std::to_string(index)] = element;
        ++index;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Removed so that ApplySettings does not also copy the raw list text into the values.
    entries.erase(it);
}

// Stores the lists whole, including flags the document did not touch.
void AdsSettings::SaveLists() {
    for (size_t i = 0; i < showAds.size(); ++i)
        SetStoredFlag(PrefsKeys::AdsShowAds(static_cast<int>(i)), showAds[i]);
    for (size_t i = 0; i < showTopBanner.size(); ++i)
        SetStoredFlag(PrefsKeys::AdsShowTopBanner(static_cast<int>(i)), showTopBanner[i]);
}

// Replaces the values of an earlier document entirely. An empty map still saves the flags and ends
// the wait.
void AdsSettings::ApplySettings(std::map<std::string, std::string> entries) {
    values.clear();
    const auto version = entries.find(kImageVersion);
    if (version != entries.end()) {
        const int published = engine::ParseInt32(version->second).value_or(0);
        // With 3 cached and 4 published this is "1"; with 4 and 4 it is "0". It relies on
        // cachedImageVersion having been read from the stored copy beforehand.
        values[kUpdateImage] = cachedImageVersion < published ? "1" : "0";
    }
    ApplyList(entries, kShowAds, showAds);
    ApplyList(entries, kShowTopBanner, showTopBanner);
    // Runs after the derived values are set, so an entry spelled like one of them, such as
    // SHOWADS0, takes precedence.
    for (auto& [key, value] : entries) values[key] = std::move(value);
    SaveLists();
    engine::PlayerPrefs::SetInt(PrefsKeys::AdsControllerFirstLaunch, 0);
    // Set last, so whoever sees the settings ready finds the values and flags complete.
    ready_ = true;
}

ENGINE_REGISTER(AdsSettings) {}

}  // namespace game
