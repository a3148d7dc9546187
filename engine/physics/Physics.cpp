#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ServiceState.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {
struct State {
    std::unique_ptr<PhysicsWorld> world;
    ComponentList<Collider> colliders;  // enabled, on active objects: in the world or waiting to be; Remove leaves gaps
    std::vector<Ref<Collider>> entering;  // enabled since the last Flush, in that order
    ComponentList<Rigidbody> bodies;      // enabled, on active objects
    std::vector<Ref<GameObject>> rebind;  // objects whose colliders and body changed
    std::vector<Ref<Collider>> dirty;     // to bring up to date at the next flush
    std::vector<Ref<Collider>> moved;     // whose poses the next step places
    std::vector<Transform*> movedTransforms;
    Vec3 appliedGravity{0};
};
constexpr auto& S = ServiceState<State>;

void MarkRebind(GameObject& go) { S().rebind.push_back(&go); }

bool Loading(const Collider& c)
{
    // Flush passes over such colliders and leaves them to TakeIn; an object without a scene counts
    // as loaded.
    const Scene* scene = c.gameObject().GetScene();
    return scene && scene->takingIn;
}

bool SameBody(const BodyDesc& a, const BodyDesc& b)
{
    return a.mass == b.mass && a.isKinematic == b.isKinematic && a.useGravity == b.useGravity &&
           a.freezeRotationX == b.freezeRotationX && a.drag == b.drag && a.angularDrag == b.angularDrag;
}
}  // namespace

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

void Physics::Install()
{
    if (Installed()) return;
    State& s = S();
    s.world = std::make_unique<PhysicsWorld>();
    s.world->SetGravity(gravity);
    s.appliedGravity = gravity;
    Transform::TrackMoves(true);
    GameObject::onLayerSet = NoteLayer;
    s.world->onControllerHit = [](const CharacterHit& hit) { PhysicsEvents::Hit(hit); };
    Engine::AddSystem(
        EnginePhase::FixedStep, [] { Simulate(Time::fixedDeltaTime); }, SystemOrder::Physics);
    Engine::AddIntake([](double ms) { return TakeIn(ms); });
    Engine::AddSystem(EnginePhase::Shutdown, [] {
        State& st = S();
        st.colliders.Clear();
        st.entering.clear();
        st.bodies.Clear();
        st.rebind.clear();
        st.dirty.clear();
        st.moved.clear();
        Transform::TrackMoves(false);
        GameObject::onLayerSet = nullptr;
        st.world.reset();
        gravity = Vec3(0, -9.81f, 0);
        queriesHitTriggers = true;
    });
}

bool Physics::Installed() { return S().world != nullptr; }

PhysicsWorld& Physics::World()
{
    if (!Installed()) {
        // Reached only past the guards below; a world nobody steps keeps the caller from crashing.
        Log::BeforeInstall("Physics", "the physics world used", "using an empty world that never steps");
        static PhysicsWorld detached;
        return detached;
    }
    return *S().world;
}

void Physics::Add(Collider* c)
{
    if (!Installed()) {
        Log::BeforeInstall("Physics", "a collider on \"" + c->gameObject().name + "\" enabled",
                           "it collides with nothing");
        return;
    }
    c->pending = true;
    c->failed = false;
    c->listIndex = int(S().colliders.size());
    S().colliders.Add(c);
    S().entering.push_back(c);
}

void Physics::Remove(Collider* c)
{
    c->pending = false;
    if (!Installed()) return;
    c->Leave();
    // A gap in its place, in constant time: the next flush closes the gaps up.
    if (c->listIndex >= 0) S().colliders.Vacate(size_t(c->listIndex), c);
    c->listIndex = -1;
    MarkRebind(c->gameObject());
}

void Physics::Add(Rigidbody* rb)
{
    if (!Installed()) {
        Log::BeforeInstall("Physics", "a rigid body on \"" + rb->gameObject().name + "\" enabled", "it does not move");
        return;
    }
    S().bodies.Add(rb);
    MarkRebind(rb->gameObject());
}

void Physics::Remove(Rigidbody* rb)
{
    if (!Installed()) return;
    S().bodies.Remove(rb);
    rb->moveRequested = false;
    MarkRebind(rb->gameObject());
}

Collider* Physics::Find(uint64_t userId)
{
    return dynamic_cast<Collider*>(Object::Resolve(uint32_t(userId >> 32), uint32_t(userId)));
}

