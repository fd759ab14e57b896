/*
 * Builds behaviour tasks from a tree document's JSON in two passes that share one recursive
 * reader. When a document loads, its tasks are built as written, the trees it references are
 * loaded and their variables join its own, and each binding is tried once. When a component starts
 * a tree, the same JSON is read again and each reference task gives way to the tasks of the trees
 * it lists, found among the references the first pass kept. During a build, shared fields report
 * themselves to the current builder through a thread-local pointer, and their variables are looked
 * up after the last task exists. Saving goes the other way, from the checked tasks back to JSON.
 */
#include "engine/behaviour/tree_document.h"

#include <algorithm>

#include "engine/behaviour/behaviour_tree.h"
#include "engine/behaviour/builtin_tasks.h"
#include "engine/behaviour/tree_builder.h"
#include "engine/core/paths.h"
#include "engine/data/registry.h"

namespace engine {
namespace detail {
namespace {

// The builder whose tasks are being read, so that the fields it reads report to it.
thread_local TreeBuilder* g_building = nullptr;

// Builds can nest: Merge loads another document while this builder is still reading, and that
// document is checked by a builder of its own. Putting the previous pointer back, rather than
// null, lets the fields read afterwards report to the outer builder again.
class BuildingScope {
  public:
    explicit BuildingScope(TreeBuilder* builder) : previous_(g_building) { g_building = builder; }
    ~BuildingScope() { g_building = previous_; }
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;

  private:
    TreeBuilder* previous_;
};

// The files of the documents being checked, outermost first: a reference back into one of them
// is a cycle.
std::vector<std::string>& CheckingFiles() {
    static std::vector<std::string> files;
    return files;
}

// Scopes must end in the reverse of the order they began, since the destructor drops the last
// entry. It also runs when a check throws, so a document that failed to load is not taken for part
// of a cycle later.
class CheckingScope {
  public:
    explicit CheckingScope(const std::string& file) { CheckingFiles().push_back(file); }
    ~CheckingScope() { CheckingFiles().pop_back(); }
    CheckingScope(const CheckingScope&) = delete;
    CheckingScope& operator=(const CheckingScope&) = delete;
};

void RunFixups(LoadContext& ctx) {
    // A fixup may add others; walk by index.
    for (size_t i = 0; i < ctx.fixups.size(); ++i) ctx.fixups[i]();
    ctx.fixups.clear();
}

// Recurses through the children in order. A parent without children gets no "children" key, which
// Build accepts as the same thing. References in a checked tree are still reference tasks, so they
// are written as such and not as the trees they name.
Json WriteTask(const Task& task, SaveContext& ctx) {
    Json j = Json::object();
    const TypeInfo* info = TypeRegistry::Of(task);
    if (!info)
        throw std::logic_error("cannot save the task " + task.ToString() + ": its type is not registered");
    j["type"] = info->name;
    if (!task.name.empty()) j["name"] = task.name;
    if (info->write) {
        FieldWriter writer(j, ctx);
        info->write(task, writer);
    }
    if (const auto* parent = dynamic_cast<const ParentTask*>(&task); parent && parent->childCount() > 0) {
        Json children = Json::array();
        for (int i = 0; i < parent->childCount(); ++i) children.push_back(WriteTask(parent->child(i), ctx));
        j["children"] = std::move(children);
    }
    return j;
}

}  // namespace

// Outside a build there is no builder to tell, and the binding is dropped without an error.
void NoteBinding(SharedFieldBase& field, const std::string& variable, const std::string& path,
                 LoadContext& ctx) {
    if (g_building) g_building->AddBinding(field, variable, path, ctx);
}

void NoteOwnerField(SharedFieldBase& field) {
    if (g_building) g_building->AddOwnerField(field);
}

// The file name is copied because an inlined tree's context is a local of Inline, gone by the time
// ResolveBindings may need it for an error. The field is kept by address, so its task must stay
// alive until then.
void TreeBuilder::AddBinding(SharedFieldBase& field, const std::string& variable, const std::string& path,
                             LoadContext& ctx) {
    bindings_.push_back({&field, variable, path, ctx.file});
}

// Fixups are left in ctx for the caller to run. Owner fields are collected but not resolved, as
// there is no component here to own them.
std::unique_ptr<Task> TreeBuilder::Check(TreeDocument& document, LoadContext& ctx) {
    TreeBuilder builder;
    builder.checking_ = &document;
    builder.document_ = &document;
    builder.variables_ = [&document](const std::string& name) {
        return const_cast<SharedVariable*>(document.FindVariable(name));
    };
    BuildingScope scope(&builder);
    auto root = builder.Build(document.rootDocument(), "/root", ctx);
    builder.ResolveBindings();
    return root;
}

// Needs a document that has been through Check, because Inline looks for referenced trees among
// those Check stored.
std::unique_ptr<Task> TreeBuilder::Instantiate(
    const TreeDocument& document, BehaviourTree& tree,
    const std::function<SharedVariable*(const std::string&)>& variables) {
    TreeBuilder builder;
    builder.tree_ = &tree;
    builder.document_ = &document;
    builder.variables_ = variables;
    BuildingScope scope(&builder);
    LoadContext ctx;
    ctx.file = document.file();
    auto root = builder.Build(document.rootDocument(), "/root", ctx);
    RunFixups(ctx);
    builder.ResolveBindings();
    // Fields of inlined trees are in this list too, since Inline uses the same builder, so an
    // owner inside a referenced tree is the object of the component running the outer tree.
    for (SharedFieldBase* field : builder.ownerFields_) field->ResolveOwner(tree.gameObject());
    return root;
}

// Returns the task for one JSON object, or, when instantiating a reference, the tree that takes
// its place. The path grows with each level, so an error deep down reads like
// "/root/children/0/children/2/type".
std::unique_ptr<Task> TreeBuilder::Build(const Json& j, const std::string& path, LoadContext& ctx) {
    const NestingGuard nesting(ctx, path);
    if (!j.is_object()) Expected(j, path, ctx, "a task {\"type\": ...}");
    auto typeIt = j.find("type");
    if (typeIt == j.end() || !typeIt->is_string()) ctx.Fail(path + "/type", "expected a task type name");
    const std::string typeName = typeIt->get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (!info) ctx.Fail(path + "/type", "unknown task type \"" + typeName + "\"");
    // A registered type without a create function ends up as null here and fails the cast below,
    // with the same message as a type that is not a task.
    std::unique_ptr<Object> created = info->create ? info->create() : nullptr;
    auto* raw = dynamic_cast<Task*>(created.get());
    if (!raw) ctx.Fail(path + "/type", typeName + " is not a task type");
    // Ownership moves to a Task pointer once the cast has succeeded; until then the first pointer
    // still deletes the object if Fail throws.
    created.release();
    std::unique_ptr<Task> task(raw);
    // Null while checking a document, as no component is involved.
    task->tree_ = tree_;

    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) Expected(*it, path + "/name", ctx, "a string");
        task->name = it->get<std::string>();
    }
    FieldReader reader(j, path, ctx);
    if (info->read) info->read(*task, reader);
    // These three keys are handled by this method and not by the type's own read function, so the
    // reader has to be told they are expected.
    reader.CheckUnknown({"type", "name", "children"});

