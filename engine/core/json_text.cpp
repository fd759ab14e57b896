/*
 * Builds a JSON tree from parser events: each event puts one value into the tree, and a stack
 * holds the containers still open. The stack gives the depth that is bounded and, with the last
 * key of each level, the path named in a nesting error. Syntax and number errors get a line and
 * column counted from the text instead. Both leave as a JsonTextError thrown straight through the
 * parser, so a caller never gets a half-built tree.
 */
#include "engine/core/json_text.h"

#include <algorithm>
#include <vector>

#include "engine/core/quote.h"

namespace engine {
namespace {

using Json = nlohmann::json;

std::string LineAndColumn(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < text.size() && i + 1 < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser quotes the token it stopped in, which can be a whole line of Base64 text or bytes
// that are not UTF-8: cut and escape it.
std::string ShortParseMessage(const std::string& message) {
    const std::string marker = "last read: '";
    const size_t at = message.find(marker);
    if (at == std::string::npos) return QuoteFragment(message, 400);
    const size_t from = at + marker.size();
    // The token may hold quotes itself, so the last quote of the message is taken. With no closing
    // quote the search finds the marker's own, at from - 1, and the fragment then runs to the end.
    const size_t to = message.rfind('\'');
    const size_t end = to == std::string::npos || to < from ? message.size() : to;
    return message.substr(0, from) + QuoteFragment(std::string_view(message).substr(from, end - from)) +
           message.substr(end);
}

// Builds the document like nlohmann's own builder, but refuses nesting past the limit before it
// grows and keeps what an error needs to say where it is.
class BoundedBuilder : public nlohmann::json_sax<Json> {
  public:
    BoundedBuilder(Json& root, std::string_view text, int maxDepth)
        : root_(root), text_(text), maxDepth_(maxDepth) {}

    bool null() override { return Add(nullptr); }
    bool boolean(bool v) override { return Add(v); }
    bool number_integer(number_integer_t v) override { return Add(v); }
    bool number_unsigned(number_unsigned_t v) override { return Add(v); }
    bool number_float(number_float_t v, const string_t&) override { return Add(v); }
    bool string(string_t& v) override { return Add(std::move(v)); }
    bool binary(binary_t& v) override { return Add(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool key(string_t& k) override {
        keys_.back() = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        // A syntax error is placed where the parser stopped; a number out of range where it starts
        // (the parser has read to its end).
        const bool range = e.id == 406;
        size_t start = std::max<size_t>(position, 1);
        if (range && position > token.size()) start = position - token.size() + 1;
        const std::string place = (range ? "a number out of range" : "not valid JSON") + std::string(" at ") +
                                  LineAndColumn(text_, start);
        // The last argument is the place alone, which keeps the parser's quotation out of
        // summary().
        throw JsonTextError("", place + ": " + ShortParseMessage(e.what()), place);
    }

  private:
    std::string PathToNext() const {
        std::string path;
        for (size_t i = 0; i < stack_.size(); ++i) {
            const Json& c = *stack_[i];
            if (c.is_object()) {
                path += "/" + keys_[i];
            } else {
                // An outer level's child is already in its array, hence size - 1; in the innermost
                // array the refused value is still to be placed, hence size. With two elements in
                // "children" and a third being opened, the path is /children/2.
                const size_t index = i + 1 < stack_.size() ? c.size() - 1 : c.size();
                path += "/" + std::to_string(index);
            }
            if (path.size() > 200) return path + "/...";
        }
        return path;
    }

    // The returned pointer goes on the stack for a container. It stays good while that container
    // is open, because only the innermost container grows and its parent is not touched until it
    // closes.
    Json* Place(Json&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // A repeated key finds the slot of the earlier one, and the later value replaces it.
        Json& slot = parent[keys_.back()];
        slot = std::move(value);
        return &slot;
    }
    bool Add(Json&& value) {
        Place(std::move(value));
        return true;
    }
    bool Open(Json&& container) {
        // Checked before the container is placed: with a limit of 256, the one that would be the
        // 257th open at once is refused. Plain values do not count.
        if (static_cast<int>(stack_.size()) >= maxDepth_)
            throw JsonTextError(PathToNext(), "nested deeper than " + std::to_string(maxDepth_) + " levels");
        Json* placed = Place(std::move(container));
        stack_.push_back(placed);
        keys_.emplace_back();
        return true;
    }
    bool Close() {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }

    Json& root_;
    std::string_view text_;
    int maxDepth_;
    std::vector<Json*> stack_;
    // Runs level for level with stack_: the last key seen in an object, an unused empty string for
    // an array.
    std::vector<std::string> keys_;
};

}  // namespace

nlohmann::json ParseJsonText(std::string_view text, int maxDepth) {
    Json root;
    BoundedBuilder builder(root, text, maxDepth);
    Json::sax_parse(text.begin(), text.end(), &builder);
    return root;
}

}  // namespace engine
