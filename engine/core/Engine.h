#pragma once
// The world and its frame loop: every object, the order hooks run in, delayed calls, routines,
// deferred destruction and the engine systems (physics, audio, drawing...) that plug into a frame.
//
// A frame, in order:
//   1. posted main-thread callables, then FrameStart systems (the ad networks' clocks, scene loading)
//   2. pending Start hooks
//   3. zero or more fixed steps, each: FixedUpdate hooks, routines waiting for the fixed step,
//      FixedStep systems (the physics simulation and its trigger events)
//   4. pending Start hooks of objects made during the fixed steps
//   5. Update hooks, then Update systems (agents, animators, tweens, sound)
//   6. due delayed calls and repeating invocations
//   7. routines waiting for a frame, for time or for a predicate
//   8. LateUpdate hooks, then LateUpdate systems
//   9. Render systems (drawing)
//  10. routines waiting for the end of the frame
//  11. deferred destruction, then FrameEnd systems

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <functional>
#include <optional>
#include <vector>

enum class EnginePhase { FrameStart, FixedStep, Update, LateUpdate, Render, FrameEnd, Shutdown };

// Where an engine system runs within its phase, in running order. Every service's systems take
// their place from here, so the order of a frame is decided in this one list.
enum class SystemOrder {
    Unordered,     // the only system of its phase, or one whose order does not matter (Shutdown)
    AdNetworks,    // FrameStart: the ad networks' clocks, so what they deliver runs next frame
    SceneLoading,  // FrameStart: loading slices and activation
    UiInput,       // FrameStart: pointer events to the UI, after the new scene's objects woke
    Controls,      // FrameStart: axes and kit buttons from the input the UI just delivered
    Physics,       // FixedStep: the simulation and its trigger and contact events
    Tweens,        // Update
    Navigation,    // Update: agents move the creatures
    Animation,     // Update: poses follow where the agents put the creatures
    Audio,         // LateUpdate: sound comes from where things ended the frame
    UiDrawList,    // Render: the UI lays out and lists its quads
    UiOverlay,     // Render: the UI's quads handed to the renderer's overlay
    Drawing,       // Render: the frame is drawn, overlay last
};

class Engine {
public:
    static void Init();      // a fresh, empty world with the persistent scene
    static void Shutdown();  // destroys every object and scene, runs Shutdown systems, then world-end calls
    static bool Running();
    static void Frame(double realDt);  // one frame of realDt seconds of real time

    // systems: engine services that run at a phase of every frame, in SystemOrder within it (ties in
    // the order they were added). Systems belong to the world: Shutdown drops them all.
    static int AddSystem(EnginePhase phase, std::function<void()> fn, SystemOrder order = SystemOrder::Unordered);
    static void RemoveSystem(int id);
    static size_t SystemCount();  // systems of this world, every phase
    // Runs fn once when this world ends, after every object is gone and every Shutdown system has run:
    // where statics that belong to the world (singletons, once-per-world flags, hooks) go back to
    // their start-up values. Calls run in the order they were added; a new world starts with none.
    static void OnWorldEnd(std::function<void()> fn);
    // Intakes: services that take newly woken objects in over several frames (colliders into the
    // physics world, navigation tiles, terrain meshes). An intake does what it can within ms of
    // main-thread time (infinity: all of it, now) and says whether anything is still waiting.
    static void AddIntake(std::function<bool(double ms)> fn);
    static bool TakeIn(double ms);  // runs the intakes in turn within ms; true when none waits

    // objects
    static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    static GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                                   Transform* parent = nullptr);
    static GameObject* InstantiateInScene(const GameObject& original, Scene* scene);  // wakes with the scene
    static void Destroy(Object* obj);  // a game object or a component, at the end of the frame
    static void DestroyImmediate(Object* obj);
    static void DontDestroyOnLoad(GameObject& go);
    static const std::vector<GameObject*>& ObjectsInCreationOrder();  // may hold nullptr gaps

    template <class T>
    static T* FindObjectOfType();  // first on an active object, in creation order
    template <class T>
    static std::vector<T*> FindObjectsOfType();

    // scenes
    static Scene* CreateScene(const std::string& name);  // empty, not yet activated
    static void ActivateScene(Scene* scene);             // wakes every root now, running their hooks
    static void BeginActivation(Scene* scene);           // activated from now on; roots wake with ActivateSlice
    // Wakes whole roots until maxObjects objects or maxMs have been spent (woken: how many objects
    // it woke), the first root whatever its size unless !firstAnyway; true once every root is awake,
    // when the Start hooks it held back are released.
    static bool ActivateSlice(Scene* scene, int maxObjects, double maxMs, int* woken = nullptr,
                              bool firstAnyway = true);
    static void UnloadScene(Scene* scene);  // destroys its objects now, waking or not
    static Scene* ActiveScene();
    static void SetActiveScene(Scene* scene);
    static Scene* PersistentScene();
    static std::vector<Scene*> Scenes();  // loaded, in load order, persistent last
    static Scene* FindScene(const std::string& name);
    static Scene* SceneByHandle(int handle);  // nullptr once unloaded

    // routine plumbing used by Routine
    static bool StartChildRoutine(Routine::Handle child, Routine::Handle parent);

    // counters for tests and benchmarks
    static size_t BehavioursInUpdate();
    static size_t PendingRoutines();

private:
    friend class Behaviour;
    friend class GameObject;
    friend class Transform;
    struct Impl;
    static Impl& impl();

    static void Enable(Behaviour& b);
    static void Disable(Behaviour& b);
    static void Created(Behaviour& b);
    static void OnComponentAdded(GameObject& go, Component& c);
    static void OnObjectDeactivated(GameObject& go);
    static void Register(GameObject* go);

    // frame steps
    static void RunStarts();
    static void ReleaseHeldStarts();
    static void Dispatch(int list);
    static void RunInvokes();
    static void RunRoutines(int which);  // 0 frame and time waits, 1 fixed step, 2 end of frame
    struct RoutineEntry;
    static void Resume(RoutineEntry* e);
    static void SweepRoutines();
    static void DestroyNow(GameObject* go);
    static GameObject* InstantiateImpl(const GameObject& original, Transform* parent, const Vec3* position,
                                       const Quat* rotation, Scene* scene = nullptr);
    static void DestroyComponentNow(Component* c);
    static void CompactLists();
    static void CallHook(Behaviour& b, int which);
    static RoutineId AddRoutine(Behaviour& host, Routine::Handle h, RoutineId parent);
};

// Shorthands for game code.
inline GameObject* Instantiate(const GameObject& o, Transform* parent = nullptr)
{
    return Engine::Instantiate(o, parent);
}
inline GameObject* Instantiate(const GameObject& o, const Vec3& p, const Quat& r, Transform* parent = nullptr)
{
    return Engine::Instantiate(o, p, r, parent);
}
inline void Destroy(Object* o) { Engine::Destroy(o); }
inline void DontDestroyOnLoad(GameObject& go) { Engine::DontDestroyOnLoad(go); }
template <class T>
T* FindObjectOfType()
{
    return Engine::FindObjectOfType<T>();
}
template <class T>
std::vector<T*> FindObjectsOfType()
{
    return Engine::FindObjectsOfType<T>();
}

template <class T>
T* Engine::FindObjectOfType()
{
    for (GameObject* go : ObjectsInCreationOrder())
        if (go && go->ActiveInHierarchy())
            if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType()
{
    std::vector<T*> out;
    for (GameObject* go : ObjectsInCreationOrder())
        if (go && go->ActiveInHierarchy())
            for (auto& c : go->Components())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}
