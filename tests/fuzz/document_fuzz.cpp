// Scene and template documents: refused with an error naming the file, or built; a built tree
// saved, built again and saved again gives the same document.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "engine/data/document.h"
#include "fuzz_support.h"

namespace {

// Equal but for float rounding (rotations go through quaternions and back).
bool Same(const engine::Json& a, const engine::Json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        return std::fabs(x - y) <= 1e-3 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !Same(it.value(), b[it.key()])) return false;
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// References out of the saved tree are dropped by the first save, so the second load and save
// must give the first save back.
void RoundTrip(const engine::GameObject& root) {
    const engine::Json saved = engine::SaveObjectTree(root);
    auto again = engine::BuildTemplateObject(saved, "saved");
    stash::fuzz::Check(Same(engine::SaveObjectTree(*again), saved), "load, save, load again differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stash::fuzz::WithJsonDocument(data, size, [](const engine::Json& document) {
        if (document.is_object() && document.contains("objects")) {
            for (const auto& root : engine::BuildSceneObjects(document, "fuzz.json")) RoundTrip(*root);
        } else {
            RoundTrip(*engine::BuildTemplateObject(document, "fuzz.json"));
        }
    });
    return 0;
}
