#pragma once
// Private to the behaviour module: builds tasks from a document's JSON, for checking a document
// when it loads and for each tree component's own instances.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour/shared_variable.h"
#include "engine/behaviour/task.h"
#include "engine/behaviour/tree_document.h"

namespace engine {

class BehaviourTree;

namespace detail {

class TreeBuilder {
  public:
    // Checks a document being loaded: builds its tasks as written, loads and merges the trees it
    // references and checks every binding against the merged variables.
    static std::unique_ptr<Task> Check(TreeDocument& document, LoadContext& ctx);
    // A tree component's own tasks, references inlined, bound to its variables and owner.
    static std::unique_ptr<Task> Instantiate(
        const TreeDocument& document, BehaviourTree& tree,
        const std::function<SharedVariable*(const std::string&)>& variables);

    void AddBinding(SharedFieldBase& field, const std::string& variable, const std::string& path,
                    LoadContext& ctx);
    void AddOwnerField(SharedFieldBase& field) { ownerFields_.push_back(&field); }

  private:
    struct Binding {
        SharedFieldBase* field;
        std::string variable;
        std::string path;
        std::string file;
    };

    TreeBuilder() = default;
    std::unique_ptr<Task> Build(const Json& j, const std::string& path, LoadContext& ctx);
    std::unique_ptr<Task> Inline(BehaviourReference& reference, const std::string& path, LoadContext& ctx);
    void Merge(BehaviourReference& reference, const std::string& path, LoadContext& ctx);
    void ResolveBindings();
    // Appends a child to a parent's children.
    static void Adopt(ParentTask& parent, std::unique_ptr<Task> child);

    TreeDocument* checking_ = nullptr;        // when checking a document
    const TreeDocument* document_ = nullptr;  // whose tasks are being read
    BehaviourTree* tree_ = nullptr;           // when building a component's tasks
    std::function<SharedVariable*(const std::string&)> variables_;
    std::vector<Binding> bindings_;
    std::vector<SharedFieldBase*> ownerFields_;
};

}  // namespace detail
}  // namespace engine
