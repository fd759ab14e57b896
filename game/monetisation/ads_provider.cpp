/*
 * Gives concrete advert providers their default behaviour and the helpers they share. A provider
 * built on it wraps the caller's callback so that repeated answers from an advert network reach
 * the game once, and reads its chance and identifiers over the values it already holds.
 * Identifiers left unset fall back to test values and gather in one text, which a single warning
 * then reports.
 */
#include "game/monetisation/ads_provider.h"

#include <atomic>
#include <memory>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/application.h"
#include "engine/scene/game_object.h"

namespace game {

const char* AdKindName(AdsProvider::AdKind kind) {
    switch (kind) {
        case AdsProvider::AdKind::banner:
            return "banner";
        case AdsProvider::AdKind::interstitial:
            return "interstitial";
        case AdsProvider::AdKind::skipablevideo:
            return "skipablevideo";
        case AdsProvider::AdKind::unskipablevideo:
            return "unskipablevideo";
    }
    return "?";
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

void AdsProvider::ShowAd(AdKind, Callback callback) {
    if (!initialized) Init();
    // Nothing to show here.
    Answer(callback, false);
}

void AdsProvider::Answer(const Callback& callback, bool value) {
    if (callback) callback(value);
}

// The flag is shared, so all copies of the returned function count as one. The atomic exchange
// lets exactly one of several racing threads through.
AdsProvider::Callback AdsProvider::FirstOnMainThread(Callback callback) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    return [answered, callback = std::move(callback)](bool result) {
        if (answered->exchange(true) || !callback) return;
        if (engine::Application::IsMainThread())
            callback(result);
        else
            engine::Application::RunOnMainThread([callback, result] { callback(result); });
    };
}

// The flag is a plain bool, so the answers must come on one thread; FirstOnMainThread is the one
// for answers from several.
AdsProvider::Callback AdsProvider::OnceOnly(Callback callback, std::string what) {
    if (!callback) return {};
    auto answered = std::make_shared<bool>(false);
    return [callback = std::move(callback), what = std::move(what), answered](bool result) {
        if (*answered) {
            engine::Log::Error("Advert " + what + " answered again (" + TrueFalse(result) + "); dropped");
            return;
        }
        *answered = true;
        // The flag is set before this call, so an answer made from inside the callback is already
        // dropped.
        callback(result);
    };
}

// An object named "Foo" reads the key "FooCHANCE"; without settings, or with an absent or
// non-numeric value, the present chance stays.
void AdsProvider::ReadChance() {
    if (AdsSettings* s = settings.get()) chance = s->GetValue(gameObject().name + "CHANCE", chance);
}

// The field itself is the default, so with an absent key `valid` judges the value already held.
void AdsProvider::ReadIdentifier(const char* key, std::string& field, bool (*valid)(std::string_view)) {
    AdsSettings* s = settings.get();
    if (!s) return;
    const std::string value = s->GetValue(key, field);
    if (valid(value))
        field = value;
    else
        engine::Log::Warning(std::string("Advert settings: ") + key + " is not of its form; ignored", this);
}

// Names add up over successive calls with the same `missing`: after keys A and B it holds "A, B".
std::string AdsProvider::Configured(const std::string& configured, const char* testValue, const char* key,
                                    std::string& missing) {
    if (!configured.empty()) return configured;
    missing += std::string(missing.empty() ? "" : ", ") + key;
    return testValue;
}

void AdsProvider::WarnMissingIdentifiers() const {
    if (!missingIdentifiers_.empty())
        engine::Log::Warning(
            "The advert config sets no " + missingIdentifiers_ + "; the network's test identifiers are used",
            this);
}

ENGINE_REGISTER(AdsProvider) {}

}  // namespace game
