#pragma once
// Scene and template documents.
//
// A scene document is {"objects": [object, ...]}; a template document is one object. An object is
//   {"id": 1, "name": "Door", "tag": "Untagged", "layer": 0 or "Name", "active": true,
//    "transform": {"type": "Transform", "position": [x,y,z], "rotation": [x,y,z], "scale": [x,y,z]},
//    "components": [{"type": "Door", "id": 2, "enabled": true, ...fields}],
//    "children": [object, ...]}
// or an instance of another template: {"template": "Path/To/Template", "name": ..., "transform": ...}.
// Ids are local to their document; {"ref": id} fields point at objects or components by id.
// Loading fails with a DataError naming the file and the JSON path, and builds nothing.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/data/resources.h"
#include "engine/scene/game_object.h"

namespace engine {

// Parses a JSON file; a syntax error is a DataError with the line and column.
Json ReadJsonFile(const std::filesystem::path& file);

// Builds the objects of a document; none is awake or in a scene.
std::vector<std::unique_ptr<GameObject>> BuildSceneObjects(const Json& document, const std::string& file);
std::unique_ptr<GameObject> BuildTemplateObject(const Json& document, const std::string& file,
                                                bool allowLive = false);

// Writes an object tree as a template document. References inside the tree become local ids;
// references outside it become null, or live handles when `allowLive` (in-memory copies).
Json SaveObjectTree(const GameObject& root, bool allowLive = false);
Json SaveSceneDocument(const Scene& scene);

// Loads the scene document content/scenes/<name>.json (the engine's scene loader).
std::vector<std::unique_ptr<GameObject>> LoadSceneDocument(const std::string& name);

// Copies an object tree (a template's root or a live object) into the active scene, under
// `parent` if given, and wakes it. References inside the copy point into the copy; references to
// outside objects are kept.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject& Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Copies the component's object and returns the copy's matching component.
template <class T>
T& Instantiate(const T& component, Transform* parent = nullptr) requires std::is_base_of_v<Component, T>;

namespace detail {
GameObject& InstantiateTree(const GameObject& original, Transform* parent,
                            const std::optional<Vector3>& position,
                            const std::optional<Quaternion>& rotation);
Component& MatchingComponent(const GameObject& original, const Component& component, GameObject& copy);
}  // namespace detail

template <class T>
T& Instantiate(const T& component, Transform* parent) requires std::is_base_of_v<Component, T> {
    GameObject& copy = detail::InstantiateTree(component.gameObject(), parent, std::nullopt, std::nullopt);
    return static_cast<T&>(detail::MatchingComponent(component.gameObject(), component, copy));
}

}  // namespace engine
