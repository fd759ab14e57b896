#pragma once
// Parsing JSON text that comes from outside: nesting is bounded and every error the parser can
// raise (syntax, a number out of range, invalid text) says where it is.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/input_limits.h"

namespace engine {

class JsonTextError : public std::runtime_error {
  public:
    // `path` is the JSON path of the refused place ("/children/0"), empty when the error is one of
    // syntax, whose place is in the message as a line and column.
    // `summary` is the message without the parser's own words, which may quote the text.
    JsonTextError(std::string path, std::string message, std::string summary = {})
        : std::runtime_error(path.empty() ? message : path + ": " + message),
          path_(std::move(path)),
          message_(std::move(message)),
          summary_(summary.empty() ? message_ : std::move(summary)) {}
    const std::string& path() const { return path_; }
    const std::string& message() const { return message_; }  // without the path
    // What went wrong and where ("a number out of range at line 3, column 9"), quoting nothing.
    std::string summary() const { return path_.empty() ? summary_ : summary_ + " at " + path_; }

  private:
    std::string path_;
    std::string message_;
    std::string summary_;
};

nlohmann::json ParseJsonText(std::string_view text, int maxDepth = kMaxNestingDepth);

}  // namespace engine
