#pragma once
// Scene and template documents: JSON lists of objects and their components with designer values.
//
//   {"objects": [
//     {"id": "sp0", "name": "SavePoint 0", "tag": "Untagged", "layer": 0, "active": true,
//      "parent": "@root", "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"type": "SavePoint", "id": "sp0c", "enabled": true,
//                      "fields": {"savePointId": 0, "playerSpawnPoint": "@spawn0"}}]},
//     {"id": "crate1", "template": "Crate", "position": [3, 0, 4],
//      "overrides": {"RigidBody": {"mass": 20}}}]}
//
// Parsing checks everything that needs no live object (types, field names, ids, references,
// parents and parent cycles, template names) and may run on any thread; building turns the document into objects on
// the main thread, a slice at a time, and checks the value of every field. A fault anywhere refuses
// the whole document with one message naming the file, the place and the reason.
//
// The designer values are held as shared, read-only JSON, so this header needs only
// <nlohmann/json_fwd.hpp> (through DataReader.h); copies of a document share them.

#include "engine/core/DataReader.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class GameObject;
class Scene;

struct ComponentDesc {
    const TypeDesc* type = nullptr;
    std::string id;
    bool enabled = true;
    std::shared_ptr<const Json> fields;  // object of field name -> value; null reads as none
    std::string where;                   // for error messages
};

struct ObjectDesc {
    std::string id, name = "GameObject", tag = "Untagged", parent, templateName;
    int layer = 0;
    bool active = true;
    bool hasPosition = false, hasRotation = false, hasScale = false, hasName = false;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    std::vector<ComponentDesc> components;
    std::shared_ptr<const Json> overrides;  // template instances only: component type -> fields; may be null
    std::string where;
};

struct Document {
    std::string path;
    std::vector<ObjectDesc> objects;
    std::vector<std::string> templates;  // every template it names (instances and "template:" fields), once each
};

// Parses and checks a document. templateExists answers whether a template name can be loaded.
bool ParseDocument(const std::string& path, const std::string& text, Document& out, std::string& error,
                   const std::function<bool(const std::string&)>& templateExists);

// Turns a parsed document into objects, a slice per Step. Objects of a scene stay asleep until the
// scene is activated; a template's objects never wake. A builder dropped before it finished, or one
// that failed, leaves nothing behind; if its scene is unloaded meanwhile, Step fails.
class DocumentBuilder {
public:
    DocumentBuilder(Document doc, Scene* scene, bool asTemplate);
    ~DocumentBuilder();  // rolls back unless it finished

    bool Step(int budget);  // true when finished (or failed); budget = objects to handle
    bool Failed() const { return !error.empty(); }
    const std::string& Error() const { return error; }
    float Progress() const;    // 0..1 of the building work
    GameObject* Root() const;  // the first object without a parent
    void Rollback();           // destroys everything made so far (safe after an unload)

private:
    struct Context;
    Document doc;
    Ref<Scene> scene;
    bool asTemplate;
    int phase = 0;
    size_t cursor = 0;
    std::string error;
    std::vector<Ref<GameObject>> made;  // per object desc
    std::unordered_map<std::string, Ref<Object>> ids;
    std::unique_ptr<Context> context;
};