// Gives the object's first enabled body to its first solid collider (or its first trigger when it
// has no solid one) and makes every other collider of the object a kinematic follower, so triggers
// carried by a moving body still meet static volumes.
void Physics::Bind(GameObject& go)
{
    PhysicsWorld& world = *S().world;
    Rigidbody* rb = nullptr;
    for (const Ref<Rigidbody>& r : S().bodies)
        if (r && &r->gameObject() == &go) {
            rb = r.Get();
            break;
        }
    std::vector<Collider*> cols;
    for (Collider* c : go.GetComponents<Collider>())
        if (c->id && !c->IsCharacter()) cols.push_back(c);
    Collider* primary = nullptr;
    for (Collider* c : cols)
        if (!c->isTrigger) {
            primary = c;
            break;
        }
    if (!primary && !cols.empty()) primary = cols.front();
    if (rb && !rb->isKinematic && !(rb->mass > 0)) {
        if (!rb->refused)
            Log::Error("Physics: Rigidbody on \"" + go.name + "\": mass must be positive, got " +
                       std::to_string(rb->mass) + "; its colliders stay static");
        rb->refused = true;
        rb->applied = rb->Desc();
        rb = nullptr;
    }
    for (Collider* c : cols) {
        const auto want =
            !rb ? Collider::Binding::None : (c == primary ? Collider::Binding::Body : Collider::Binding::Follower);
        if (c->binding == want && c->boundBody.Get() == rb) continue;
        if (world.HasBody(c->id)) world.RemoveBody(c->id);
        c->binding = Collider::Binding::None;
        c->boundBody = nullptr;
        BodyDesc d;
        if (want == Collider::Binding::Body) d = rb->Desc();
        if (want == Collider::Binding::Follower) d.isKinematic = true;
        MarkDirty(*c, true);
        if (want == Collider::Binding::None || !world.AddBody(c->id, d)) continue;
        c->binding = want;
        c->boundBody = rb;
    }
    if (rb) {
        rb->refused = false;
        rb->bodyCollider = primary;
        rb->applied = rb->Desc();
    }
}

void Physics::CloseColliderGaps()
{
    ComponentList<Collider>& colliders = S().colliders;
    if (colliders.Gaps() == 0) return;
    colliders.CloseGaps([](Collider& c, size_t i) { c.listIndex = int(i); });
}

// Colliders woken by a scene load still under way enter when the loader takes them in (TakeIn),
// within its slices: until that load is done its objects are not yet part of the world, and the
// load is not done before every one of them has entered.
void Physics::Flush() { Flush(false); }

void Physics::Flush(bool all)
{
    if (!Installed()) return;
    State& s = S();
    CloseColliderGaps();
    NoteMoves();
    ListWaiting();
    std::erase_if(s.entering, [](const Ref<Collider>& r) { return !r; });
    if (all)
        for (const Ref<Collider>& r : s.entering) MarkDirty(*r, false);
    for (Collider* c : TakeListed(s.dirty, &Collider::dirty)) {
        if (!all && !c->id && c->pending && Loading(*c)) continue;
        if (c->Sync(false)) MarkRebind(c->gameObject());
    }
    if (all) s.entering.clear();
    else std::erase_if(s.entering, [](const Ref<Collider>& r) { return r->id || !r->pending || r->failed; });
    BindChanged();
}

void Physics::MarkDirty(Collider& c, bool moved)
{
    State& s = S();
    if (!c.dirty) {
        c.dirty = true;
        s.dirty.push_back(&c);
    }
    if (moved && !c.moved) {
        c.moved = true;
        s.moved.push_back(&c);
    }
}

// A transform moved carries every collider at or below it: a car's triggers move with the car.
void Physics::NoteMoved(Transform& t)
{
    for (const std::unique_ptr<Component>& comp : t.gameObject().Components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->listIndex >= 0) MarkDirty(*c, true);
    for (int i = 0; i < t.ChildCount(); ++i) NoteMoved(*t.GetChild(i));
}

void Physics::NoteMoves()
{
    State& s = S();
    Transform::TakeMoved(s.movedTransforms);
    for (Transform* t : s.movedTransforms) NoteMoved(*t);
}

// A collider's fields and its object's layer list it themselves when set (NoteColliderField,
// NoteLayer), as moves do through NoteMoves; colliders still waiting to enter are looked at at each
// flush, as the flush decides when they enter.
void Physics::ListWaiting()
{
    for (const Ref<Collider>& r : S().entering)
        if (Collider* c = r.Get(); c && !c->id && !c->failed) MarkDirty(*c, false);
}

void Physics::NoteLayer(GameObject& go)
{
    if (!Installed()) return;
    for (const std::unique_ptr<Component>& comp : go.Components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->listIndex >= 0) MarkDirty(*c, false);
}