    if (auto it = j.find("children"); it != j.end()) {
        auto* parent = dynamic_cast<ParentTask*>(task.get());
        if (!parent) ctx.Fail(path + "/children", typeName + " is not a parent task; it takes no children");
        if (!it->is_array()) Expected(*it, path + "/children", ctx, "an array of tasks");
        const int most = parent->MaxChildren();
        // Tested before any child is built. With a limit of 1 and two children the message ends
        // "takes at most 1 child, not 2".
        if (it->size() > static_cast<size_t>(most))
            ctx.Fail(path + "/children", typeName + " takes at most " + std::to_string(most) +
                                             (most == 1 ? " child" : " children") + ", not " +
                                             std::to_string(it->size()));
        for (size_t i = 0; i < it->size(); ++i)
            Adopt(*parent, Build((*it)[i], path + "/children/" + std::to_string(i), ctx));
    }

    // Checking keeps the reference task in the tree, so it can be written back; instantiating
    // discards it and returns what it stood for.
    if (auto* reference = dynamic_cast<BehaviourReference*>(task.get())) {
        if (reference->trees.empty())
            ctx.Fail(path + "/trees", "a behaviour reference needs at least one tree");
        if (checking_)
            Merge(*reference, path, ctx);
        else
            return Inline(*reference, path, ctx);
    }
    return task;
}

