#pragma once
// The physics service of the game world: one PhysicsWorld that the collider, rigid-body and
// character-controller components fill, stepped once per fixed step. Install() after Engine::Init().
//
// Each fixed step, after the FixedUpdate hooks: objects whose transforms were moved by hand are
// pushed to the world, the world steps, dynamic bodies are copied back to their transforms, then
// trigger events go out. Queries and Move see colliders added or changed since the last step, but
// objects moved by their transforms only after the next step or Physics::SyncTransforms().
// Colliders of a scene still being loaded enter only as its loader takes them in, a few each frame,
// all of them before the load is done.

#include "engine/core/Math.h"

#include <cstdint>
#include <limits>
#include <vector>

class Collider;
class GameObject;
class PhysicsWorld;
class Rigidbody;
class Transform;
template <class T>
class Ref;

// Whether a query sees trigger colliders; UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// What a ray or sphere cast met first.
struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};      // of the surface hit, facing the cast
    float distance = 0;  // along the cast's direction
    Collider* collider = nullptr;

    Transform* transform() const;  // the hit collider's object's
    GameObject* gameObject() const;
    Rigidbody* rigidbody() const;  // the body moving the hit collider, if any
};

class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr int IgnoreRaycastLayer = 2;  // never seen by casts
    static constexpr int AllLayers = -1;

    static inline Vec3 gravity{0, -9.81f, 0};      // applies from the next step
    static inline bool queriesHitTriggers = true;  // what QueryTriggerInteraction::UseGlobal means

    static void Install();           // the world and its fixed-step system; again: nothing
    static bool Installed();         // since Install, until Engine::Shutdown
    static PhysicsWorld& World();    // the installed world (an error before Install)
    static void SyncTransforms();    // pushes hand-moved objects now
    static void Simulate(float dt);  // what the fixed-step system runs

    // queries; layerMask bit n selects layer n (-1 all); casts never see layer 2
    // ignore: a collider the ray passes through, such as the caster's own
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                        const Collider* ignore = nullptr);
    static bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = Infinity,
                           int layerMask = AllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterController;
    friend class PhysicsEvents;
    friend void NoteColliderField(Collider& c);
    static void Add(Collider* c);
    static void Remove(Collider* c);
    static void Add(Rigidbody* rb);
    static void Remove(Rigidbody* rb);
    static void CloseColliderGaps();                 // the gaps removed colliders left in the list
    static void MarkDirty(Collider& c, bool moved);  // for the next flush, and with moved the next step's poses
    static void NoteMoves();                         // colliders under the transforms moved since the last look
    static void NoteMoved(Transform& t);
    static void ListWaiting();              // colliders waiting to enter, for the flush to decide on
    static void NoteLayer(GameObject& go);  // its colliders, for the next flush
    static std::vector<Collider*> TakeListed(std::vector<Ref<Collider>>& list, bool Collider::*flag);
    static void Flush();               // new and changed colliders and bodies into the world
    static void Flush(bool all);       // all: those of scenes still loading too
    static bool TakeIn(double ms);     // adds new colliders for at most ms; true when none waits
    static void BindChanged();         // bodies and colliders of changed objects bound anew
    static void Bind(GameObject& go);  // the object's rigid body onto its colliders
    static Collider* Find(uint64_t userId);
    static bool Hits(QueryTriggerInteraction triggers);
};

void RegisterPhysicsComponents();  // every collider, Rigidbody and CharacterController