// The listed colliders still in the service, in the order of its list (the order they are added to
// the world in stays the order they were enabled in), their flags cleared and the list emptied.
std::vector<Collider*> Physics::TakeListed(std::vector<Ref<Collider>>& list, bool Collider::*flag)
{
    std::vector<Collider*> out;
    out.reserve(list.size());
    for (const Ref<Collider>& r : list)
        if (Collider* c = r.Get()) {
            c->*flag = false;
            if (c->listIndex >= 0) out.push_back(c);
        }
    list.clear();
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->listIndex < b->listIndex; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Only adding new colliders (a shape each, then the broadphase) is spread: what a woken piece of the
// world costs. Those already in the world are brought up to date by the next Flush.
bool Physics::TakeIn(double ms)
{
    if (!Installed()) return true;
    // An infinite budget means everything now, colliders of unfinished loads included.
    if (std::isinf(ms)) {
        Flush(true);
        return true;
    }
    State& s = S();
    const auto start = std::chrono::steady_clock::now();
    size_t done = 0;
    for (; done < s.entering.size(); ++done) {
        // The clock is read before each collider, so a slice can overrun by one collider's cost
        // and a budget of 0 adds nothing. With 100 waiting and time for 30, those 30 are erased,
        // the result is false and the next slice starts at the 31st.
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >= ms) break;
        if (Collider* c = s.entering[done].Get(); c && c->Sync(false)) MarkRebind(c->gameObject());
    }
    s.entering.erase(s.entering.begin(), s.entering.begin() + std::ptrdiff_t(done));
    BindChanged();
    return s.entering.empty();
}

void Physics::BindChanged()
{
    State& s = S();
    // Binding may log, but runs no game code: the lists hold still.
    std::vector<GameObject*> rebind;
    for (const Ref<GameObject>& go : s.rebind)
        if (go) rebind.push_back(go.Get());
    s.rebind.clear();
    // An object whose five colliders entered together is marked five times; sorting puts equal
    // pointers side by side, so unique leaves one and Bind runs once.
    std::sort(rebind.begin(), rebind.end());
    rebind.erase(std::unique(rebind.begin(), rebind.end()), rebind.end());
    for (GameObject* go : rebind) Bind(*go);
    for (const Ref<Rigidbody>& r : s.bodies) {
        Rigidbody* rb = r.Get();
        if (!rb) continue;
        const BodyDesc want = rb->Desc();
        if (SameBody(want, rb->applied)) continue;
        rb->refused = false;
        // Not Body(), which flushes: this is the flush, and the change is not applied yet.
        const ColliderId id = rb->BoundBody();
        // Nothing is bound yet, for example because the mass was refused before: Bind gives the
        // new settings a try.
        if (!id) {
            Bind(rb->gameObject());
            continue;
        }
        const BodyDesc had = rb->applied;
        rb->applied = want;
        // A dynamic body whose mass has stopped being positive takes this path too: Bind refuses
        // it and its colliders turn static.
        if (want.drag != had.drag || want.angularDrag != had.angularDrag || (!want.isKinematic && !(want.mass > 0))) {
            // No setter for damping: the body is made again, keeping its motion.
            const Vec3 v = s.world->Velocity(id), w = s.world->AngularVelocity(id);
            // The velocities have to be read before this. The binding is cleared after it because
            // Bind skips a collider that already looks bound as wanted.
            s.world->RemoveBody(id);
            rb->bodyCollider->binding = Collider::Binding::None;
            rb->bodyCollider->boundBody = nullptr;
            Bind(rb->gameObject());
            if (const ColliderId made = rb->BoundBody()) {
                s.world->SetVelocity(made, v);
                s.world->SetAngularVelocity(made, w);
            }
            continue;
        }
        // Settings with a setter change on the existing body: a dynamic body going from mass 1 to
        // 2 ends in SetMass, whereas drag going from 0 to 0.5 took the rebuild above.
        if (want.isKinematic != had.isKinematic) s.world->SetKinematic(id, want.isKinematic);
        if (want.mass != had.mass && !want.isKinematic) s.world->SetMass(id, want.mass);
        if (want.useGravity != had.useGravity) s.world->SetUseGravity(id, want.useGravity);
        if (want.freezeRotationX != had.freezeRotationX)
            s.world->SetFreezeRotation(id, want.freezeRotationX, want.freezeRotationY, want.freezeRotationZ);
    }
}

