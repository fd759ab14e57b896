#pragma once
// The publisher SDK's start-up: its settings record, its logger, the provider interface and the
// component that initialises analytics once per application run.
#include <memory>
#include <string>
#include <string_view>

#include "engine/data/fields.h"
#include "engine/data/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

// "Saltmarsh/Settings": per platform, the game-analytics keys and the social network's
// application identifier. A bundled record can be unpacked by anyone, so the shipped one holds no
// values (they come from the analytics config) and a record with a key filled in does not load.
class SaltmarshSettings : public engine::Asset {
  public:
    static constexpr const char* kResourcePath = "Saltmarsh/Settings";

    std::string androidGameKey, androidSecretKey, androidAppId;
    std::string iosGameKey, iosSecretKey, iosAppId;

    template <class V>
    void Fields(V& v) {
        const std::pair<const char*, std::string*> keys[] = {
            {"androidGameKey", &androidGameKey}, {"androidSecretKey", &androidSecretKey},
            {"androidAppId", &androidAppId},     {"iosGameKey", &iosGameKey},
            {"iosSecretKey", &iosSecretKey},     {"iosAppId", &iosAppId}};
        for (const auto& [name, field] : keys) {
            v(name, *field);
            if constexpr (std::is_same_v<V, engine::FieldReader>)
                if (!field->empty())
                    v.context().Fail(
                        v.path() + "/" + name,
                        "holds a value; keys belong in the analytics config, not in a bundled record");
        }
    }
};

// The SDK's own debug lines: "{0} - {1}/{2}: {3}" with the date and time, "Saltmarsh", the
// writer's tag and the message. It writes only once set up with true (its own filter).
class SaltmarshLogger {
  public:
    static void Setup(bool enabled);
    static bool enabled();
    static void Log(std::string_view tag, std::string_view message);
};

// An analytics service behind the publisher layer.
class IAnalyticsProvider {
  public:
    virtual ~IAnalyticsProvider() = default;
    virtual void Initialize(bool consent) = 0;
};

// Sits at the root of the first scene: loads the settings, stays across scene loads and
// initialises the publisher layer once; a second one (a later scene's) removes its object.
class SaltmarshBehaviour : public engine::Behaviour {
  public:
    std::shared_ptr<SaltmarshSettings> settings;

    static engine::Ref<SaltmarshBehaviour>& instance();

    void Awake() override;
    void OnApplicationPause(bool paused) override;

    template <class V>
    void Fields(V&) {}
};

}  // namespace game
