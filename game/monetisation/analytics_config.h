#pragma once
// The analytics settings the advert networks share: whether the player agreed to personalised
// adverts. Until the analytics config is read, consent is given, as the game ships.
namespace game {

struct AnalyticsConfig {
    bool consent = true;

    static const AnalyticsConfig& Current();
    static void Use(AnalyticsConfig config);
};

}  // namespace game
