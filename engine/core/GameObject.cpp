/*
 * Builds game objects, keeps them in their scene's root list, works out which are active, and
 * delivers messages to their behaviours. Active state flows downwards: a root takes it from its
 * scene, a child from its parent, and RefreshActive carries each change through the tree while
 * running hooks. Messages and the name and tag searches then rely on that stored flag, so inactive
 * objects neither receive nor get found.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/CloseGaps.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

GameObject::GameObject(const std::string& n)
{
    name = n;
    // The Transform is attached by hand, not through AddComponent, so the engine gets no
    // component-added call for it.
    auto* t = new Transform();
    t->owner = this;
    static const TypeDesc& transformType = Registry::Register<Transform>("Transform");
    t->type = &transformType;
    components.emplace_back(t);
    transformPtr = t;
}

void NoteLayerSet(GameObject& go)
{
    if (GameObject::onLayerSet) GameObject::onLayerSet(go);
}

GameObject::~GameObject() { LeaveRoots(); }

GameObject* GameObject::Create(const std::string& name, Scene* scene)
{
    auto* go = new GameObject(name);
    Engine::Register(go);
    // Joining the roots must come before RefreshActive, which reads the scene; with none, the
    // object would stay inactive.
    go->JoinRoots(scene ? scene : Engine::ActiveScene());
    go->RefreshActive(true);
    return go;
}

GameObject* GameObject::CreateTemplatePart(const std::string& name)
{
    auto* go = new GameObject(name);
    go->isTemplate = true;
    Engine::Register(go);
    return go;
}

Scene* GameObject::GetScene() const
{
    // Only a root holds the scene pointer, so a child has to climb to its root.
    const Transform* t = transformPtr;
    while (t->Parent()) t = t->Parent();
    return t->gameObject().scene;
}

void GameObject::JoinRoots(Scene* s)
{
    LeaveRoots();
    scene = s;
    if (!s) return;
    rootIndex = s->roots.size();
    s->roots.push_back(this);
}

void GameObject::LeaveRoots()
{
    Scene* s = scene;
    if (!s) return;
    scene = nullptr;
    // The slot is emptied, not erased, so the rootIndex of every other root stays right.
    s->roots[rootIndex] = nullptr;
    s->rootGaps++;
    // With 60 slots the 33rd gap triggers closing; with 100 it takes 51. Roots that move get their
    // new index through the callback.
    if (s->rootGaps > 32 && s->rootGaps > s->roots.size() / 2)
        CloseGaps(s->roots, s->rootGaps, [](GameObject& go, size_t i) { go.rootIndex = i; });
}

void GameObject::SetActive(bool on)
{
    if (activeSelf == on) return;
    activeSelf = on;
    RefreshActive(true);
}

// Recomputes active-in-hierarchy down the tree and runs the hooks that the change calls for.
// Hooks may change the tree under us, so every step re-checks what it stands on.
void GameObject::RefreshActive(bool runHooks)
{
    Transform* p = transformPtr->Parent();
    Scene* s = GetScene();
    bool now = activeSelf && !isTemplate && (p ? p->gameObject().activeInHierarchy : (s && s->activated));
    // Children depend on this flag alone, so an unchanged value ends the descent here.
    if (now == activeInHierarchy) return;
    activeInHierarchy = now;
    Ref<GameObject> self(this);
    if (runHooks) {
        // Hooks may add or remove components, so the loop runs over a copy of weak references.
        std::vector<Ref<Behaviour>> behaviours;
        for (auto& c : components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
        if (now) {
            for (auto& r : behaviours) {
                // An earlier behaviour's hook may have switched the object off again; the rest
                // must then not be enabled.
                if (!r || !activeInHierarchy) continue;
                Engine::Created(*r);
                if (r && activeInHierarchy) Engine::Enable(*r);
            }
        } else {
            Engine::OnObjectDeactivated(*this);
            for (auto& r : behaviours)
                if (r) Engine::Disable(*r);
        }
    }
    if (!self) return;
    std::vector<Ref<GameObject>> kids;
    for (Transform* c : transformPtr->children) kids.emplace_back(&c->gameObject());
    // A child that a hook moved to another parent is skipped, as its state no longer follows from
    // this object.
    for (auto& k : kids)
        if (k && k->transformPtr->Parent() == transformPtr) k->RefreshActive(runHooks);
}

Component* GameObject::AddComponent(const TypeDesc& type)
{
    if (!type.create) {
        Log::Error("AddComponent: " + type.name + " cannot be made from data");
        return nullptr;
    }
    return AddComponent(type, type.create);
}

Component* GameObject::AddComponent(const TypeDesc& type, const std::function<Component*()>& make)
{
    // An object has one Transform, so asking for another returns the existing one and never calls
    // make.
    if (type.type == std::type_index(typeid(Transform))) return transformPtr;
    Component* c = make();
    c->owner = this;
    c->type = &type;
    components.emplace_back(c);
    Engine::OnComponentAdded(*this, *c);
    return c;
}

bool GameObject::SendMessage(const std::string& op, const Arg& arg, SendMode mode)
{
    bool received = false;
    if (activeInHierarchy) {
        std::vector<Ref<Behaviour>> targets;
        for (auto& c : components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
        for (auto& r : targets)
            if (r && r->CallOp(op, arg)) received = true;
    }
    if (!received && mode == SendMode::RequireReceiver)
        Log::Error("SendMessage " + op + " has no receiver on \"" + name + "\"");
    return received;
}

bool GameObject::BroadcastMessage(const std::string& op, const Arg& arg, SendMode mode)
{
    bool received = false;
    std::vector<Ref<GameObject>> all;
    std::vector<Transform*> stack{transformPtr};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        all.emplace_back(&t->gameObject());
        // Children are pushed last to first so the first is popped first: A with children B and C,
        // and D under B, gives A, B, D, C.
        for (int i = t->ChildCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
    }
    // Single objects may lack a receiver without an error; only a whole tree without one is
    // logged.
    for (auto& g : all)
        if (g && g->SendMessage(op, arg, SendMode::DontRequireReceiver)) received = true;
    if (!received && mode == SendMode::RequireReceiver)
        Log::Error("BroadcastMessage " + op + " has no receiver on \"" + name + "\"");
    return received;
}

GameObject* GameObject::Find(const std::string& n)
{
    for (GameObject* go : Engine::ObjectsInCreationOrder())
        if (go && go->activeInHierarchy && go->name == n) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindAll(const std::string& n)
{
    std::vector<GameObject*> out;
    for (GameObject* go : Engine::ObjectsInCreationOrder())
        if (go && go->activeInHierarchy && go->name == n) out.push_back(go);
    return out;
}

GameObject* GameObject::FindWithTag(const std::string& t)
{
    for (GameObject* go : Engine::ObjectsInCreationOrder())
        if (go && go->activeInHierarchy && go->tag == t) return go;
    return nullptr;
}
