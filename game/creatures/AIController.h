#pragma once
// The shared half of a roaming creature (AggressiveAI, TimidAI): on its first frame it finds its
// parts and leaves a home marker where it stands; ten times a second its move loop measures the
// distances to the player and home and steers the navigation agent to its target; every frame the
// behaviour turns those distances into a state. Speed, animation and sound are set only when they
// change.

#include "engine/core/Behaviour.h"

#include <memory>

class Animator;
class AudioClip;
class AudioSource;
class NavAgent;

class AIController : public Behaviour {
public:
    float aiSpeed = 2.5f;                   // handed to the agent, m/s
    int aiDamage = 25;                      // health one attack takes
    float actionRange = 2;                  // closer than this: attack or flee
    float detectRange = 20;                 // closer than this: the player is noticed
    std::shared_ptr<AudioClip> walkClip;    // sound 1
    std::shared_ptr<AudioClip> attackClip;  // sound 2

    static void Describe(TypeInfo<AIController>& t);

    void InitAi();     // first-frame set-up
    void MoveAI();     // one tick of the move loop; schedules the next
    void DespawnAI();  // despawned, and handed back to the pool
    void SetSpeed(float f);
    void SetAnimation(int f);
    void SetSound(int f);

    // state entries both behaviours share
    void IdleState();        // animation 1, speed 0, silent
    void MoveToHomeState();  // state 1, walking home; a delayed call 3 s after entering state 1

    virtual void PostStart() {}
    virtual void CheckDistance() {}
    virtual void Attack() {}  // the attack moment of the attack animation

    bool despawned = false;  // handed back to the pool; ends the move loop

    // what the loop last measured and chose
    int State() const { return setState; }
    float DistancePlayer() const { return distancePlayer; }
    float DistanceHome() const { return distanceHome; }
    GameObject* Target() const { return targetTransform.Get(); }
    GameObject* Home() const { return homeTransform.Get(); }

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;  // the home marker goes with the creature

    Ref<GameObject> targetTransform;
    Ref<GameObject> aiTransform;
    Ref<Animator> aiAnimator;
    Ref<NavAgent> aiNavMeshAgent;
    float setSpeed = -1;
    int setAnimation = -1;
    int setState = -1;
    int setSound = -1;
    float distancePlayer = 0;
    float distanceHome = 0;
    Ref<GameObject> homeTransform;
    Ref<GameObject> playerTransform;
    Ref<AudioSource> aSource;
};
