#pragma once
// A skin sold in the shop. Its object name is its identity: stored selections and bought flags
// use it, so names are unique within a page; records are compared by identity (one per path).
#include <memory>
#include <string>
#include <type_traits>

#include "engine/data/fields.h"
#include "engine/data/resources.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"

namespace game {

enum class Rarity { common = 0, rare = 1, epic = 2 };
ENGINE_ENUM_NAMES(Rarity, {Rarity::common, "common"}, {Rarity::rare, "rare"}, {Rarity::epic, "epic"})

class ShopItemScriptable : public engine::Asset {
  public:
    bool isDefault = false;
    Rarity rarity = Rarity::common;
    int cost = 0;
    bool isCanBuyForAds = false;
    std::string scinType;
    std::shared_ptr<engine::Sprite> iconSprite;
    engine::Vector3 cameraOffset{0, 0, 0};
    engine::Vector3 cameraLookOffset{0, 0, 0};
    float rotation = 0;

    template <class V>
    void Fields(V& v) {
        v("isDefault", isDefault);
        v("rarity", rarity);
        v("cost", cost);
        v("isCanBuyForAds", isCanBuyForAds);
        v("scinType", scinType);
        v("iconSprite", iconSprite);
        v("cameraOffset", cameraOffset);
        v("cameraLookOffset", cameraLookOffset);
        v("rotation", rotation);
        // A card without an icon would show an empty frame: such a record does not load.
        if constexpr (std::is_same_v<V, engine::FieldReader>)
            if (!iconSprite) v.context().Fail(v.path() + "/iconSprite", "a shop item needs an icon");
    }
};

}  // namespace game
