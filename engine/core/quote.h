#pragma once
// Outside text (file contents, names, paths) made safe to put in a log or error line: bytes that
// are not UTF-8 become \xNN, control characters are escaped, and a fragment can be cut short.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Valid UTF-8 passes unchanged (tabs and line breaks too); every other byte reads \xNN.
std::string EscapeNonUtf8(std::string_view text);
// A quoted fragment of a document: escaped, on one line, and cut to about `maxChars`
// characters with "..." when longer.
std::string QuoteFragment(std::string_view text, size_t maxChars = 80);

}  // namespace engine
