// Base64 text (a level's navigation graph): decoding refuses or gives bytes that encode back to
// text decoding to the same bytes.
#include <stdexcept>
#include <string>

#include "engine/core/base64.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> bytes;
    try {
        bytes = engine::Base64Decode(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    stash::fuzz::Check(engine::Base64Decode(engine::Base64Encode(bytes)) == bytes, "decode(encode(x)) != x");
    return 0;
}
