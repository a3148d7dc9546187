/*
 * Keeps a Bullet dynamics world behind numeric collider handles and checks callers' values before
 * they reach it. State owns the Bullet world and a map from id to PhysicsCollider, which pairs the
 * caller's description with the Bullet objects built from it. Public methods look a collider up,
 * change its description, and then patch its Bullet object, re-add it or rebuild it, depending on
 * how deep the change goes. Step runs one simulation step and compares trigger overlaps with those
 * of the step before. Characters are moved by sweeps in Move, outside the step, and queries read
 * the world as it stands between steps.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CharacterMotor.h"
#include "engine/physics/SweepCallback.h"
#include "engine/physics/TerrainContact.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace {

// Caps a cast so its end point stays finite. An infinite maxDistance times a zero direction
// component would be NaN; with the cap, such a ray simply ends 100000 units away.
constexpr float kMaxCastDistance = 1e5f;

// Rolling (and spinning) resistance of round bodies, as a fraction of their radius, as of a ball
// on grass or soft earth: without it a sphere, or a capsule on its side, rolls on any slope however
// gentle, or spins in place, and never falls asleep.
constexpr float kRollingResistance = 0.1f;

// What a wheel's ray stands on: anything solid on the vehicle's ground layers but its own body.
struct WheelRaycaster : btVehicleRaycaster {
    // Both fields are set by BuildWheels. The filter holds the address of the body's own object,
    // so it must be set again whenever Rebuild replaces that object.
    btCollisionWorld* world = nullptr;
    QueryFilter filter;

    // Bullet's vehicle calls this once per wheel with a ray as long as the suspension rest length
    // plus the wheel radius, and reads null as a wheel in the air. With a rest of 0.3 and a radius
    // of 0.35 the ray is 0.65 long; a hit at fraction 0.8 lies 0.52 down, which leaves a
    // suspension length of 0.17.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override
    {
        RayCallback cb(filter, from, to);
        // Bullet's default convex ray test: the GJK one loses short rays against long boxes.
        cb.m_flags &= ~btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        world->rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.safeNormalize();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }
};

// A body's wheels: the description, Bullet's vehicle over the body, and the brakes as forces (Bullet
// takes them as an impulse per step, so they are turned into one at each Step).
struct PhysicsVehicle {
    VehicleDesc desc;
    WheelRaycaster caster;
    // Holds plain pointers to the rigid body and to the caster beside it, so it has to be built
    // anew when the body is, and the PhysicsVehicle must stay at one address while it lives.
    std::unique_ptr<btRaycastVehicle> ray;
    // In newtons, one entry per wheel in the order of desc.wheels. Step relies on the sizes
    // matching when it uses the index as Bullet's wheel number.
    std::vector<float> brakeForces;
};

// One collider as the world keeps it: the caller's description and the Bullet objects made from it.
struct PhysicsCollider {
    ColliderId id;
    ColliderDesc desc;     // keeps heightfield samples alive: Bullet reads them in place
    Vec3 offset{0, 0, 0};  // pose to Bullet origin: the centre, plus a heightfield's recentring
    // The order of these members matters: the object points at the shape and the shape at the
    // mesh. Members are destroyed in reverse, so each user goes before what it uses.
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody while it has a body
    // Has a value while object is a btRigidBody, which is what lets Rigid() cast without a check.
    // Code that sets or clears it must call Rebuild straight after, before anything calls Rigid().
    std::optional<BodyDesc> body;
    std::unique_ptr<CharacterMotor> character;
    std::unique_ptr<PhysicsVehicle> vehicle;
    // Whether Bullet holds the object now, while desc.enabled says whether it should. Insert and
    // Withdraw keep the two in step and may therefore be called twice without harm.
    bool inWorld = false;

    // Characters count as moving but are neither Dynamic nor Kinematic, because they have no body.
    // A collider for which this is false is static.
    bool Moves() const { return body.has_value() || character != nullptr; }
    bool Dynamic() const { return body && !body->isKinematic; }
    bool Kinematic() const { return body && body->isKinematic; }
    btRigidBody* Rigid() const { return body ? static_cast<btRigidBody*>(object.get()) : nullptr; }
};

// The pointer is set by Configure. An object that has not gone through it, such as the probe in
// OverlapSphere, gives null.
PhysicsCollider* Owner(const btCollisionObject* o) { return static_cast<PhysicsCollider*>(o->getUserPointer()); }

// The pairs Bullet tracks at all: never static against static; kinematic bodies and characters
// only against dynamic bodies and triggers, since nothing else would come of them.
struct PairFilter : btOverlapFilterCallback {
    // Asked by Bullet when two bounding boxes begin to overlap, not on each step, so a change of
    // kind or trigger state has no effect on existing pairs until the object is added again. A
    // static trigger meets a character or a body, but two static colliders are refused even if one
    // is a trigger, so no event comes from them.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        const PhysicsCollider* a = Owner(static_cast<btCollisionObject*>(p0->m_clientObject));
        const PhysicsCollider* b = Owner(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a->Moves() && !b->Moves()) return false;
        if (a->desc.isTrigger || b->desc.isTrigger) return true;
        return a->Dynamic() || b->Dynamic();
    }
};

// Every collider the probe sphere overlaps.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    explicit OverlapCallback(const QueryFilter& filter) : filter(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    // Called per contact point, so one collider may be added several times; OverlapSphere removes
    // the repeats.
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override
    {
        // Bullet may hand over the two objects in either order, so the probe is recognised by its
        // address.
        const btCollisionObject* other =
            a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
        found.push_back(Owner(other)->id);
        return 0;
    }

    QueryFilter filter;
    const btCollisionObject* probe = nullptr;
    std::vector<ColliderId> found;
};

// Packs an unordered pair into one number with the smaller id in the upper half: ids 7 and 3 give
// 3 in the high 32 bits and 7 in the low, whichever comes first. Equal pairs thus have equal keys,
// which sorting and set_difference depend on.
uint64_t PairKey(ColliderId a, ColliderId b)
{
    uint64_t lo = std::min(a.value, b.value), hi = std::max(a.value, b.value);
    return (lo << 32) | hi;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Turns a zero, tiny or non-finite rotation into the identity instead of dividing by its length. A
// quaternion of four zeros has length 0 and so comes back as no rotation.
Quat Normalised(Quat q)
{
    float l = glm::length(q);
    return (std::isfinite(l) && l > 1e-6f) ? q / l : QuatIdentity();
}

std::string Str(Vec3 v) { return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z); }

// Empty when the shape can be built, else why not.
std::string ShapeProblem(const ColliderShape& s)
{
    switch (s.type) {
    case ShapeType::Box:
        if (!Finite(s.size) || s.size.x <= 0 || s.size.y <= 0 || s.size.z <= 0)
            return "a box needs a positive size, got " + Str(s.size);
        return {};
    case ShapeType::Sphere:
        if (!std::isfinite(s.radius) || s.radius <= 0)
            return "a sphere needs a positive radius, got " + std::to_string(s.radius);
        return {};
    case ShapeType::Capsule:
        // The height may be less than two radii; Create then makes the straight part zero, which
        // leaves a sphere.
        if (!std::isfinite(s.radius) || !std::isfinite(s.height) || s.radius <= 0 || s.height <= 0)
            return "a capsule needs a positive radius and height, got " + std::to_string(s.radius) + " and " +
                   std::to_string(s.height);
        return {};
    case ShapeType::Mesh:
        if (s.indices.empty() || s.indices.size() % 3 != 0)
            return "a mesh needs three indices per triangle, got " + std::to_string(s.indices.size());
        // Create indexes the vertices without a check of its own, so an index past the end has to
        // be refused here.
        for (uint32_t i : s.indices)
            if (i >= s.vertices.size())
                return "mesh index " + std::to_string(i) + " is past its " + std::to_string(s.vertices.size()) +
                       " vertices";
        for (Vec3 v : s.vertices)
            if (!Finite(v)) return "a mesh vertex is not a finite number";
        return {};
    case ShapeType::Heightfield:
        if (s.rows < 2 || s.cols < 2)
            return "a heightfield needs at least 2 x 2 samples, got " + std::to_string(s.rows) + " x " +
                   std::to_string(s.cols);
        // The product is taken in size_t because it can exceed an int: 50000 x 50000 samples is
        // 2.5 billion. The count must match exactly, since Bullet later reads the samples straight
        // from this array.
        if (s.heights.size() != size_t(s.rows) * size_t(s.cols))
            return "a " + std::to_string(s.rows) + " x " + std::to_string(s.cols) + " heightfield needs " +
                   std::to_string(size_t(s.rows) * size_t(s.cols)) + " heights, got " +
                   std::to_string(s.heights.size());
        if (!std::isfinite(s.cellSize) || s.cellSize <= 0)
            return "a heightfield needs a positive cell size, got " + std::to_string(s.cellSize);
        for (float h : s.heights)
            if (!std::isfinite(h)) return "a heightfield height is not a finite number";
        return {};
    }
    // Reached when the enum holds a value outside its named ones.
    return "unknown shape type";
}

// Empty when the wheels can be built, else why not.
std::string VehicleProblem(const VehicleDesc& d)
{
    if (d.wheels.empty() || d.wheels.size() > 16)
        return "a vehicle needs 1 to 16 wheels, got " + std::to_string(d.wheels.size());
    for (const WheelDesc& w : d.wheels)
        if (!Finite(w.connection) || !std::isfinite(w.radius) || w.radius <= 0 || !std::isfinite(w.suspensionRest) ||
            w.suspensionRest < 0)
            return "a wheel needs a finite connection, a positive radius and a suspension length of 0 or more";
    for (float v : {d.suspensionStiffness, d.dampingCompression, d.dampingRelaxation, d.maxSuspensionTravel,
                    d.maxSuspensionForce, d.frictionSlip, d.rollInfluence})
        if (!std::isfinite(v) || v < 0) return "the suspension and grip figures must be finite and not negative";
    // Zero passed the check above, which is right for damping or grip, but a spring without
    // stiffness could not carry the body.
    if (d.suspensionStiffness <= 0) return "the suspension needs a positive stiffness";
    return {};
}

// A layer is a bit position in a 32-bit mask, hence the range. An empty string means the layer is
// usable.
std::string LayerProblem(int layer)
{
    return (layer < 0 || layer > 31) ? "layer " + std::to_string(layer) + " is outside 0..31" : std::string();
}

}  // namespace

// Everything behind the public class. The Bullet parts are declared in the order they need each
// other: the world takes pointers to the dispatcher, broadphase, solver and configuration, so
// these are built before it and outlive it.
struct PhysicsWorld::State {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter pairFilter;

    std::unordered_map<uint32_t, std::unique_ptr<PhysicsCollider>> colliders;
    // Starts at 1 because 0 is the empty handle, and goes up for colliders and characters alike,
    // so a lower id means an earlier creation.
    uint32_t nextId = 1;
    // Must stay sorted, since CollectTriggerEvents feeds it to set_difference. DropOverlaps may
    // erase from it because erasing keeps the order.
    std::vector<uint64_t> overlaps;  // trigger pairs overlapping after the last step, sorted
    std::vector<TriggerEvent> events;
    std::vector<ColliderId> wokenStatics;  // static colliders looked at by the next step, then asleep again
    // Has to match the colliders whose vehicle is set: Step looks each id up with at() and uses
    // its vehicle unchecked. RemoveCollider and DropVehicle take ids out.
    std::vector<ColliderId> vehicles;      // colliders with wheels
    Vec3 gravity{0, -9.81f, 0};
    // The step length Move falls back on when its caller passes no positive dt.
    float lastDt = 0.02f;

    State()
    {
        RegisterTerrainContacts(dispatcher);
        world.setGravity(ToBt(gravity));
        world.getPairCache()->setOverlapFilterCallback(&pairFilter);
        // Bullet then refreshes bounding boxes of active objects alone during a step. Sleeping
        // static colliders cost nothing this way, but whoever moves one must refresh its box, as
        // Place does.
        world.setForceUpdateAllAabbs(false);
    }

    ~State()
    {
        // The map is declared after the world and so is destroyed first. Without this the world's
        // destructor would walk over objects that are already gone.
        for (auto& [id, c] : colliders) Withdraw(*c);
    }

    // The common way in for the public methods: an unknown id is logged under the name of the
    // operation and gives null, so callers just return their neutral value.
    PhysicsCollider* Find(ColliderId id, const char* op) const
    {
        auto it = colliders.find(id.value);
        if (it == colliders.end()) {
            Log::Error(std::string("Physics: ") + op + ": no collider " + std::to_string(id.value));
            return nullptr;
        }
        return it->second.get();
    }

    // Null for an unknown id as well as for a collider without a body, each with its own log line.
    // Kinematic bodies pass, so methods meant for dynamic ones test that themselves.
    btRigidBody* FindBody(ColliderId id, const char* op) const
    {
        PhysicsCollider* c = Find(id, op);
        if (!c) return nullptr;
        if (!c->body) {
            Log::Error(std::string("Physics: ") + op + ": collider " + std::to_string(id.value) + " has no rigid body");
            return nullptr;
        }
        return c->Rigid();
    }

    PhysicsCollider* FindCharacter(ColliderId id, const char* op) const
    {
        PhysicsCollider* c = Find(id, op);
        if (c && !c->character) {
            Log::Error(std::string("Physics: ") + op + ": collider " + std::to_string(id.value) +
                       " is not a character");
            return nullptr;
        }
        return c;
    }

    // Flags, layer and activation from the description. Static colliders sleep so that sleeping
    // bodies resting on them cost nothing; Wake lets the next step look at one again.
    void Configure(PhysicsCollider& c)
    {
        // Must run before Insert, because Bullet sorts an object into its lists by these flags on
        // adding it, and the pair filter follows the user pointer set here.
        btCollisionObject* o = c.object.get();
        o->setCollisionShape(c.shape.get());
        o->setUserPointer(&c);
        o->setUserIndex(c.desc.layer);
        o->setFriction(c.desc.friction);
        o->setRestitution(c.desc.restitution);
        const ColliderShape& shape = c.desc.shape;
        // A dynamic sphere of radius 0.5 gets 0.1 * 0.5 = 0.05. Boxes get 0, as do static and
        // kinematic colliders and characters.
        const bool round = shape.type == ShapeType::Sphere || shape.type == ShapeType::Capsule;
        const float rolling = c.Dynamic() && round ? kRollingResistance * shape.radius : 0.0f;
        o->setRollingFriction(rolling);
        o->setSpinningFriction(rolling);
        // Clears the three kind flags first, so that nothing remains from an earlier kind; a rigid
        // body built with mass 0, for one, comes marked static even if it is to be kinematic.
        // Other flags are kept.
        int flags =
            o->getCollisionFlags() & ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT |
                                       btCollisionObject::CF_KINEMATIC_OBJECT);
        if (c.desc.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (c.character || c.Kinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        else if (!c.body) flags |= btCollisionObject::CF_STATIC_OBJECT;
        o->setCollisionFlags(flags);
        // Kinematic bodies and characters must stay awake, since a sleeping one would be skipped
        // when it is moved. The force variant is needed because the plain setter refuses to leave
        // DISABLE_DEACTIVATION.
        if (c.character || c.Kinematic()) o->forceActivationState(DISABLE_DEACTIVATION);
        else if (c.body) o->forceActivationState(ACTIVE_TAG);
        else o->forceActivationState(ISLAND_SLEEPING);
    }

    // Bullet skips a pair in which both objects sleep, so a static collider that was added or
    // moved would go unnoticed by a body asleep beside it. It is made active for one step and its
    // id noted; Step puts it back to sleep. Kinematic bodies and characters are awake already.
    void Wake(PhysicsCollider& c)
    {
        if (c.Moves()) {
            if (c.Dynamic()) c.object->activate(true);
            return;
        }
        c.object->forceActivationState(ACTIVE_TAG);
        wokenStatics.push_back(c.id);
    }

    // Adds the object unless it is in the world already or disabled. The object must have been
    // configured, and for a vehicle the wheels must hang on the current body, because the action
    // is registered here.
    void Insert(PhysicsCollider& c)
    {
        if (c.inWorld || !c.desc.enabled) return;
        if (c.body) world.addRigidBody(c.Rigid(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        else world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        if (c.vehicle) world.addAction(c.vehicle->ray.get());
        c.inWorld = true;
        Wake(c);
    }

    // Undoes Insert. It must come before the object, its shape or the vehicle is destroyed or
    // replaced, since Bullet keeps plain pointers to them. Removal also discards the object's
    // pairs and contacts.
    void Withdraw(PhysicsCollider& c)
    {
        if (!c.inWorld) return;
        if (c.vehicle) world.removeAction(c.vehicle->ray.get());
        world.removeCollisionObject(c.object.get());
        c.inWorld = false;
    }

    // Re-adds the object so that Bullet filters its pairs again after its kind changed.
    void Reinsert(PhysicsCollider& c)
    {
        Withdraw(c);
        Configure(c);
        Insert(c);
    }

    // Forgets the pairs that contain the id, in either half of the key. No leave event follows for
    // them, and if the collider still overlaps at the next step, the pair is reported as entered
    // again. Needed on removal, because Event would throw on an id no longer in the map.
    void DropOverlaps(ColliderId id)
    {
        std::erase_if(overlaps,
                      [id](uint64_t key) { return uint32_t(key >> 32) == id.value || uint32_t(key) == id.value; });
    }

    // Builds the Bullet object for the collider's current kind (static, rigid or kinematic).
    void Rebuild(PhysicsCollider& c)
    {
        // The pose is carried over from the old object, but nothing else is: the new body starts
        // at rest, without velocity or pending forces.
        btTransform t = c.object ? c.object->getWorldTransform() : btTransform::getIdentity();
        Withdraw(c);
        if (c.body) {
            // Bullet takes mass 0 to mean a body that forces do not move. The caller's mass stays
            // in the description for when the body becomes dynamic.
            float mass = c.body->isKinematic ? 0.0f : c.body->mass;
            btVector3 inertia(0, 0, 0);
            if (mass > 0) c.shape->calculateLocalInertia(mass, inertia);
            // No motion state is given, so Bullet keeps the pose in the body's world transform
            // alone, which is where PosePosition and Rotation read it.
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, c.shape.get(), inertia);
            info.m_startWorldTransform = t;
            // Bullet's damping runs from 0 to 1, so a drag of 5 acts as 1.
            info.m_linearDamping = std::clamp(c.body->drag, 0.0f, 1.0f);
            info.m_angularDamping = std::clamp(c.body->angularDrag, 0.0f, 1.0f);
            auto rigid = std::make_unique<btRigidBody>(info);
            c.object = std::move(rigid);
            ApplyGravityFlag(c);
            ApplyFreeze(c);
            if (c.vehicle && c.Dynamic()) BuildWheels(c);
        } else {
            c.object = std::make_unique<btCollisionObject>();
            c.object->setWorldTransform(t);
        }
        // Wheels need a dynamic body, so turning kinematic or losing the body drops them for good;
        // going back to dynamic does not restore them. Withdraw has already removed the action by
        // now.
        if (c.vehicle && !c.Dynamic()) DropVehicle(c);
        Configure(c);
        Insert(c);
    }

    // Bullet's vehicle over the collider's current rigid body, its wheels hung from the description.
    void BuildWheels(PhysicsCollider& c)
    {
        PhysicsVehicle& v = *c.vehicle;
        const VehicleDesc& d = v.desc;
        v.caster.world = &world;
        // The wheels ignore triggers, and the body's own object is excluded, since the rays start
        // at or inside it.
        v.caster.filter = QueryFilter{d.groundMask, true, true, c.object.get()};
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = d.suspensionStiffness;
        tuning.m_suspensionCompression = d.dampingCompression;
        tuning.m_suspensionDamping = d.dampingRelaxation;
        // Bullet wants this one figure in centimetres: 0.25 metres become 25.
        tuning.m_maxSuspensionTravelCm = d.maxSuspensionTravel * 100;
        tuning.m_frictionSlip = d.frictionSlip;
        tuning.m_maxSuspensionForce = d.maxSuspensionForce;
        v.ray = std::make_unique<btRaycastVehicle>(tuning, c.Rigid(), &v.caster);
        // Axis numbers for right, up and forward: X, Y and Z. ForwardSpeed reads the same Z axis,
        // so the two have to change together.
        v.ray->setCoordinateSystem(0, 1, 2);
        for (const WheelDesc& w : d.wheels) {
            // Bullet measures from the body's origin, which lies at the pose plus offset, so the
            // offset is taken off. With a centre 0.5 above the pose, a connection at height 0.2
            // ends up at -0.3. The two vectors are the suspension's direction, down, and the
            // wheel's axle.
            btWheelInfo& info = v.ray->addWheel(ToBt(w.connection - c.offset), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                w.suspensionRest, w.radius, tuning, w.steered);
            info.m_rollInfluence = d.rollInfluence;
        }
        // New wheels start without brake, engine force or steering, so the caller has to send its
        // input again after a rebuild.
        v.brakeForces.assign(d.wheels.size(), 0.0f);
        v.ray->resetSuspension();
    }

    // The action leaves the world before the vehicle is destroyed, as Bullet would otherwise call
    // into freed memory at the next step.
    void DropVehicle(PhysicsCollider& c)
    {
        if (c.inWorld) world.removeAction(c.vehicle->ray.get());
        c.vehicle.reset();
        std::erase(vehicles, c.id);
    }

    PhysicsVehicle* FindVehicle(ColliderId id, const char* op) const
    {
        PhysicsCollider* c = Find(id, op);
        if (c && !c->vehicle) {
            Log::Error(std::string("Physics: ") + op + ": collider " + std::to_string(id.value) + " has no wheels");
            return nullptr;
        }
        return c ? c->vehicle.get() : nullptr;
    }

    // The flag is needed besides the zero vector: Bullet gives world gravity to a body when it is
    // added and when the world's gravity changes, unless the flag is set. Both are therefore kept
    // in agreement.
    void ApplyGravityFlag(PhysicsCollider& c)
    {
        btRigidBody* rb = c.Rigid();
        if (c.body->useGravity) {
            rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(ToBt(gravity));
        } else {
            rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        }
    }

    // A factor of 0 cancels changes of spin around that axis. Spin the body already has is
    // untouched, which SetFreezeRotation deals with.
    void ApplyFreeze(PhysicsCollider& c)
    {
        const BodyDesc& b = *c.body;
        c.Rigid()->setAngularFactor(
            btVector3(b.freezeRotationX ? 0 : 1, b.freezeRotationY ? 0 : 1, b.freezeRotationZ ? 0 : 1));
    }

    // The reverse of Place: takes the rotated offset off Bullet's origin. With an offset of (0, 1,
    // 0) and no rotation, a pose at height 5 is stored as 6 and read back as 5.
    Vec3 PosePosition(const PhysicsCollider& c) const
    {
        const btTransform& t = c.object->getWorldTransform();
        return ToVec3(t.getOrigin()) - ToQuat(t.getRotation()) * c.offset;
    }

    // Places the Bullet object for a pose. `teleport` also resets where a body moves from, so that
    // a kinematic body does not take the jump as velocity.
    void Place(PhysicsCollider& c, Vec3 position, Quat rotation, bool teleport)
    {
        if (c.character) rotation = QuatIdentity();
        btTransform t(ToBt(rotation), ToBt(position + rotation * c.offset));
        c.object->setWorldTransform(t);
        // Bullet derives a kinematic body's velocity from the distance between this transform and
        // the world transform. Left alone, a move of 0.1 in a step of 0.02 counts as 5 units per
        // second and pushes what it meets; reset, it counts as no motion.
        if (btRigidBody* rb = c.Rigid(); rb && teleport) rb->setInterpolationWorldTransform(t);
        if (c.inWorld) {
            // Refreshed at once, so that a query made before the next step finds the collider at
            // its new place.
            world.updateSingleAabb(c.object.get());
            Wake(c);
        }
    }

    // Builds a static collider outside the world; the caller inserts it. The shape must have
    // passed ShapeProblem. The object lives on the heap, so its address, which Bullet keeps as
    // user pointer, survives growth of the map.
    PhysicsCollider& Create(const ColliderDesc& desc, Vec3 position, Quat rotation)
    {
        auto owned = std::make_unique<PhysicsCollider>();
        PhysicsCollider& c = *owned;
        c.id = ColliderId{nextId++};
        c.desc = desc;
        c.offset = desc.center;
        // Refers to the stored copy and not to the argument, because a heightfield goes on reading
        // its samples from here after this call.
        const ColliderShape& s = c.desc.shape;
        switch (s.type) {
        // Bullet takes half the edge lengths: a box of size 2 is passed as 1.
        case ShapeType::Box: c.shape = std::make_unique<btBoxShape>(ToBt(s.size * 0.5f)); break;
        case ShapeType::Sphere: c.shape = std::make_unique<btSphereShape>(s.radius); break;
        case ShapeType::Capsule:
            // Bullet's height runs between the centres of the two caps. Radius 0.5 and height 2
            // give 1; a height of 0.6 would give -0.4 and is held at 0.
            c.shape = std::make_unique<btCapsuleShape>(s.radius, std::max(s.height - 2 * s.radius, 0.0f));
            break;
        case ShapeType::Mesh: {
            c.mesh = std::make_unique<btTriangleMesh>(true, false);
            for (size_t i = 0; i + 2 < s.indices.size(); i += 3)
                c.mesh->addTriangle(ToBt(s.vertices[s.indices[i]]), ToBt(s.vertices[s.indices[i + 1]]),
                                    ToBt(s.vertices[s.indices[i + 2]]), false);
            c.shape = std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true, true);
            break;
        }
        case ShapeType::Heightfield: {
            // Bullet centres a heightfield on its bounds; the offset puts sample (0, 0) at the pose.
            auto [lo, hi] = std::minmax_element(s.heights.begin(), s.heights.end());
            // Columns come first, as they run along X. The lowest and highest sample are passed
            // because Bullet sizes and centres the field by them.
            auto field = std::make_unique<TerrainShape>(s.cols, s.rows, s.heights.data(), *lo, *hi);
            field->setLocalScaling(btVector3(s.cellSize, 1, s.cellSize));
            field->buildAccelerator();
            // For example, 5 columns, 3 rows, a cell size of 2 and heights from 0 to 4 add (4, 2,
            // 2): half of the 8 by 4 extent and the middle of the height range.
            c.offset += Vec3((s.cols - 1) * s.cellSize * 0.5f, (*lo + *hi) * 0.5f, (s.rows - 1) * s.cellSize * 0.5f);
            c.shape = std::move(field);
            break;
        }
        }
        c.object = std::make_unique<btCollisionObject>();
        Configure(c);
        Place(c, position, Normalised(rotation), true);
        colliders.emplace(c.id.value, std::move(owned));
        return c;
    }

    // Finds the trigger pairs that overlap now and turns the difference from the previous step
    // into events. It must run after the step, while Bullet's contact manifolds describe the new
    // positions.
    void CollectTriggerEvents()
    {
        std::vector<uint64_t> now;
        int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const PhysicsCollider* a = Owner(m->getBody0());
            const PhysicsCollider* b = Owner(m->getBody1());
            if (!a->desc.isTrigger && !b->desc.isTrigger) continue;
            for (int k = 0; k < m->getNumContacts(); ++k) {
                // Bullet also keeps contact points for shapes that are close without touching, at
                // a distance of 0 or more. One point below zero is enough for an overlap.
                if (m->getContactPoint(k).getDistance() < 0) {
                    now.push_back(PairKey(a->id, b->id));
                    break;
                }
            }
        }
        // Sorted for set_difference, and then made unique since a pair may have more than one
        // manifold.
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());

        events.clear();
        std::vector<uint64_t> left, entered;
        // If pairs A and B overlapped before and B and C do now, A has left and C has entered,
        // while B gives no event. Departures are listed before arrivals.
        std::set_difference(overlaps.begin(), overlaps.end(), now.begin(), now.end(), std::back_inserter(left));
        std::set_difference(now.begin(), now.end(), overlaps.begin(), overlaps.end(), std::back_inserter(entered));
        for (uint64_t key : left) events.push_back(Event(key, false));
        for (uint64_t key : entered) events.push_back(Event(key, true));
        overlaps = std::move(now);
    }

    // Splits the key back into two ids. The smaller id comes first unless it is not a trigger;
    // when both are triggers it stays first, and the pair still gives a single event.
    TriggerEvent Event(uint64_t key, bool entered) const
    {
        const PhysicsCollider* a = colliders.at(uint32_t(key >> 32)).get();
        const PhysicsCollider* b = colliders.at(uint32_t(key)).get();
        if (!a->desc.isTrigger) std::swap(a, b);
        return TriggerEvent{entered, a->id, b->id, a->desc.userId, b->desc.userId};
    }

    CastHit MakeHit(const btCollisionObject* o, const btVector3& point, const btVector3& normal, float distance) const
    {
        const PhysicsCollider* c = Owner(o);
        Vec3 n = ToVec3(normal);
        float l = glm::length(n);
        // A zero normal is passed on as it is, since dividing by its length would give NaN.
        return CastHit{ToVec3(point), l > 0 ? n / l : n, distance, c->id, c->desc.userId};
    }
};

PhysicsWorld::PhysicsWorld() : state(std::make_unique<State>()) {}

PhysicsWorld::~PhysicsWorld() = default;

// simulation

void PhysicsWorld::Step(float fixedDt)
{
    if (!std::isfinite(fixedDt) || fixedDt <= 0) {
        Log::Error("Physics: Step needs a positive time step, got " + std::to_string(fixedDt));
        return;
    }
    State& s = *state;
    s.lastDt = fixedDt;
    for (ColliderId id : s.vehicles) {
        PhysicsVehicle& v = *s.colliders.at(id.value)->vehicle;
        // A brake of 3000 newtons at a step of 0.02 becomes an impulse of 60. Converting here
        // keeps the braking the same when the step length changes.
        for (size_t i = 0; i < v.brakeForces.size(); ++i) v.ray->setBrake(v.brakeForces[i] * fixedDt, int(i));
    }
    // With 0 substeps Bullet advances once by exactly fixedDt, without saving up time or
    // interpolating poses.
    s.world.stepSimulation(fixedDt, 0, fixedDt);
    s.CollectTriggerEvents();
    // Ids are looked up again because a collider may have been removed, or given a body, since it
    // was woken; a body must not be put to sleep here.
    for (ColliderId id : s.wokenStatics)
        if (auto it = s.colliders.find(id.value); it != s.colliders.end() && !it->second->Moves())
            it->second->object->forceActivationState(ISLAND_SLEEPING);
    s.wokenStatics.clear();
}

// The reference stays valid, but the next Step replaces its contents, so a caller that steps or
// keeps events for later needs a copy.
const std::vector<TriggerEvent>& PhysicsWorld::TriggerEvents() const { return state->events; }

void PhysicsWorld::SetGravity(Vec3 gravity)
{
    if (!Finite(gravity)) {
        Log::Error("Physics: SetGravity needs finite numbers, got " + Str(gravity));
        return;
    }
    // The copy is what ApplyGravityFlag hands to bodies that are built later or have gravity
    // switched back on.
    state->gravity = gravity;
    state->world.setGravity(ToBt(gravity));
}

Vec3 PhysicsWorld::Gravity() const { return state->gravity; }

// colliders

ColliderId PhysicsWorld::AddCollider(const ColliderDesc& desc, Vec3 position, Quat rotation)
{
    std::string problem = ShapeProblem(desc.shape);
    if (problem.empty()) problem = LayerProblem(desc.layer);
    if (problem.empty() && (!Finite(position) || !Finite(desc.center)))
        problem = "the position and centre must be finite numbers";
    if (!problem.empty()) {
        Log::Error("Physics: cannot add collider for user " + std::to_string(desc.userId) + ": " + problem);
        return {};
    }
    PhysicsCollider& c = state->Create(desc, position, rotation);
    state->Insert(c);
    return c.id;
}

void PhysicsWorld::RemoveCollider(ColliderId id)
{
    PhysicsCollider* c = state->Find(id, "RemoveCollider");
    if (!c) return;
    // The order counts: Bullet lets go of the object, the noted pairs and the vehicle entry
    // disappear, and then the erase destroys everything the collider owned. Pairs it was in end
    // without a leave event.
    state->Withdraw(*c);
    state->DropOverlaps(id);
    if (c->vehicle) std::erase(state->vehicles, id);
    state->colliders.erase(id.value);
}

bool PhysicsWorld::Contains(ColliderId id) const { return state->colliders.contains(id.value); }

void PhysicsWorld::SetPose(ColliderId id, Vec3 position, Quat rotation)
{
    PhysicsCollider* c = state->Find(id, "SetPose");
    if (!c) return;
    if (!Finite(position)) {
        Log::Error("Physics: SetPose needs a finite position, got " + Str(position));
        return;
    }
    Quat r = Normalised(rotation);
    if (position == state->PosePosition(*c) &&
        (c->character || r == ToQuat(c->object->getWorldTransform().getRotation())))
        return;  // the glue may re-set every pose each step; unchanged ones wake nothing
    state->Place(*c, position, r, true);
}

Vec3 PhysicsWorld::Position(ColliderId id) const
{
    PhysicsCollider* c = state->Find(id, "Position");
    return c ? state->PosePosition(*c) : Vec3(0);
}

Quat PhysicsWorld::Rotation(ColliderId id) const
{
    PhysicsCollider* c = state->Find(id, "Rotation");
    return c ? ToQuat(c->object->getWorldTransform().getRotation()) : QuatIdentity();
}

void PhysicsWorld::SetEnabled(ColliderId id, bool enabled)
{
    PhysicsCollider* c = state->Find(id, "SetEnabled");
    if (!c || c->desc.enabled == enabled) return;
    c->desc.enabled = enabled;
    if (enabled) {
        state->Insert(*c);
    } else {
        // The collider keeps its entry, id and pose and can still be moved while disabled;
        // enabling inserts it where it then is. Its overlaps end without a leave event.
        state->Withdraw(*c);
        state->DropOverlaps(id);
    }
}

bool PhysicsWorld::IsEnabled(ColliderId id) const
{
    PhysicsCollider* c = state->Find(id, "IsEnabled");
    return c && c->desc.enabled;
}

void PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger)
{
    PhysicsCollider* c = state->Find(id, "SetTrigger");
    if (!c || c->desc.isTrigger == isTrigger) return;
    if (c->character) {
        Log::Error("Physics: SetTrigger: character " + std::to_string(id.value) + " cannot be a trigger");
        return;
    }
    c->desc.isTrigger = isTrigger;
    // Pairs noted under the old state are forgotten, and re-adding makes the pair filter decide
    // again, as it treats triggers differently.
    state->DropOverlaps(id);
    state->Reinsert(*c);
}

bool PhysicsWorld::IsTrigger(ColliderId id) const
{
    PhysicsCollider* c = state->Find(id, "IsTrigger");
    return c && c->desc.isTrigger;
}

void PhysicsWorld::SetLayer(ColliderId id, int layer)
{
    PhysicsCollider* c = state->Find(id, "SetLayer");
    if (!c) return;
    if (std::string problem = LayerProblem(layer); !problem.empty()) {
        Log::Error("Physics: SetLayer: " + problem);
        return;
    }
    // The layer plays no part in the pair filter, so the object need not be re-added. The
    // description and Bullet's user index both hold it and must agree.
    c->desc.layer = layer;
    c->object->setUserIndex(layer);
}

int PhysicsWorld::Layer(ColliderId id) const
{
    PhysicsCollider* c = state->Find(id, "Layer");
    return c ? c->desc.layer : 0;
}

uint64_t PhysicsWorld::UserId(ColliderId id) const
{
    PhysicsCollider* c = state->Find(id, "UserId");
    return c ? c->desc.userId : 0;
}

size_t PhysicsWorld::ColliderCount() const { return state->colliders.size(); }

// rigid bodies

bool PhysicsWorld::AddBody(ColliderId id, const BodyDesc& desc)
{
    PhysicsCollider* c = state->Find(id, "AddBody");
    if (!c) return false;
    std::string problem;
    // The mass is checked for dynamic bodies alone, since a kinematic one is built with mass 0.
    // Triangle meshes and heightfields are refused as dynamic because Bullet supports these shapes
    // for objects that forces do not move.
    if (c->body) problem = "it has one already";
    else if (c->character) problem = "it is a character";
    else if (!desc.isKinematic && (!std::isfinite(desc.mass) || desc.mass <= 0))
        problem = "a dynamic body needs a positive mass, got " + std::to_string(desc.mass);
    else if (!desc.isKinematic &&
             (c->desc.shape.type == ShapeType::Mesh || c->desc.shape.type == ShapeType::Heightfield))
        problem = "a triangle mesh or heightfield can only be static or kinematic";
    if (!problem.empty()) {
        Log::Error("Physics: cannot add a rigid body to collider " + std::to_string(id.value) + ": " + problem);
        return false;
    }
    c->body = desc;
    state->Rebuild(*c);
    return true;
}

void PhysicsWorld::RemoveBody(ColliderId id)
{
    PhysicsCollider* c = state->Find(id, "RemoveBody");
    if (!c || !c->body) return;
    // The collider stays where the body was, now static, and loses its wheels if it had some.
    c->body.reset();
    state->Rebuild(*c);
}

bool PhysicsWorld::HasBody(ColliderId id) const
{
    PhysicsCollider* c = state->Find(id, "HasBody");
    return c && c->body;
}

bool PhysicsWorld::IsKinematic(ColliderId id) const
{
    PhysicsCollider* c = state->Find(id, "IsKinematic");
    return c && c->Kinematic();
}

void PhysicsWorld::SetKinematic(ColliderId id, bool kinematic)
{
    if (!state->FindBody(id, "SetKinematic")) return;
    PhysicsCollider& c = *state->colliders.at(id.value);
    if (c.body->isKinematic == kinematic) return;
    if (!kinematic && (c.desc.shape.type == ShapeType::Mesh || c.desc.shape.type == ShapeType::Heightfield)) {
        Log::Error("Physics: SetKinematic: a triangle mesh or heightfield can only be static or kinematic");
        return;
    }
    c.body->isKinematic = kinematic;
    // Mass properties, flags and wheels all depend on the kind, so the body is built again at its
    // pose; its velocity is lost.
    state->Rebuild(c);
}

void PhysicsWorld::SetMass(ColliderId id, float mass)
{
    btRigidBody* rb = state->FindBody(id, "SetMass");
    if (!rb) return;
    if (!std::isfinite(mass) || mass <= 0) {
        Log::Error("Physics: SetMass needs a positive mass, got " + std::to_string(mass));
        return;
    }
    PhysicsCollider& c = *state->colliders.at(id.value);
    // For a kinematic body the mass is just stored, and Rebuild applies it once the body turns
    // dynamic.
    c.body->mass = mass;
    if (c.body->isKinematic) return;
    btVector3 inertia(0, 0, 0);
    c.shape->calculateLocalInertia(mass, inertia);
    rb->setMassProps(mass, inertia);
    // Setting the mass changes the inertia in the body's own frame; this brings the world-space
    // tensor into line with it.
    rb->updateInertiaTensor();
    rb->activate(true);
}

void PhysicsWorld::SetUseGravity(ColliderId id, bool useGravity)
{
    if (!state->FindBody(id, "SetUseGravity")) return;
    PhysicsCollider& c = *state->colliders.at(id.value);
    c.body->useGravity = useGravity;
    state->ApplyGravityFlag(c);
    c.object->activate(true);
}

void PhysicsWorld::SetFreezeRotation(ColliderId id, bool x, bool y, bool z)
{
    btRigidBody* rb = state->FindBody(id, "SetFreezeRotation");
    if (!rb) return;
    PhysicsCollider& c = *state->colliders.at(id.value);
    c.body->freezeRotationX = x;
    c.body->freezeRotationY = y;
    c.body->freezeRotationZ = z;
    state->ApplyFreeze(c);
    // The factor limits later changes, so present spin about a frozen axis must be taken out by
    // hand: (1, 2, 3) with X and Z frozen becomes (0, 2, 0).
    btVector3 w = rb->getAngularVelocity() * rb->getAngularFactor();
    rb->setAngularVelocity(w);
}

Vec3 PhysicsWorld::Velocity(ColliderId id) const
{
    PhysicsCollider* c = state->Find(id, "Velocity");
    if (!c) return Vec3(0);
    // A character has no Bullet velocity; its motor keeps one. Inside a controller-hit callback it
    // is still the value from before the move.
    if (c->character) return c->character->velocity;
    if (!c->body) return Vec3(0);
    return ToVec3(c->Rigid()->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(ColliderId id, Vec3 velocity)
{
    btRigidBody* rb = state->FindBody(id, "SetVelocity");
    // Kinematic bodies take their velocity from how they are moved, so a request for one is
    // ignored, as are numbers that are not finite. Both happen without a log line.
    if (!rb || state->colliders.at(id.value)->Kinematic() || !Finite(velocity)) return;
    rb->setLinearVelocity(ToBt(velocity));
    rb->activate(true);
}

Vec3 PhysicsWorld::AngularVelocity(ColliderId id) const
{
    btRigidBody* rb = state->FindBody(id, "AngularVelocity");
    return rb ? ToVec3(rb->getAngularVelocity()) : Vec3(0);
}

void PhysicsWorld::SetAngularVelocity(ColliderId id, Vec3 angularVelocity)
{
    btRigidBody* rb = state->FindBody(id, "SetAngularVelocity");
    if (!rb || state->colliders.at(id.value)->Kinematic() || !Finite(angularVelocity)) return;
    rb->setAngularVelocity(ToBt(angularVelocity) * rb->getAngularFactor());
    rb->activate(true);
}

void PhysicsWorld::AddForce(ColliderId id, Vec3 force)
{
    btRigidBody* rb = state->FindBody(id, "AddForce");
    if (!rb || state->colliders.at(id.value)->Kinematic() || !Finite(force)) return;
    // Forces add up until the next step and act for its length: 10 newtons on 1 kilogram over 0.02
    // seconds add 0.2 to the speed. A lasting push has to be applied again before each step.
    rb->applyCentralForce(ToBt(force));
    rb->activate(true);
}

void PhysicsWorld::AddForceAtPoint(ColliderId id, Vec3 force, Vec3 worldPoint)
{
    btRigidBody* rb = state->FindBody(id, "AddForceAtPoint");
    if (!rb || state->colliders.at(id.value)->Kinematic() || !Finite(force) || !Finite(worldPoint)) return;
    // Bullet expects the point relative to the centre of mass, in world axes. The further it lies
    // off the force's line through that centre, the more spin results.
    rb->applyForce(ToBt(force), ToBt(worldPoint) - rb->getCenterOfMassPosition());
    rb->activate(true);
}

void PhysicsWorld::AddImpulse(ColliderId id, Vec3 impulse)
{
    btRigidBody* rb = state->FindBody(id, "AddImpulse");
    if (!rb || state->colliders.at(id.value)->Kinematic() || !Finite(impulse)) return;
    // Changes the velocity at once, whatever the step length: 10 newton-seconds on 1 kilogram add
    // 10 to the speed.
    rb->applyCentralImpulse(ToBt(impulse));
    rb->activate(true);
}

void PhysicsWorld::AddImpulseAtPoint(ColliderId id, Vec3 impulse, Vec3 worldPoint)
{
    btRigidBody* rb = state->FindBody(id, "AddImpulseAtPoint");
    if (!rb || state->colliders.at(id.value)->Kinematic() || !Finite(impulse) || !Finite(worldPoint)) return;
    rb->applyImpulse(ToBt(impulse), ToBt(worldPoint) - rb->getCenterOfMassPosition());
    rb->activate(true);
}

void PhysicsWorld::MovePosition(ColliderId id, Vec3 position)
{
    if (!state->FindBody(id, "MovePosition") || !Finite(position)) return;
    PhysicsCollider& c = *state->colliders.at(id.value);
    Quat rotation = ToQuat(c.object->getWorldTransform().getRotation());
    // A kinematic body is placed without the teleport, so the next step sees the distance as
    // velocity and bodies in its way are pushed. A dynamic body is simply put there.
    state->Place(c, position, rotation, !c.Kinematic());
}

void PhysicsWorld::MoveRotation(ColliderId id, Quat rotation)
{
    if (!state->FindBody(id, "MoveRotation")) return;
    PhysicsCollider& c = *state->colliders.at(id.value);
    // The pose position is read first and kept, so the body turns about its pose and not about the
    // centre of its shape.
    state->Place(c, state->PosePosition(c), Normalised(rotation), !c.Kinematic());
}

// characters

ColliderId PhysicsWorld::AddCharacter(const CharacterDesc& desc, Vec3 position)
{
    std::string problem = LayerProblem(desc.layer);
    if (!std::isfinite(desc.radius) || !std::isfinite(desc.height) || desc.radius <= 0 || desc.height <= 0)
        problem = "a character needs a positive radius and height, got " + std::to_string(desc.radius) + " and " +
                  std::to_string(desc.height);
    else if (!std::isfinite(desc.slopeLimit) || desc.slopeLimit < 0 || desc.slopeLimit > 90)
        problem = "the slope limit must be within 0..90 degrees, got " + std::to_string(desc.slopeLimit);
    else if (!std::isfinite(desc.stepOffset) || !std::isfinite(desc.skinWidth) ||
             !std::isfinite(desc.minMoveDistance) || desc.stepOffset < 0 || desc.skinWidth < 0 ||
             desc.minMoveDistance < 0)
        problem = "step offset, skin width and minimum move distance must not be negative";
    else if (!Finite(position) || !Finite(desc.center)) problem = "the position and centre must be finite numbers";
    if (!problem.empty()) {
        Log::Error("Physics: cannot add character for user " + std::to_string(desc.userId) + ": " + problem);
        return {};
    }
    ColliderDesc cd;
    // A capsule cannot be shorter than its two caps: radius 0.5 with height 0.6 is raised to 1.
    cd.shape = ColliderShape::Capsule(desc.radius, std::max(desc.height, 2 * desc.radius));
    cd.center = desc.center;
    cd.userId = desc.userId;
    cd.layer = desc.layer;
    cd.enabled = desc.enabled;
    cd.friction = 0;
    PhysicsCollider& c = state->Create(cd, position, QuatIdentity());
    // Create has configured a static collider. The motor makes it a character, so it is configured
    // once more, and inserted after that, for the pair filter to see it as moving.
    c.character = std::make_unique<CharacterMotor>(desc);
    state->Configure(c);
    state->Insert(c);
    return c.id;
}

uint32_t PhysicsWorld::Move(ColliderId id, Vec3 delta, float dt)
{
    PhysicsCollider* c = state->FindCharacter(id, "Move");
    if (!c) return CollisionNone;
    if (!c->desc.enabled) {
        Log::Warning("Physics: Move called on disabled character " + std::to_string(id.value));
        return CollisionNone;
    }
    if (!Finite(delta)) {
        Log::Error("Physics: Move needs a finite delta, got " + Str(delta));
        return CollisionNone;
    }
    CharacterMotor& motor = *c->character;
    // A dt that is zero, negative or NaN fails the comparison and the last step's length is used.
    // The flags are kept in a local, since a callback below may destroy the motor.
    uint32_t flags = motor.Move(state->world, *c->object, delta, dt > 0 ? dt : state->lastDt);
    // The motor moves the object directly, so its bounding box must be refreshed for queries made
    // before the next step.
    state->world.updateSingleAabb(c->object.get());
    if (!onControllerHit || motor.touches.empty()) {
        motor.Commit();
        return flags;
    }

    // Hits go out once the capsule has moved, so a callback may change the world (push a body,
    // even remove a collider) without pulling anything from under the sweeps. They still see the
    // character's grounded flag, velocity and flags from before this move, as a game expects of
    // hits reported while a move is under way.
    std::vector<CharacterHit> hits;
    hits.reserve(motor.touches.size());
    // The touches hold plain object pointers. Everything is copied to ids and values before the
    // first callback, as one callback may remove a collider that a later hit names.
    for (const CharacterMotor::Touch& t : motor.touches) {
        const PhysicsCollider* other = Owner(t.object);
        hits.push_back(CharacterHit{id, other->id, c->desc.userId, other->desc.userId, t.point, t.normal, t.direction,
                                    t.moveLength});
    }
    // Called through a copy, so a callback may replace or clear onControllerHit while the loop is
    // running.
    auto callback = onControllerHit;
    for (const CharacterHit& hit : hits) callback(hit);
    // A callback may have removed this character, and motor would then refer to freed memory; the
    // id is looked up again before it is used.
    if (state->colliders.contains(id.value)) motor.Commit();
    return flags;
}

bool PhysicsWorld::IsGrounded(ColliderId id) const
{
    PhysicsCollider* c = state->FindCharacter(id, "IsGrounded");
    return c && c->character->grounded;
}

uint32_t PhysicsWorld::LastCollisionFlags(ColliderId id) const
{
    PhysicsCollider* c = state->FindCharacter(id, "LastCollisionFlags");
    return c ? c->character->flags : CollisionNone;
}

// vehicles

bool PhysicsWorld::AddVehicle(ColliderId body, const VehicleDesc& desc)
{
    PhysicsCollider* c = state->Find(body, "AddVehicle");
    if (!c) return false;
    std::string problem = VehicleProblem(desc);
    if (c->vehicle) problem = "it has wheels already";
    else if (!c->Dynamic()) problem = "it needs a dynamic rigid body";
    if (!problem.empty()) {
        Log::Error("Physics: cannot add a vehicle to collider " + std::to_string(body.value) + ": " + problem);
        return false;
    }
    c->vehicle = std::make_unique<PhysicsVehicle>();
    c->vehicle->desc = desc;
    state->BuildWheels(*c);
    // A collider that is disabled gets the action later, from Insert. Registering it here as well
    // would have Bullet update the vehicle twice a step.
    if (c->inWorld) state->world.addAction(c->vehicle->ray.get());
    state->vehicles.push_back(body);
    c->object->activate(true);
    return true;
}

void PhysicsWorld::RemoveVehicle(ColliderId body)
{
    PhysicsCollider* c = state->Find(body, "RemoveVehicle");
    if (c && c->vehicle) state->DropVehicle(*c);
}

bool PhysicsWorld::HasVehicle(ColliderId body) const
{
    // Looks the id up directly, so asking about a collider that no longer exists is answered with
    // false and not logged.
    auto it = state->colliders.find(body.value);
    return it != state->colliders.end() && it->second->vehicle;
}

void PhysicsWorld::SetWheelInput(ColliderId body, int wheel, float engineForce, float brakeForce, float steering)
{
    PhysicsVehicle* v = state->FindVehicle(body, "SetWheelInput");
    if (!v) return;
    if (wheel < 0 || wheel >= v->ray->getNumWheels() || !std::isfinite(engineForce) || !std::isfinite(brakeForce) ||
        !std::isfinite(steering)) {
        Log::Error("Physics: SetWheelInput: wheel " + std::to_string(wheel) + " of " +
                   std::to_string(v->ray->getNumWheels()) + " with finite force, brake and steering expected");
        return;
    }
    btWheelInfo& info = v->ray->getWheelInfo(wheel);
    const float brake = std::max(brakeForce, 0.0f);
    // Input is usually sent again and again, and unchanged values return here without waking the
    // body, so a parked vehicle can fall asleep.
    if (info.m_engineForce == engineForce && v->brakeForces[size_t(wheel)] == brake && info.m_steering == steering)
        return;
    info.m_engineForce = engineForce;
    info.m_steering = steering;
    // Kept as a force; Step turns it into the impulse Bullet expects. A negative brake has already
    // become 0.
    v->brakeForces[size_t(wheel)] = brake;
    v->ray->getRigidBody()->activate(true);
}

WheelState PhysicsWorld::Wheel(ColliderId body, int wheel) const
{
    PhysicsVehicle* v = state->FindVehicle(body, "Wheel");
    if (!v || wheel < 0 || wheel >= v->ray->getNumWheels()) return {};
    // Placing the wheel on the body's pose now also clears Bullet's contact flag: keep the step's.
    btWheelInfo& info = v->ray->getWheelInfo(wheel);
    const bool contact = info.m_raycastInfo.m_isInContact;
    v->ray->updateWheelTransform(wheel, false);
    info.m_raycastInfo.m_isInContact = contact;
    WheelState w;
    w.position = ToVec3(info.m_worldTransform.getOrigin());
    w.steering = info.m_steering;
    w.spin = info.m_rotation;
    w.suspension = info.m_raycastInfo.m_suspensionLength;
    w.onGround = info.m_raycastInfo.m_isInContact;
    w.skid = info.m_skidInfo;
    return w;
}

float PhysicsWorld::ForwardSpeed(ColliderId body) const
{
    PhysicsVehicle* v = state->FindVehicle(body, "ForwardSpeed");
    if (!v) return 0;
    const btRigidBody* rb = v->ray->getRigidBody();
    // Column 2 of the basis is the body's Z axis in the world, so the result is negative when
    // rolling backwards, and sideways sliding does not count.
    return float(rb->getLinearVelocity().dot(rb->getWorldTransform().getBasis().getColumn(2)));
}

// queries

std::optional<CastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                             bool ignoreTriggers, ColliderId ignore) const
{
    float length = glm::length(direction);
    // Written as !(maxDistance > 0) so that NaN is refused along with zero and negative distances.
    if (!Finite(origin) || !std::isfinite(length) || length < 1e-6f || !(maxDistance > 0)) return std::nullopt;
    Vec3 dir = direction / length;
    float distance = std::min(maxDistance, kMaxCastDistance);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * distance);
    const btCollisionObject* skipped = nullptr;
    // An unknown id is passed over in silence, so a caller may go on naming a collider that has
    // been removed.
    if (ignore)
        if (auto it = state->colliders.find(ignore.value); it != state->colliders.end())
            skipped = it->second->object.get();
    RayCallback cb(QueryFilter{layerMask, ignoreTriggers, true, skipped}, from, to);
    state->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    // The fraction refers to the capped ray. With a direction of (0, 0, 5) and a maxDistance of
    // 50, a hit at fraction 0.2 lies 10 away, because the direction was normalised first.
    return state->MakeHit(cb.m_collisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                          cb.m_closestHitFraction * distance);
}

std::optional<CastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                uint32_t layerMask, bool ignoreTriggers) const
{
    float length = glm::length(direction);
    if (!Finite(origin) || !std::isfinite(length) || length < 1e-6f || !(maxDistance > 0) || !(radius > 0) ||
        !std::isfinite(radius))
        return std::nullopt;
    Vec3 dir = direction / length;
    float distance = std::min(maxDistance, kMaxCastDistance);
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    SweepCallback cb(QueryFilter{layerMask, ignoreTriggers, true, nullptr}, ToBt(dir));
    cb.SkipStartOverlaps(&sphere, from);
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * distance));
    ConvexSweep(state->world, sphere, from, to, cb);
    if (!cb.hitObject) return std::nullopt;
    // The distance is how far the sphere's centre travels, not how far off the point is: a sphere
    // of radius 1 sent straight at a wall 10 away reports about 9.
    return state->MakeHit(cb.hitObject, cb.hitPoint, cb.hitNormal, cb.m_closestHitFraction * distance);
}

std::vector<ColliderId> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                    bool ignoreTriggers) const
{
    if (!Finite(center) || !(radius > 0) || !std::isfinite(radius)) return {};
    btSphereShape sphere(radius);
    // A temporary object that is not added to the world; contactTest compares it with the
    // colliders there, and it is gone when the function returns.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback cb(QueryFilter{layerMask, ignoreTriggers, false, nullptr});
    cb.probe = &probe;
    state->world.contactTest(&probe, cb);
    // Brings repeats of one collider together for unique to remove, and gives the result a stable
    // order, oldest collider first.
    std::sort(cb.found.begin(), cb.found.end(), [](ColliderId a, ColliderId b) { return a.value < b.value; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    // The move is spelled out because the vector is a member of a local object, which a plain
    // return would copy.
    return std::move(cb.found);
}
