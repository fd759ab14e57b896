#pragma once
// Distinctive key values for the analytics tests: none may show up in any output.
namespace stash::testing {

inline constexpr const char* kGameKey = "GameKeyMarker0001";
inline constexpr const char* kSecretKey = "SecretKeyMarker0002";
inline constexpr const char* kAppId = "4242424242";
inline constexpr const char* kApiKey = "APIKEYMARKER0003ABCDEFGHIJKLMNOP";
inline constexpr const char* kAnalyticsKeys[] = {kGameKey, kSecretKey, kAppId, kApiKey};

}  // namespace stash::testing
