#pragma once
// A fighting creature placed in the world: it follows one target over the navigation mesh, attacks
// it within reach, flinches at hits, and when its health runs out falls and lies where it died
// until no camera sees the body. One whose object name holds "Boss" is the main creature: it never
// gives up following, but waits where it stands while its target is farther than 50.

#include "game/creatures/AIBase.h"
#include "game/creatures/CreatureAnimation.h"
#include "game/creatures/KeepOff.h"

class AISounds;
class Animator;
class MeshRenderer;
class NavAgent;
class Rigidbody;

class CombatAI : public AIBase {
public:
    // set by the designer
    int aiHealth = 100;         // it dies at 0 or below
    float aiSpeed = 2.5f;       // follow speed, m/s
    Ref<GameObject> aiTarget;   // what it follows and attacks; the player when left empty
    float attackRange = 2;      // reach from attackObject to the target that allows an attack
    float preAttackRange = 5;   // reach is measured only this close to the target
    float stopDistance = 0.5f;  // reach at which it stops walking
    float keepOff = 0;          // the nearest its origin comes to its target's across the ground (KeepOff.h)

    static void Describe(TypeInfo<CombatAI>& t);

    void SetAI();     // activation; retried every 0.5 s while the target is over 50 away
    void AiMove();    // one tick of the move loop; schedules the next
    void AIFallow();  // the follow step
    void AIAttack();  // starts an attack
    void GetDamage(int damage);
    void SetSpeed(float f);                  // change-only (within 0.1)
    void SetAnimation(CreatureAnimation f);  // change-only; Hit fires the trigger "d"; Dead whenever health is gone
    Routine StartDestroy();                  // the destroy sequence
    void DestroyAI();                        // removes the body once no camera sees it, else checks again in 1 s

    void SetTarget(GameObject* a) override;
    void AAttack() override;
    void ADamage() override;

    // what it last measured and is doing
    float Distance() const { return distance; }
    float DistanceToObstacle() const { return distanceToObstacle; }
    bool CanAttack() const { return canAttack; }
    bool Attacking() const { return attacking; }
    bool Flinching() const { return getDamage; }
    bool Despawned() const { return despawned; }

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;  // kept off its target, and facing it while it attacks

private:
    // found and kept by the creature
    Ref<MeshRenderer> aiRenderer;  // decides when the dead body goes: the first child's first renderer
    Ref<AISounds> aiSounds;
    Ref<Transform> aiTransform;    // the creature itself
    Ref<Animator> anim;            // the first on the creature or below
    Ref<GameObject> attackObject;  // the child "attackObject", at the jaws
    Ref<NavAgent> navMeshAgent;
    Ref<Rigidbody> rb;               // added on activation
    Ref<Transform> targetTransform;  // aiTarget's placement
    KeepOff keeper;

    // state
    bool attacking = false;            // an attack animation is under way
    bool canAttack = false;            // the target is within reach (every frame)
    float distance = 0;                // creature to target (every frame)
    float distanceToObstacle = 0;      // attackObject to target (every frame within preAttackRange)
    bool getDamage = false;            // a hit reaction is under way
    bool setAI = false;                // activated
    CreatureAnimation setAnimation{};  // last applied; none (0) before the first
    float setSpeed = 0;                // last speed handed to the agent
    bool startDestroy = false;         // the destroy sequence has begun
    bool firstStart = true;            // the first-frame set-up has not run yet
    bool despawned = false;            // too far from the target: the move loop stops steering
    float despawnDistance = 100;       // 10000 for the main creature
    bool mainAI = false;               // the object's name holds "Boss"
};
