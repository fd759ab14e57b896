#pragma once
// A behaviour tree document: a JSON asset under content/Resources/, loaded with
// Resources::Load<TreeDocument>(path):
//
//   {"type": "TreeDocument", "name": "Sentry",
//    "variables": [{"name": "Target", "type": "SharedDoor"},
//                  {"name": "reach", "type": "float", "default": 0.5},
//                  {"name": "mover", "type": "SharedSplineMove", "default": "owner"}],
//    "root": {"type": "Selector", "children": [
//        {"type": "Sequence", "abort": "lowerPriority", "children": [
//            {"type": "DoorIsOpen", "door": {"var": "Target"}},
//            {"type": "WalkThrough", "door": {"var": "Target"}}]},
//        {"type": "BehaviourReference", "trees": ["AI/Wander"]}]}}
//
// Each task is {"type", "name" (optional), its fields, "children" for parents}. A shared field is
// a literal or {"var": "Name"}; a component value may be "owner". Loading checks the whole tree
// and fails with a DataError naming the file and the JSON path: an unknown type, field or
// variable, a binding of the wrong type, too many children, a reference cycle. Referenced trees
// load with it; their variables join this one's by name (one name, one type).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour/shared_variable.h"
#include "engine/behaviour/task.h"
#include "engine/data/fields.h"
#include "engine/data/resources.h"

namespace engine {

class TreeDocument;

namespace detail {

// A document's root task, kept as written: each tree component builds its own tasks from it.
struct RawJson {
    Json value;
};

struct VariableDeclaration {
    std::unique_ptr<SharedVariable> variable;  // name, type and default value
};

// A tree component's own values for variables of its document, by name.
struct VariableOverrides {
    const TreeDocument* document = nullptr;  // set before reading: the names and types to expect
    std::vector<std::unique_ptr<SharedVariable>> values;
};

}  // namespace detail

class TreeDocument : public Asset {
  public:
    TreeDocument();
    ~TreeDocument() override;

    // A document from JSON in memory (tests, tools); `file` is what errors name.
    static std::shared_ptr<TreeDocument> FromJson(const Json& document, const std::string& file = "(memory)");

    // Its own variables, then those its referenced trees add, with their default values.
    const std::vector<const SharedVariable*>& variables() const { return variables_; }
    const SharedVariable* FindVariable(std::string_view name) const;

    // The tasks as loaded, for reading (references are not inlined here).
    const Task& root() const { return *root_; }
    const Json& rootDocument() const { return rootJson_.value; }
    const std::string& file() const { return file_; }
    // A tree it references, by resource path.
    const TreeDocument* FindReference(std::string_view resource) const;

    // The document written back out from its tasks, fields with their present values.
    Json ToJson() const;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("variables", declarations_);
        v("root", rootJson_);
        if constexpr (V::isReading) Prepare(v.context());
    }

  private:
    friend class detail::TreeBuilder;
    void Prepare(LoadContext& ctx);

    std::vector<detail::VariableDeclaration> declarations_;
    detail::RawJson rootJson_;
    std::unique_ptr<Task> root_;
    std::vector<const SharedVariable*> variables_;
    std::vector<std::shared_ptr<TreeDocument>> references_;  // kept loaded with this one
    std::string file_;
};

template <>
struct ValueIO<detail::RawJson> {
    static void Read(const Json& j, detail::RawJson& out, const std::string&, LoadContext&) { out.value = j; }
    static void Write(Json& j, const detail::RawJson& in, SaveContext&) { j = in.value; }
};

// {"name": "Target", "type": "SharedDoor", "default": value}
template <>
struct ValueIO<detail::VariableDeclaration> {
    static void Read(const Json& j, detail::VariableDeclaration& out, const std::string& path,
                     LoadContext& ctx);
    static void Write(Json& j, const detail::VariableDeclaration& in, SaveContext& ctx);
};

// {"Target": {"ref": 12}, "reach": 1.5}
template <>
struct ValueIO<detail::VariableOverrides> {
    static void Read(const Json& j, detail::VariableOverrides& out, const std::string& path,
                     LoadContext& ctx);
    static void Write(Json& j, const detail::VariableOverrides& in, SaveContext& ctx);
};

}  // namespace engine
