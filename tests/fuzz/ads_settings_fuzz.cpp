// A downloaded advert settings document: it is refused with a reason, or read into entries that
// apply without throwing and keep every list within its cap.
#include <string>
#include <string_view>

#include "engine/prefs/player_prefs.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "fuzz_support.h"
#include "game/monetisation/ads_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stash::fuzz::Setup();
    static const bool opened = [] {
        engine::PlayerPrefs::Open(stash::fuzz::Scratch() / "ads_prefs.json");
        return true;
    }();
    (void)opened;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    game::AdsSettings::Document document = game::AdsSettings::ReadDocument(bytes);
    if (document.problem) {
        stash::fuzz::Check(document.entries.empty(), "a refused document gave entries");
        return 0;
    }
    engine::GameObject& object = engine::GameObject::Create("Ads");
    auto& settings = object.AddComponent<game::AdsSettings>();
    settings.ApplySettings(std::move(document.entries));
    stash::fuzz::Check(settings.showAds.size() <= game::AdsSettings::kMaxListLength &&
                           settings.showTopBanner.size() <= game::AdsSettings::kMaxListLength,
                       "a list grew past its cap");
    engine::DestroyImmediate(object);
    return 0;
}
