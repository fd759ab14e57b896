/*
 * Keeps one config for the whole process, built on first use; references from Current see later
 * changes.
 */
#include "game/monetisation/analytics_config.h"

namespace game {

namespace {
AnalyticsConfig& State() {
    static AnalyticsConfig config;
    return config;
}
}  // namespace

const AnalyticsConfig& AnalyticsConfig::Current() {
    return State();
}

void AnalyticsConfig::Use(AnalyticsConfig config) {
    State() = config;
}

}  // namespace game