// The moved colliders get their poses, and those waiting to enter enter, as they always have here.
// A pose Sync holds back (a kinematic body's requested move) stays listed for the next step.
void Physics::SyncTransforms()
{
    if (!Installed()) return;
    Flush();
    State& s = S();
    // Colliders of a scene still loading enter through its intake alone, as Flush leaves them.
    for (const Ref<Collider>& r : s.entering)
        if (Collider* c = r.Get(); c && !c->id && c->pending && !Loading(*c)) MarkDirty(*c, true);
    std::vector<Collider*> todo = TakeListed(s.moved, &Collider::moved);
    bool entered = false;
    for (Collider* c : todo) {
        if (!c->id && c->pending && Loading(*c)) continue;
        // One that enters here is given its object's body, as one entering at a flush is.
        if (c->Sync(true)) {
            MarkRebind(c->gameObject());
            entered = true;
        }
        if (c->id && c->appliedStamp != c->transform().WorldChangeStamp()) MarkDirty(*c, true);
    }
    if (entered) BindChanged();
}

void Physics::Simulate(float dt)
{
    if (!Installed()) return;
    State& s = S();
    if (gravity != s.appliedGravity) {
        s.world->SetGravity(gravity);
        s.appliedGravity = gravity;
    }
    SyncTransforms();
    s.world->Step(dt);
    for (const Ref<Rigidbody>& r : s.bodies) {
        Rigidbody* rb = r.Get();
        Collider* c = rb ? rb->bodyCollider.Get() : nullptr;
        if (!c || !c->id || c->binding != Collider::Binding::Body || (rb->isKinematic && !rb->moveRequested)) continue;
        rb->moveRequested = false;
        Transform& t = rb->transform();
        t.SetPositionAndRotation(s.world->Position(c->id), s.world->Rotation(c->id));
        c->placedPosition = t.Position();
        c->placedRotation = t.Rotation();
    }
    // Colliders carried by a body follow it now; others moved with it wait for the next step.
    NoteMoves();
    std::vector<Collider*> moved = TakeListed(s.moved, &Collider::moved);
    for (Collider* c : moved) {
        if (c->binding == Collider::Binding::Follower) c->Sync(true);
        if (c->id && c->appliedStamp != c->transform().WorldChangeStamp()) MarkDirty(*c, true);
    }
    PhysicsEvents::Triggers(s.world->TriggerEvents());
}

bool Physics::Hits(QueryTriggerInteraction triggers)
{
    // UseGlobal takes its answer from queriesHitTriggers, and a value that is neither of these two
    // gives false. The queries pass the negation on to the world.
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
}

namespace {
bool Fill(const std::optional<CastHit>& found, RaycastHit& hit, Collider* c)
{
    // A miss leaves hit as the caller passed it in, and a hit whose collider no longer resolves
    // counts as a miss.
    if (!found || !c) return false;
    hit.point = found->point;
    hit.normal = found->normal;
    hit.distance = found->distance;
    hit.collider = c;
    return true;
}
}  // namespace

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers, const Collider* ignore)
{
    if (!Installed()) {
        Log::BeforeInstall("Physics", "Raycast", "nothing is hit");
        return false;
    }
    Flush();
    auto found = World().Raycast(origin, direction, maxDistance, uint32_t(layerMask), !Hits(triggers),
                                 ignore ? ignore->Id() : ColliderId{});
    return Fill(found, hit, found ? Find(found->userId) : nullptr);
}

bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers)
{
    if (!Installed()) {
        Log::BeforeInstall("Physics", "SphereCast", "nothing is hit");
        return false;
    }
    Flush();
    auto found = World().SphereCast(origin, radius, direction, maxDistance, uint32_t(layerMask), !Hits(triggers));
    return Fill(found, hit, found ? Find(found->userId) : nullptr);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers)
{
    std::vector<Collider*> out;
    if (!Installed()) {
        Log::BeforeInstall("Physics", "OverlapSphere", "nothing overlaps");
        return out;
    }
    Flush();
    PhysicsWorld& world = World();
    // Ids that no longer resolve to a collider are left out, so the result holds no null pointers.
    for (ColliderId id : world.OverlapSphere(center, radius, uint32_t(layerMask), !Hits(triggers)))
        if (Collider* c = Find(world.UserId(id))) out.push_back(c);
    return out;
}

void RegisterPhysicsComponents()
{
    MF_REGISTER(BoxCollider);
    MF_REGISTER(SphereCollider);
    MF_REGISTER(CapsuleCollider);
    MF_REGISTER(MeshCollider);
    MF_REGISTER(TerrainCollider);
    MF_REGISTER(Rigidbody);
    MF_REGISTER(CharacterController);
    // The check leaves a terrain loader that is already registered in place, also when this
    // function runs twice.
    if (!Assets::HasLoader<TerrainData>()) TerrainData::RegisterAssetLoader();
}
