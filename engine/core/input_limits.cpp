#include "engine/core/input_limits.h"

#include <fstream>
#include <stdexcept>

namespace engine {

InputLimits& InputLimits::Current() {
    static InputLimits limits;
    return limits;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be opened");
    const std::uint64_t cap = InputLimits::Current().maxFileBytes;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > cap)
        throw std::runtime_error("the file is " + std::to_string(size) + " bytes, more than the " +
                                 std::to_string(cap) +
                                 " a file may have (\"limits\" in the project settings)");
    // The size may change while reading (or not be known, for a pipe): read at most one byte past
    // the cap to tell. Read straight into the text, sized once when the size is known.
    std::string text(error ? size_t{1} << 16 : static_cast<size_t>(size) + 1, '\0');
    size_t used = 0;
    while (in) {
        if (used == text.size()) text.resize(text.size() * 2);
        in.read(text.data() + used, static_cast<std::streamsize>(text.size() - used));
        used += static_cast<size_t>(in.gcount());
        if (used > cap)
            throw std::runtime_error("the file is more than the " + std::to_string(cap) +
                                     " bytes a file may have (\"limits\" in the project settings)");
    }
    text.resize(used);
    if (in.bad()) throw std::runtime_error("cannot be read");
    return text;
}

}  // namespace engine
