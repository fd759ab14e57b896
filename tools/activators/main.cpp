// activators: runs one of an activator's editor operations on a level template (or scene)
// document and writes its watched list back as local-id references.
//
//   activators "content/Resources/Levels/Level3 Variant.json" --activator "Step Marker" --by-type
//   activators level.json --activator Gate --from-parent -o filled.json
//
// --from-parent takes every holdable under the activator's parent (the parent included);
// --by-type the activator's clothestCount holdables of its findType nearest to it. Each watched
// holdable must carry an id in the document: its component's, or its object's (a template
// instance's id stands for the instance). The document is rewritten through a temporary file;
// on any error it is left as it was. Exit codes: 0 done, 1 a failure, 2 a usage error.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <map>

#include "engine/core/log.h"
#include "game/world/holding/activator.h"
#include "tools/common/document_file.h"

namespace {

using stash::tools::OrderedJson;

struct Options : stash::tools::DocumentOptions {
    std::string activator;
    bool fromParent = false;
    bool byType = false;
};

// What the document itself spells out: the ids of objects and components, and the activators of
// the name with their JSON. The insides of template instances belong to their own documents.
struct DocumentMap {
    std::map<const engine::Object*, int64_t> ids;
    std::vector<std::pair<game::Activator*, OrderedJson*>> activators;

    void Walk(OrderedJson& j, engine::GameObject& root, const std::string& name) {
        stash::tools::WalkDocument(root, j, "", [&](stash::tools::DocumentNode& node) {
            if (auto id = node.json.find("id"); id != node.json.end() && id->is_number_integer())
                ids[&node.object] = id->get<int64_t>();
            for (auto [component, json] : node.components) {
                if (auto id = json->find("id"); id != json->end() && id->is_number_integer())
                    ids[component] = id->get<int64_t>();
                if (auto* a = dynamic_cast<game::Activator*>(component); a && node.object.name == name)
                    activators.emplace_back(a, json);
            }
        });
    }

    // The id a reference to `h` is written with, or -1.
    int64_t IdOf(const game::HoldableObject& h) const {
        if (auto it = ids.find(&h); it != ids.end()) return it->second;
        if (auto it = ids.find(&h.gameObject()); it != ids.end()) return it->second;
        return -1;
    }
};

std::string PathOf(const engine::GameObject& o) {
    std::string path = o.name;
    for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

int Run(const Options& o) {
    auto edited = stash::tools::LoadEditedDocument(o.input, o.content);
    OrderedJson& ordered = edited.ordered;
    const std::string shown = o.input.string();
    const bool isScene = edited.isScene;
    const auto& owned = edited.roots;

    DocumentMap map;
    if (isScene) {
        OrderedJson& objects = ordered["objects"];
        for (size_t i = 0; i < objects.size() && i < owned.size(); ++i)
            map.Walk(objects[i], *owned[i], o.activator);
    } else {
        map.Walk(ordered, *owned.front(), o.activator);
    }
    const std::string named = shown + ": activator \"" + o.activator + "\"";
    if (map.activators.empty()) throw std::runtime_error(named + " is not in the document");
    if (map.activators.size() > 1)
        throw std::runtime_error(named + " names " + std::to_string(map.activators.size()) +
                                 " activators; give them distinct names");
    auto [activator, json] = map.activators.front();

    {
        engine::LogCapture log;
        try {
            if (o.fromParent)
                activator->GetActivationObjectsFromParent();
            else
                activator->GetClothestByType();
        } catch (const std::exception& e) {
            throw std::runtime_error(shown + ": " + e.what());
        }
        for (const auto& line : log.Lines()) std::cout << "activators: " << line.message << std::endl;
    }

    OrderedJson list = OrderedJson::array();
    for (const auto& ref : activator->activationObjects) {
        const game::HoldableObject* h = ref.get();
        if (!h) {
            list.push_back(nullptr);
            continue;
        }
        const int64_t id = map.IdOf(*h);
        if (id < 0)
            throw std::runtime_error(named + ": " + PathOf(h->gameObject()) +
                                     " has no id in the document to be referenced by");
        list.push_back({{"ref", id}});
    }
    (*json)["activationObjects"] = list;

    const std::filesystem::path& out = o.target();
    stash::tools::WriteJsonAtomically(out, ordered);
    std::cout << "activators: wrote " << list.size() << " watched objects into " << out.string() << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Fills an activator's watched list in a level document"};
    stash::tools::AddDocumentOptions(cli, o);
    cli.add_option("--activator", o.activator, "Name of the activator's object")->required();
    auto* parent = cli.add_flag("--from-parent", o.fromParent, "Every holdable under the activator's parent");
    auto* type = cli.add_flag("--by-type", o.byType, "The nearest holdables of the activator's findType");
    parent->excludes(type);
    type->excludes(parent);
    if (auto code = stash::tools::ParseCommandLine(cli, "activators", argc, argv, [&o] {
            if (!o.fromParent && !o.byType)
                throw CLI::ValidationError("one of --from-parent or --by-type is required");
        }))
        return *code;
    return stash::tools::RunReportingErrors("activators", [&o] { return Run(o); });
}
