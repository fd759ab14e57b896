#pragma once
// Starts coin images from its pool on a flight between two points and tells the caller of each
// arrival. It credits nothing and hides nothing: the arrival callbacks decide (deactivating a
// landed coin gives it back to the pool).
#include <functional>

#include "game/core/pool.h"
#include "game/core/singleton.h"
#include "game/ui/flying_coin.h"

namespace game {

class FlyingCoinsManager : public Singleton<FlyingCoinsManager> {
  public:
    class FlyingCoinPool : public Pool<FlyingCoin> {};
    using Arrival = std::function<void(FlyingCoin&)>;

    FlyingCoinPool coinsPool;
    float coinFlyTime = 0.75f;

    // `count` coins from `source` to `target`, all started now: `first` when coin 0's flight
    // ends, `other` for each later coin's (either may be empty). Count 0 makes nothing.
    void CreateFlyingCoins(int count, const engine::Transform& source, const engine::Transform& target,
                           Arrival first, Arrival other);

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("coinsPool", coinsPool);
        v("coinFlyTime", coinFlyTime);
    }
};

using FlyingCoinPool = FlyingCoinsManager::FlyingCoinPool;

}  // namespace game
