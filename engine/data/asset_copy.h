#pragma once
// A private copy of a data asset for one user, so run-time state kept in it never reaches the
// shared asset. Nested records and lists are copied; assets it points at by resource path, and
// references to objects, are shared.
#include <memory>

#include "engine/data/resources.h"

namespace engine {

// Throws std::logic_error for an asset whose type is not registered or cannot be created.
std::shared_ptr<Asset> CopyAssetObject(const Asset& asset);

template <class T>
std::shared_ptr<T> CopyAsset(const T& asset) requires std::is_base_of_v<Asset, T> {
    return std::static_pointer_cast<T>(CopyAssetObject(asset));
}

}  // namespace engine
