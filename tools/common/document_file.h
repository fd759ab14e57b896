#pragma once
// Content tools edit documents in place: they build the document's objects to work on, keep the
// author's key order for writing, and replace the file only once the whole new text is written.
#include <filesystem>
#include <functional>
#include <memory>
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

// Writes `document` to a temporary file beside `file`, then renames it over `file`; throws
// std::runtime_error naming the file when it cannot be written (the old file stays as it was).
void WriteJsonAtomically(const std::filesystem::path& file, const OrderedJson& document);

// A tool's body with the console log off: its result, or 1 after one line "<tool>: error: ..." on
// standard error.
int RunReportingErrors(const char* tool, const std::function<int()>& body);

}  // namespace stash::tools
