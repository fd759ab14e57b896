// The project settings document: refused with an error naming the file, or read; a refused file
// leaves the engine on its defaults.
#include <stdexcept>

#include "engine/core/input_limits.h"
#include "engine/core/paths.h"
#include "engine/data/fields.h"
#include "engine/data/project_settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stash::fuzz::Setup();
    const auto dir = stash::fuzz::Scratch() / "settings";
    stash::fuzz::WriteFile(dir / "ProjectSettings.json", data, size);
    engine::Paths::SetContentDir(dir);
    try {
        engine::ProjectSettings::Reload();
        const auto& limits = engine::InputLimits::Current();
        stash::fuzz::Check(limits.maxFileBytes > 0 && limits.maxImageSide > 0, "a limit of nothing");
    } catch (const engine::DataError&) {
        stash::fuzz::Check(engine::InputLimits::Current().maxFileBytes == engine::InputLimits{}.maxFileBytes,
                           "a refused file changed the limits");
    }
    stash::fuzz::UseShippedContent();
    engine::ProjectSettings::Reload();
    return 0;
}
