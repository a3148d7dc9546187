#pragma once
// Collide-and-slide of one upright character capsule over Bullet sweeps: step lift, slopes, skin.
// Internal to engine/physics; PhysicsWorld owns one per character.

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsTypes.h"

#include <algorithm>
#include <optional>
#include <vector>

class CharacterMotor {
public:
    // Something the capsule touched during a move.
    struct Touch {
        const btCollisionObject* object = nullptr;
        Vec3 point{0, 0, 0};
        Vec3 normal{0, 0, 0};
        Vec3 direction{0, 0, 0};
        float moveLength = 0;
    };

    explicit CharacterMotor(const CharacterDesc& desc);

    // Moves `self` (the character's capsule object) by delta; dt turns the displacement into velocity.
    // The move's flags and velocity wait for Commit, so that its touches can be handed out as if
    // the move were still going on.
    uint32_t Move(btCollisionWorld& world, btCollisionObject& self, Vec3 delta, float dt);
    void Commit();  // grounded, velocity and flags from the last Move

    CharacterDesc desc;
    bool grounded = false;
    Vec3 velocity{0, 0, 0};
    uint32_t flags = CollisionNone;
    std::vector<Touch> touches;  // of the last move, one per object, in touch order

private:
    struct Outcome {
        Vec3 velocity{0, 0, 0};
        uint32_t flags = CollisionNone;
    };

    struct Hit {
        const btCollisionObject* object = nullptr;
        float distance = 0;
        Vec3 point{0, 0, 0};
        Vec3 normal{0, 0, 0};
    };

    uint32_t Pass(Vec3& pos, Vec3 delta, float lift, bool& climbedSteep);
    void Slide(Vec3& pos, Vec3 move, uint32_t& result, int iterations);
    void Descend(Vec3& pos, Vec3 start, float distance, float lift, uint32_t& result, bool& climbedSteep);
    Vec3 Recover(Vec3 pos);

    bool Sweep(Vec3 from, Vec3 dir, float distance, Hit& hit) const;
    std::optional<Vec3> FaceNormal(Vec3 origin, Vec3 dir, float length) const;  // of the face a ray meets
    float Travel(const Hit& hit, Vec3 dir, float wanted) const;
    void Touched(const Hit& hit, Vec3 dir);

    float HalfHeight() const { return std::max(desc.height * 0.5f, desc.radius); }

    Outcome pending;
    btCollisionWorld* world = nullptr;  // set for the length of one Move
    btCollisionObject* self = nullptr;
    float moved = 0;  // distance covered so far in this move
    float cosSlope = 0;
};
