/*
 * Drives the advert providers from two drop-downs. Start copies the controller's provider list,
 * records each enabled flag and fills the drop-downs; from then on Refresh, run each frame and
 * after each selection, turns the selection into enabled flags and updates the ready label. The
 * drop-down positions are the link between screen and data: they index kKinds and the provider
 * list directly, so options and lists must keep the same order. OnDestroy undoes the flag changes
 * from the record made in Start.
 */
#include "game/monetisation/control_script.h"

#include <charconv>
#include <iterator>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "game/core/logger.h"

namespace game {

namespace {

// Start lists the options in this order and SelectedKind indexes back into it, so position 1, used
// when there is no drop-down, is the interstitial.
constexpr AdsProvider::AdKind kKinds[] = {AdsProvider::AdKind::banner, AdsProvider::AdKind::interstitial,
                                          AdsProvider::AdKind::skipablevideo,
                                          AdsProvider::AdKind::unskipablevideo};

// An index outside the options gives an empty name but is still logged: -1 yields " -1".
std::string Selected(const engine::Dropdown& dropdown) {
    const int index = dropdown.value();
    const std::string text =
        index >= 0 && index < int(dropdown.options.size()) ? dropdown.options[size_t(index)].text : "";
    return text + " " + std::to_string(index);
}

// The shortest text that reads back as the same float, whatever the locale.
std::string FloatText(float value) {
    // The shortest form of a float fits well within 32 characters; to_chars writes no terminator,
    // so the end pointer sets the length.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Refresh runs each frame, so the setter is called for real changes alone.
void SetEnabledIfDifferent(AdsProvider& provider, bool enabled) {
    if (provider.enabled() != enabled) provider.setEnabled(enabled);
}

}  // namespace

void ControlScript::Start() {
    controller = &AdsController::Instance();
    providers = controller->providers;
    // Recorded before the first Refresh, which may already change the flags.
    for (const auto& p : providers)
        if (AdsProvider* provider = p.get()) foundEnabled_.emplace_back(p, provider->enabled());
    Logger::Instance().Log("Time scale " + FloatText(engine::Time::timeScale()));
    engine::Time::setTimeScale(1);
    if (engine::Dropdown* kinds = adType.get()) {
        kinds->ClearOptions();
        std::vector<std::string> names;
        for (AdsProvider::AdKind kind : kKinds) names.emplace_back(AdKindName(kind));
        kinds->AddOptions(names);
    }
    if (engine::Dropdown* choice = adsProvider.get()) {
        choice->ClearOptions();
        std::vector<std::string> names;
        for (const auto& p : providers) names.push_back(p.get() ? p->gameObject().name : std::string());
        // Placed after the providers, so its index equals their number: with three providers "All"
        // is 3, which Refresh reads as every one enabled.
        names.emplace_back("All");
        choice->AddOptions(names);
        choice->SetValueWithoutNotify(int(names.size()) - 1);
    }
    Refresh();
}

void ControlScript::Update() {
    Refresh();
}

void ControlScript::OnDestroy() {
    for (auto& [p, enabled] : foundEnabled_)
        if (AdsProvider* provider = p.get()) SetEnabledIfDifferent(*provider, enabled);
    foundEnabled_.clear();
}

AdsProvider::AdKind ControlScript::SelectedKind() const {
    const engine::Dropdown* kinds = adType.get();
    const int index = kinds ? kinds->value() : 1;
    return index >= 0 && index < int(std::size(kKinds)) ? kKinds[index] : AdsProvider::AdKind::interstitial;
}

void ControlScript::Refresh() {
    const engine::Dropdown* choice = adsProvider.get();
    // Without a drop-down this acts as "All". With three providers, 1 enables just the second, 3
    // enables all of them and -1 none.
    const int selected = choice ? choice->value() : int(providers.size());
    for (size_t i = 0; i < providers.size(); ++i)
        if (AdsProvider* provider = providers[i].get())
            SetEnabledIfDifferent(*provider, selected >= int(providers.size()) || int(i) == selected);
    if (engine::Text* label = lblReady.get()) {
        AdsController* c = controller.get();
        const std::string text = c && c->IsAdReady(SelectedKind()) ? "Ready" : "Not ready";
        if (label->text() != text) label->setText(text);
    }
}

void ControlScript::ShowAd() {
    // Brings the enabled flags in line with the selection before the controller is asked for an
    // advert.
    Refresh();
    if (AdsController* c = controller.get()) c->ShowAd(SelectedKind());
}

void ControlScript::AdsProviderSelected() {
    if (engine::Dropdown* choice = adsProvider.get())
        Logger::Instance().Log("AdsProvider selected " + Selected(*choice));
    Refresh();
}

void ControlScript::AdTypeSelected() {
    if (engine::Dropdown* kinds = adType.get()) Logger::Instance().Log("AdType selected " + Selected(*kinds));
    Refresh();
}

void ControlScript::LoadScene(int index) {
    engine::SceneManager::LoadScene(index);
}

ENGINE_REGISTER(ControlScript) {
    type.Op("ShowAd", &ControlScript::ShowAd);
    type.Op("AdsProviderSelected", &ControlScript::AdsProviderSelected);
    type.Op("AdTypeSelected", &ControlScript::AdTypeSelected);
    type.Op("LoadScene", &ControlScript::LoadScene);
}

}  // namespace game
