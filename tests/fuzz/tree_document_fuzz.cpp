// Behaviour tree documents: refused with an error naming the file, or checked; a checked
// document written out and read again gives the same document.
#include <stdexcept>
#include <string_view>

#include "engine/behaviour/tree_document.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stash::fuzz::WithJsonDocument(data, size, [](const engine::Json& document) {
        auto tree = engine::TreeDocument::FromJson(document, "fuzz.json");
        const engine::Json written = tree->ToJson();
        auto again = engine::TreeDocument::FromJson(written, "written.json");
        stash::fuzz::Check(again->ToJson() == written, "write, read, write again differs");
    });
    return 0;
}
