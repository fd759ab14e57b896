/*
 * Copies an asset by writing its registered fields to a JSON document in memory and reading that
 * into a new object of the same type. Fields the type does not write are not carried over, apart
 * from the name, which is set by hand.
 */
#include "engine/data/asset_copy.h"

#include <stdexcept>

#include "engine/data/fields.h"
#include "engine/data/registry.h"

namespace engine {

std::shared_ptr<Asset> CopyAssetObject(const Asset& asset) {
    const TypeInfo* info = TypeRegistry::Of(asset);
    if (!info || !info->create)
        throw std::logic_error(asset.ToString() + " cannot be copied: its type is not registered");
    // Filled during the write and used again during the read, so it is declared ahead of both
    // contexts.
    std::vector<std::shared_ptr<Asset>> liveAssets;
    Json document = Json::object();
    if (info->write) {
        SaveContext save;
        save.allowLive = true;
        save.liveAssets = &liveAssets;
        FieldWriter writer(document, save);
        info->write(asset, writer);
    }
    std::unique_ptr<Object> object = info->create();
    // The cast holds because the type was looked up from an Asset; ownership passes from the
    // unique_ptr here.
    std::shared_ptr<Asset> copy(static_cast<Asset*>(object.release()));
    LoadContext load;
    load.file = "copy of " + asset.ToString();
    load.allowLive = true;
    load.liveAssets = &liveAssets;
    if (info->read) {
        FieldReader reader(document, "", load);
        info->read(*copy, reader);
    }
    for (auto& fixup : load.fixups) fixup();
    copy->name = asset.name;
    return copy;
}

}  // namespace engine