// Adds to the checked document the variables of each tree the reference lists. Those lists already
// hold what the trees gained from their own references, so one level of merging here brings in all
// levels below. For a name both sides have, the outer document's variable and default win,
// provided the value types match.
void TreeBuilder::Merge(BehaviourReference& reference, const std::string& path, LoadContext& ctx) {
    for (size_t i = 0; i < reference.trees.size(); ++i) {
        const std::string at = path + "/trees/" + std::to_string(i);
        const std::string& resource = reference.trees[i];
        // Must be spelled exactly like the names Prepare puts on the checking list, because the
        // search below compares plain strings.
        const std::string file = Paths::Display(Resources::Root() / (resource + ".json"));
        const auto& checking = CheckingFiles();
        // Looked up before loading, so a cycle is reported rather than followed. The chain starts
        // at the repeated file, not the outermost: with Main, A and B being checked and B naming
        // A, it reads "A -> B -> A".
        if (auto back = std::find(checking.begin(), checking.end(), file); back != checking.end()) {
            std::string chain;
            for (; back != checking.end(); ++back) chain += *back + " -> ";
            ctx.Fail(at, "a reference cycle: " + chain + file);
        }
        std::shared_ptr<TreeDocument> document;
        try {
            document = Resources::Load<TreeDocument>(resource);
        } catch (const std::exception& e) {
            // The inner message is appended to this reference's path, so an error several trees
            // down names each reference on the way to it.
            ctx.Fail(at, "the tree \"" + resource + "\" does not load: " + e.what());
        }
        if (!document)
            ctx.Fail(at, Resources::Exists(resource)
                             ? "\"" + resource + "\" is not a behaviour tree"
                             : "no behaviour tree at resource path \"" + resource + "\"");
        for (const SharedVariable* theirs : document->variables()) {
            const SharedVariable* mine = checking_->FindVariable(theirs->name());
            if (!mine)
                checking_->variables_.push_back(theirs);
            else if (mine->valueType() != theirs->valueType())
                ctx.Fail(at, "the variable \"" + theirs->name() + "\" is a " + mine->type().name +
                                 " here and a " + theirs->type().name + " in " + document->file());
        }
        // The variables added above are raw pointers into this document, so it has to live as long
        // as the one that refers to it.
        checking_->references_.push_back(std::move(document));
    }
}

// Builds the referenced trees with this same builder, so their bindings join the common list and
// resolve against the component's variables, not against each tree's defaults.
std::unique_ptr<Task> TreeBuilder::Inline(BehaviourReference& reference, const std::string& path,
                                          LoadContext& ctx) {
    std::vector<std::unique_ptr<Task>> roots;
    const TreeDocument* host = document_;
    for (size_t i = 0; i < reference.trees.size(); ++i) {
        const TreeDocument* document = host->FindReference(reference.trees[i]);
        if (!document)
            ctx.Fail(path + "/trees/" + std::to_string(i),
                     "the tree \"" + reference.trees[i] + "\" is not loaded");
        // References inside the inlined tree are looked up in that tree's own list. The host is
        // put back after the loop, or later siblings of this task would search the wrong document.
        document_ = document;
        LoadContext inner;
        inner.file = document->file();
        inner.depth = ctx.depth;  // an inlined tree nests inside this one
        roots.push_back(Build(document->rootDocument(), "/root", inner));
        RunFixups(inner);
    }
    document_ = host;
    // A lone tree stands in directly, and the reference's name is lost. Two or more are wrapped in
    // a Sequence that carries the name.
    if (roots.size() == 1) return std::move(roots.front());
    auto sequence = std::make_unique<Sequence>();
    sequence->name = reference.name;
    // Set by hand because this task does not come from Build.
    sequence->tree_ = tree_;
    for (auto& root : roots) Adopt(*sequence, std::move(root));
    return sequence;
}

// The index is taken before the push, so the first child gets 0 and a child's index matches its
// place in the list.
void TreeBuilder::Adopt(ParentTask& parent, std::unique_ptr<Task> child) {
    child->parent_ = &parent;
    child->index_ = parent.childCount();
    parent.children_.push_back(std::move(child));
}

// Has to wait for the whole tree: a first child may bind "Target" while the tree that declares it
// is referenced by the second child, and is merged only when that one is read.
void TreeBuilder::ResolveBindings() {
    for (const Binding& b : bindings_) {
        SharedVariable* variable = variables_(b.variable);
        if (!variable) throw DataError(b.file, b.path, "unknown variable \"" + b.variable + "\"");
        if (!b.field->Bind(*variable))
            throw DataError(b.file, b.path,
                            "the variable \"" + b.variable + "\" holds a " + variable->type().name +
                                ", not a " + SharedVariableTypes::NameOf(b.field->valueType()));
    }
}

}  // namespace detail

// ---- the document ----------------------------------------------------------------------------

TreeDocument::TreeDocument() = default;
TreeDocument::~TreeDocument() = default;

// The file name must be set before the fields are read, because reading them ends in Prepare,
// which stores it and uses it to detect cycles. The "type" key is allowed but its value is not
// looked at.
std::shared_ptr<TreeDocument> TreeDocument::FromJson(const Json& document, const std::string& file) {
    auto tree = std::make_shared<TreeDocument>();
    LoadContext ctx;
    ctx.file = file;
    if (!document.is_object()) detail::Expected(document, "", ctx, "a tree document object");
    FieldReader reader(document, "", ctx);
    tree->Fields(reader);
    reader.CheckUnknown({"type"});
    detail::RunFixups(ctx);
    return tree;
}

// Null means not found, which callers use as an ordinary answer. Names are unique in the list,
// since Prepare rejects repeats and Merge skips names already present.
const SharedVariable* TreeDocument::FindVariable(std::string_view variable) const {
    for (const SharedVariable* v : variables_)
        if (v->name() == variable) return v;
    return nullptr;
}

