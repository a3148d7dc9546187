#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform and components.

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/Watched.h"

#include <memory>
#include <string>
#include <vector>

class GameObject;
class Scene;

void NoteLayerSet(GameObject& go);  // calls GameObject::onLayerSet

enum class SendMode { DontRequireReceiver, RequireReceiver };

class GameObject : public Object {
public:
    // A new, active object in the active scene (or the given one); no hooks run for it until it
    // has components and is active.
    static GameObject* Create(const std::string& name = "GameObject", Scene* scene = nullptr);
    // For the data loader: an object in no scene (a template part) that never becomes active.
    static GameObject* CreateTemplatePart(const std::string& name);
    ~GameObject() override;

    std::string tag = "Untagged";
    Watched<int, GameObject, &NoteLayerSet> layer{this, 0};  // 0..31; layer 2 is skipped by ray and sphere casts
    // Told of each change of an object's layer: the physics service lists the object's colliders.
    static inline void (*onLayerSet)(GameObject&) = nullptr;

    Transform& transform() const { return *transformPtr; }
    Scene* GetScene() const;
    bool CompareTag(const std::string& t) const { return tag == t; }

    // activation
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool on);

    // components
    template <class T>
    T* AddComponent()
    {
        return static_cast<T*>(AddComponent(Registry::Register<T>(TypeNameOf<T>()), [] { return new T(); }));
    }
    Component* AddComponent(const TypeDesc& type);
    template <class T>
    T* GetComponent() const
    {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;  // itself first, then depth-first
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;  // itself, then up the tree
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // a named operation with zero or one argument, to every behaviour of this object
    bool SendMessage(const std::string& op, const Arg& arg = {}, SendMode mode = SendMode::RequireReceiver);
    bool BroadcastMessage(const std::string& op, const Arg& arg = {}, SendMode mode = SendMode::RequireReceiver);

    // finding
    static GameObject* Find(const std::string& name);                  // first active object by name
    static std::vector<GameObject*> FindAll(const std::string& name);  // every active object by name
    static GameObject* FindWithTag(const std::string& tag);

    uint64_t CreationIndex() const { return creationIndex; }
    bool IsTemplate() const { return isTemplate; }  // part of a loaded template: never active
    bool DestroyPending() const { return destroyPending; }

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    explicit GameObject(const std::string& name);
    template <class T>
    static std::string TypeNameOf();
    Component* AddComponent(const TypeDesc& type, const std::function<Component*()>& make);
    void RefreshActive(bool runHooks);
    void JoinRoots(Scene* s);  // becomes one of the roots of s (or of no scene)
    void LeaveRoots();         // leaves its scene's root list: it got a parent or is going
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    std::vector<std::unique_ptr<Component>> components;
    Transform* transformPtr = nullptr;
    Scene* scene = nullptr;  // roots only (listed in its roots); children follow their root
    size_t rootIndex = 0;    // in scene->roots
    size_t objectIndex = 0;  // in the engine's creation-order list
    bool activeSelf = true;
    bool activeInHierarchy = false;
    bool isTemplate = false;
    bool destroyPending = false;
    uint64_t creationIndex = 0;
};

template <class T>
std::string GameObject::TypeNameOf()
{
    std::string n = typeid(T).name();
    // Itanium names look like "9SavePoint": drop the length prefix.
    size_t i = 0;
    while (i < n.size() && n[i] >= '0' && n[i] <= '9') ++i;
    return n.substr(i);
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const
{
    if (!includeInactive && !activeInHierarchy && !isTemplate) return;
    for (auto& c : components)
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    for (int i = 0; i < transformPtr->ChildCount(); ++i) {
        transformPtr->GetChild(i)->gameObject().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const
{
    for (Transform* t = transformPtr; t; t = t->Parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const
{
    return owner->GetComponent<T>();
}

inline Transform& Component::transform() const { return owner->transform(); }
