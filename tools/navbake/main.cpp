// navbake: bakes the navigation graph of a level template or scene document and writes it into
// the document as Base64 text.
//
//   navbake content/Resources/Levels/Level1\ Variant.json
//   navbake level.json --field bytes --component Level --agent-radius 0.4 -o baked.json
//
// The walkable geometry is every solid collider no body moves, on the walkable layers, of the
// active objects. Settings come from the first NavBakeConfig component of the document, then from
// the command line. The graph goes into the first component that has the field (the root's
// first); with --component, into the first component of that type, which gets the field if it
// lacks it.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <optional>

#include "engine/core/base64.h"
#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/nav/nav_bake.h"
#include "engine/scene/game_object.h"
#include "tools/common/document_file.h"

namespace {

using stash::tools::OrderedJson;

struct Options : stash::tools::DocumentOptions {
    std::string field = "bytes";
    std::string component;
    std::vector<std::string> layers;
    bool quiet = false;
    std::optional<float> cellSize, cellHeight, agentHeight, agentRadius, agentMaxClimb, agentMaxSlope,
        edgeMaxError;
    std::optional<int> tileSize;
};

// The component object in the document that receives the graph, walking objects depth first.
OrderedJson* FindTarget(OrderedJson& object, const Options& o) {
    if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
        for (auto& c : *comps) {
            if (!c.is_object()) continue;
            const bool typeMatches = !o.component.empty() && c.value("type", "") == o.component;
            if (o.component.empty() ? c.contains(o.field) : typeMatches) return &c;
        }
    if (auto children = object.find("children"); children != object.end() && children->is_array())
        for (auto& child : *children)
            if (auto* found = FindTarget(child, o)) return found;
    return nullptr;
}

int Run(const Options& o) {
    auto edited = stash::tools::LoadEditedDocument(o.input, o.content);
    OrderedJson& ordered = edited.ordered;
    const std::string shown = o.input.string();
    const bool isScene = edited.isScene;
    std::vector<engine::GameObject*> roots;
    for (auto& r : edited.roots) roots.push_back(r.get());

    engine::NavBakeSettings settings;
    for (auto* root : roots)
        if (auto* config = root->GetComponentInChildren<engine::NavBakeConfig>(true)) {
            settings = config->settings;
            break;
        }
    auto apply = [](auto& field, const auto& value) {
        if (value) field = *value;
    };
    apply(settings.cellSize, o.cellSize);
    apply(settings.cellHeight, o.cellHeight);
    apply(settings.agentHeight, o.agentHeight);
    apply(settings.agentRadius, o.agentRadius);
    apply(settings.agentMaxClimb, o.agentMaxClimb);
    apply(settings.agentMaxSlope, o.agentMaxSlope);
    apply(settings.edgeMaxError, o.edgeMaxError);
    apply(settings.tileSize, o.tileSize);
    if (!o.layers.empty()) settings.walkableLayers = stash::tools::LayerMaskOf(o.layers);

    OrderedJson* target = nullptr;
    if (isScene) {
        for (auto& object : ordered["objects"])
            if ((target = FindTarget(object, o))) break;
    } else {
        target = FindTarget(ordered, o);
    }
    if (!target)
        throw std::invalid_argument(shown + ": no component " +
                                    (o.component.empty()
                                         ? "has a \"" + o.field + "\" field; name one with --component"
                                         : "of type " + o.component));

    const auto geometry = engine::CollectNavGeometry(roots, settings.walkableLayers);
    if (!o.quiet)
        std::cout << "navbake: " << shown << ": " << geometry.triangles.size() / 3 << " triangles"
                  << std::endl;
    int lastShown = -1;
    const auto bytes = engine::BakeNavGraph(geometry, settings, [&](int done, int total) {
        if (o.quiet || total < 4) return;
        const int percent = done * 100 / total;
        if (percent / 10 != lastShown / 10 || done == total) {
            std::cout << "navbake: tile " << done << "/" << total << " (" << percent << "%)" << std::endl;
            lastShown = percent;
        }
    });
    (*target)[o.field] = engine::Base64Encode(bytes);

    const std::filesystem::path& out = o.target();
    stash::tools::WriteJsonAtomically(out, ordered);
    if (!o.quiet)
        std::cout << "navbake: wrote " << bytes.size() << " bytes of graph into " << out.string()
                  << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Bakes a level's navigation graph into its document"};
    stash::tools::AddDocumentOptions(cli, o);
    cli.add_option("--field", o.field, "The field that receives the Base64 graph")->capture_default_str();
    cli.add_option("--component", o.component, "The component type that receives it");
    cli.add_option("--walkable-layers", o.layers, "Layers (names or numbers) whose colliders are walked on");
    cli.add_option("--cell-size", o.cellSize);
    cli.add_option("--cell-height", o.cellHeight);
    cli.add_option("--agent-height", o.agentHeight);
    cli.add_option("--agent-radius", o.agentRadius);
    cli.add_option("--agent-max-climb", o.agentMaxClimb);
    cli.add_option("--agent-max-slope", o.agentMaxSlope);
    cli.add_option("--edge-max-error", o.edgeMaxError);
    cli.add_option("--tile-size", o.tileSize, "Cells per tile side");
    cli.add_flag("-q,--quiet", o.quiet, "Print errors only");
    if (auto code = stash::tools::ParseCommandLine(cli, "navbake", argc, argv)) return *code;
    return stash::tools::RunReportingErrors("navbake", [&o] { return Run(o); });
}