// Finds direct references; a tree referenced further down is found through the document that names
// it.
const TreeDocument* TreeDocument::FindReference(std::string_view resource) const {
    for (const auto& document : references_)
        if (document->resourcePath() == resource) return document.get();
    return nullptr;
}

// Own variables go in before Check runs, so they come first in the list and take precedence over
// merged ones. Both lists are cleared first, so reading again does not pile up old entries.
void TreeDocument::Prepare(LoadContext& ctx) {
    file_ = ctx.file;
    if (rootJson_.value.is_null()) ctx.Fail("/root", "a tree document needs a root task");
    variables_.clear();
    references_.clear();
    for (size_t i = 0; i < declarations_.size(); ++i) {
        const SharedVariable& v = *declarations_[i].variable;
        // The list holds just the earlier declarations at this point, so the error names the later
        // one: for reach, mover, reach it is "/variables/2/name".
        if (FindVariable(v.name()))
            ctx.Fail("/variables/" + std::to_string(i) + "/name",
                     "the variable \"" + v.name() + "\" is declared twice");
        variables_.push_back(&v);
    }
    // On the list before the tasks are read, so a tree that references itself is caught as a cycle
    // as well.
    detail::CheckingScope checking(file_);
    root_ = detail::TreeBuilder::Check(*this, ctx);
}

// Needs a loaded document, as the root is dereferenced. It writes the declarations rather than the
// merged list, so variables that came from referenced trees stay in their own files.
Json TreeDocument::ToJson() const {
    SaveContext ctx;
    Json j = Json::object();
    j["type"] = "TreeDocument";
    j["name"] = name;
    Json variables = Json::array();
    for (const auto& declaration : declarations_) {
        Json v;
        ValueIO<detail::VariableDeclaration>::Write(v, declaration, ctx);
        variables.push_back(std::move(v));
    }
    j["variables"] = std::move(variables);
    j["root"] = detail::WriteTask(*root_, ctx);
    return j;
}

// ---- fields ----------------------------------------------------------------------------------

void ValueIO<detail::VariableDeclaration>::Read(const Json& j, detail::VariableDeclaration& out,
                                                const std::string& path, LoadContext& ctx) {
    if (!j.is_object()) detail::Expected(j, path, ctx, "a variable {\"name\", \"type\", \"default\"}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "name" && it.key() != "type" && it.key() != "default")
            ctx.Fail(path + "/" + it.key(), "unknown field");
    auto name = j.find("name");
    if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
        ctx.Fail(path + "/name", "expected a variable name");
    auto type = j.find("type");
    if (type == j.end() || !type->is_string()) ctx.Fail(path + "/type", "expected a variable type name");
    const SharedVariableType* kind = SharedVariableTypes::Find(type->get<std::string>());
    if (!kind) ctx.Fail(path + "/type", "unknown variable type \"" + type->get<std::string>() + "\"");
    out.variable = kind->New(name->get<std::string>());
    // Without a default the variable keeps the value its type's New gave it.
    if (auto value = j.find("default"); value != j.end()) out.variable->Read(*value, path + "/default", ctx);
}

void ValueIO<detail::VariableDeclaration>::Write(Json& j, const detail::VariableDeclaration& in,
                                                 SaveContext& ctx) {
    j = Json::object();
    j["name"] = in.variable->name();
    j["type"] = in.variable->type().name;
    in.variable->Write(j["default"], ctx);
}

void ValueIO<detail::VariableOverrides>::Read(const Json& j, detail::VariableOverrides& out,
                                              const std::string& path, LoadContext& ctx) {
    if (!j.is_object()) detail::Expected(j, path, ctx, "an object of variable values by name");
    out.values.clear();
    // Leaves before the document is needed, so a component with no tree may still have an empty
    // object.
    if (j.empty()) return;
    if (!out.document) ctx.Fail(path, "variable values need a tree document that declares them");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const SharedVariable* declared = out.document->FindVariable(it.key());
        if (!declared)
            ctx.Fail(path + "/" + it.key(),
                     "the tree " + out.document->name + " declares no variable \"" + it.key() + "\"");
        // The type comes from the declaration, not from the JSON. The value goes into a new
        // variable, leaving the document's default as it was.
        auto value = declared->type().New(it.key());
        value->Read(it.value(), path + "/" + it.key(), ctx);
        out.values.push_back(std::move(value));
    }
}

void ValueIO<detail::VariableOverrides>::Write(Json& j, const detail::VariableOverrides& in,
                                               SaveContext& ctx) {
    j = Json::object();
    for (const auto& value : in.values) value->Write(j[value->name()], ctx);
}

ENGINE_REGISTER(TreeDocument) {}

}  // namespace engine
