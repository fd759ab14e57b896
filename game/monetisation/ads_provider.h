#pragma once
// An advert provider adapts one advert source to the advert controller: it loads adverts, says
// whether one of a kind is ready, shows it and answers the caller's callback once: true when the
// advert completed (interstitial closed, rewarded video rewarded, skippable video ended), false
// otherwise, including at once when it cannot show.
#include <functional>
#include <memory>
#include <string>

#include "engine/data/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/monetisation/ads_settings.h"

namespace game {

class AdsProvider : public engine::Behaviour {
  public:
    enum class AdKind { banner = 0, interstitial = 1, skipablevideo = 2, unskipablevideo = 3 };
    using Callback = std::function<void(bool)>;

    std::string provider;
    engine::Event<> onBannerLoaded;
    // Per-frame work; the controller raises it once a frame for an enabled provider.
    engine::Event<> update;
    float chance = 0;
    bool onOdd = false;
    bool onEven = false;
    bool initialized = false;
    engine::Ref<AdsSettings> settings;

    virtual void HideBanner() {}
    virtual void Init() { initialized = true; }
    virtual void HideAd(AdKind) {}
    virtual bool IsBannerShowing() { return false; }
    virtual bool IsAdReady(AdKind) { return false; }
    virtual void ShowAd(AdKind kind, Callback callback);

    void SetSettings(AdsSettings* value) { settings = value; }

    // A callback that passes on its first answer only; a later one is dropped with an error line
    // naming `what`. Empty for an empty callback.
    static Callback OnceOnly(Callback callback, std::string what);
    // Calls `callback` with `value` when there is one.
    static void Answer(const Callback& callback, bool value);
    // A callback that passes on its first answer only, run on the main thread (now when it
    // comes there, else at the next frame); a later answer is dropped silently.
    static Callback FirstOnMainThread(Callback callback);

    template <class V>
    void Fields(V& v) {
        v("provider", provider);
        v("chance", chance);
        v("onOdd", onOdd);
        v("onEven", onEven);
    }

  protected:
    // The setting named after the object + "CHANCE", over `chance`.
    void ReadChance();
    // Reads `key` from the settings over `field`; a value not of the identifier's form is
    // ignored with a warning naming the key.
    void ReadIdentifier(const char* key, std::string& field, bool (*valid)(std::string_view));
    // The configured identifier, else `testValue` (noted in `missing`).
    static std::string Configured(const std::string& configured, const char* testValue, const char* key,
                                  std::string& missing);
    // One warning naming the identifiers the advert config left to the test values.
    void WarnMissingIdentifiers() const;
    std::string missingIdentifiers_;
};

const char* AdKindName(AdsProvider::AdKind kind);
const char* TrueFalse(bool value);

}  // namespace game
