/*
 * Loads a JSON document both as live objects and as ordered JSON, walks the two side by side,
 * writes the JSON back, and gives tools their shared command-line handling. The walk pairs objects
 * with JSON by position, so it relies on both having come from the same text in LoadEditedDocument
 * and on neither having been reordered since. Exit codes are split between two functions:
 * ParseCommandLine gives those for help and usage errors, RunReportingErrors the one for a failure
 * of the work itself.
 */
#include "tools/common/document_file.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/document.h"
#include "engine/physics/layer_mask.h"

namespace stash::tools {

std::filesystem::path GuessContentDir(const std::filesystem::path& document) {
    for (auto dir = std::filesystem::absolute(document).parent_path(); !dir.empty();
         dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "ProjectSettings.json")) return dir;
        // The root folder is its own parent, so without this stop the loop would not end there.
        if (dir == dir.parent_path()) break;
    }
    return {};
}

EditedDocument LoadEditedDocument(const std::filesystem::path& file, const std::filesystem::path& content) {
    const std::filesystem::path folder = !content.empty() ? content : GuessContentDir(file);
    // Set before the objects are built, since building looks up the document's templates in the
    // content folder.
    if (!folder.empty()) engine::Paths::SetContentDir(folder);
    const std::string shown = file.string();
    const engine::Json document = engine::ReadJsonFile(file);
    EditedDocument edited;
    edited.isScene = document.is_object() && document.contains("objects");
    if (edited.isScene)
        edited.roots = engine::BuildSceneObjects(document, shown);
    else
        edited.roots.push_back(engine::BuildTemplateObject(document, shown));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    edited.ordered = OrderedJson::parse(text.str());
    return edited;
}

void WalkDocument(engine::GameObject& object, OrderedJson& json, const std::string& path,
                  const std::function<void(DocumentNode&)>& visit) {
    DocumentNode node{object, json, path, {}, json.contains("template")};
    if (!node.isInstance) {
        std::vector<engine::Component*> listed;
        // The transform is among the object's components but not in the JSON's "components", so it
        // is left out here to make index i mean the same component on both sides.
        for (const auto& c : object.components())
            if (c.get() != &object.transform()) listed.push_back(c.get());
        if (auto comps = json.find("components"); comps != json.end() && comps->is_array())
            for (size_t i = 0; i < comps->size() && i < listed.size(); ++i)
                node.components.emplace_back(listed[i], &(*comps)[i]);
    }
    visit(node);
    // The instance itself has been visited; its children are spelled out in the template's own
    // document, so the walk stops.
    if (node.isInstance) return;
    if (auto children = json.find("children"); children != json.end() && children->is_array())
        for (size_t i = 0; i < children->size() && i < object.childObjects().size(); ++i)
            WalkDocument(*object.childObjects()[i], (*children)[i], path + "/children/" + std::to_string(i),
                         visit);
}

int32_t LayerMaskOf(const std::vector<std::string>& layers) {
    uint32_t mask = 0;
    for (const auto& name : layers) {
        int layer = engine::LayerMask::NameToLayer(name);
        // A name that is no known layer may be a number of one or two digits: "8" sets bit 8, "32"
        // parses but fails the range test below, and "100" is not parsed at all.
        if (layer < 0 && !name.empty() && name.find_first_not_of("0123456789") == std::string::npos &&
            name.size() < 3)
            layer = std::stoi(name);
        if (layer < 0 || layer > 31) throw std::invalid_argument("unknown layer \"" + name + "\"");
        mask |= 1u << layer;
    }
    return static_cast<int32_t>(mask);
}

void WriteJsonAtomically(const std::filesystem::path& file, const OrderedJson& document) {
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // Escaped as the content generator writes, so a baked file differs only where it was baked.
        if (!out) throw std::runtime_error(file.string() + ": cannot be written");
        out << document.dump(2, ' ', true) << "\n";
        if (!out) {
            out.close();
            std::filesystem::remove(temporary);
            throw std::runtime_error(file.string() + ": writing failed");
        }
    }
    // The block above has closed the stream. The temporary file lies in the same folder, so the
    // rename need not cross file systems.
    std::filesystem::rename(temporary, file);
}

void AddDocumentOptions(CLI::App& cli, DocumentOptions& options) {
    cli.add_option("document", options.input, "Level template or scene document (JSON)")->required();
    cli.add_option("-o,--output", options.output, "Write here instead of over the document");
    cli.add_option("--content", options.content,
                   "The content folder, for templates the document instantiates");
}

std::optional<int> ParseCommandLine(CLI::App& cli, const char* tool, int argc, char** argv,
                                    const std::function<void()>& validate) {
    try {
        cli.parse(argc, argv);
        if (validate) validate();
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError, so this handler has to come first, or asking for
        // help would end as a usage error.
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << tool << ": usage error: " << e.what() << std::endl;
        return 2;
    }
    return std::nullopt;
}

int RunReportingErrors(const char* tool, const std::function<int()>& body) {
    engine::Log::SetConsoleEnabled(false);
    try {
        return body();
    } catch (const std::exception& e) {
        std::cerr << tool << ": error: " << e.what() << std::endl;
        return 1;
    }
}

}  // namespace stash::tools
