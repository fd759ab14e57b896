#pragma once
// Content tools edit documents in place: they build the document's objects to work on, keep the
// author's key order for writing, and replace the file only once the whole new text is written.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/scene/game_object.h"

namespace stash::tools {

using OrderedJson = nlohmann::ordered_json;

// The content folder a document lies in: the nearest ancestor holding ProjectSettings.json, or
// empty.
std::filesystem::path GuessContentDir(const std::filesystem::path& document);

// A scene ({"objects": [...]}) or template document, parsed twice: once built into objects that
// are neither awake nor in a scene, once as written.
struct EditedDocument {
    bool isScene = false;
    std::vector<std::unique_ptr<engine::GameObject>> roots;  // in document order
    OrderedJson ordered;
};

// Uses `content` as the content folder (else the guessed one) for the templates the document
// instantiates. Throws the loader's error, naming the file and the JSON path.
EditedDocument LoadEditedDocument(const std::filesystem::path& file, const std::filesystem::path& content);

// An object the document spells out, beside its JSON: its components (after the transform, in
// the object's order) with theirs. The insides of a template instance belong to its own document.
struct DocumentNode {
    engine::GameObject& object;
    OrderedJson& json;
    std::string path;  // JSON path, as load errors write it ("/children/0")
    std::vector<std::pair<engine::Component*, OrderedJson*>> components;
    bool isInstance = false;
};

// Calls `visit` for `object` and, depth first, every object below it that the document spells
// out; `path` is the object's own JSON path.
void WalkDocument(engine::GameObject& object, OrderedJson& json, const std::string& path,
                  const std::function<void(DocumentNode&)>& visit);

// A layer mask from layer names or numbers; throws std::invalid_argument naming an unknown one.
int32_t LayerMaskOf(const std::vector<std::string>& layers);

// Writes `document` to a temporary file beside `file`, then renames it over `file`; throws
// std::runtime_error naming the file when it cannot be written (the old file stays as it was).
void WriteJsonAtomically(const std::filesystem::path& file, const OrderedJson& document);

// What every document tool reads from its command line: the document, where to write it (over
// itself by default) and the content folder its templates come from.
struct DocumentOptions {
    std::filesystem::path input;
    std::filesystem::path output;
    std::filesystem::path content;

    const std::filesystem::path& target() const { return output.empty() ? input : output; }
};

// Adds the document, -o/--output and --content to `cli`.
void AddDocumentOptions(CLI::App& cli, DocumentOptions& options);

// Parses the command line, then runs `validate` (which may throw CLI::ValidationError). Empty when
// the tool goes on; otherwise its exit code: 0 after the help, 2 after one line
// "<tool>: usage error: ..." on standard error.
std::optional<int> ParseCommandLine(CLI::App& cli, const char* tool, int argc, char** argv,
                                    const std::function<void()>& validate = {});

// A tool's body with the console log off: its result, or 1 after one line "<tool>: error: ..." on
// standard error.
int RunReportingErrors(const char* tool, const std::function<int()>& body);

}  // namespace stash::tools
