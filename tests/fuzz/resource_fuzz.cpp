// A resource file (a data record or a template) loaded by resource path beside the shipped ones:
// it may name itself and the shipped assets. Refused with an error naming the file, or loaded
// once (loading the path again gives the same object).
#include <stdexcept>

#include "engine/core/paths.h"
#include "engine/data/resources.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stash::fuzz::Setup();
    static const bool moved = [] {
        engine::Paths::SetContentDir(stash::fuzz::ScratchContent());
        return true;
    }();
    (void)moved;
    stash::fuzz::WriteFile(engine::Resources::Root() / "Fuzz" / "Input.json", data, size);
    try {
        auto asset = engine::Resources::LoadAsset("Fuzz/Input", typeid(engine::Asset));
        stash::fuzz::Check(
            asset && engine::Resources::LoadAsset("Fuzz/Input", typeid(engine::Asset)) == asset,
            "one path, two objects");
    } catch (const std::runtime_error&) {
    }
    engine::Resources::Clear();
    return 0;
}
