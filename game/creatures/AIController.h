#pragma once
// The shared half of a roaming creature (AggressiveAI, TimidAI): on its first frame it finds its
// parts and leaves a home marker where it stands; ten times a second its move loop measures the
// distances to the player and home and steers the navigation agent to its target; every frame the
// behaviour turns those distances into a state. Speed, animation and sound are set only when they
// change.

#include "engine/core/Behaviour.h"
#include "game/creatures/CreatureAnimation.h"
#include "game/creatures/KeepOff.h"

#include <memory>

class Animator;
class AudioClip;
class AudioSource;
class NavAgent;

// The states of a roaming creature's machine; the numbers are what SetState takes from data. The
// aggressive one uses Idle, ReturnHome, Approach and Attack; the timid one Idle, ReturnHome and
// Flee, which shares its number with Approach.
enum class AiState {
    Unset = -1,      // nothing entered yet: the next state is entered whatever it is
    Idle = 0,        // standing (at home, or a timid one watching a player within detectRange)
    ReturnHome = 1,  // idle for 3 s, then walking home
    Approach = 2,    // walking up to the player
    Flee = 2,        // running to a safe-point marker
    Attack = 3,      // at the player, biting
};

// What a roaming creature's audio source plays; the numbers are what SetSound takes from data.
enum class CreatureSound {
    Unset = -1,  // nothing applied yet
    Silent = 0,  // the source is stopped
    Walk = 1,    // walkClip
    Attack = 2,  // attackClip
};

class AIController : public Behaviour {
public:
    float aiSpeed = 2.5f;    // handed to the agent, m/s
    int aiDamage = 25;       // health one attack takes
    float actionRange = 2;   // closer than this: attack or flee
    float detectRange = 20;  // closer than this: the player is noticed
    // The nearest its origin comes to the player's across the ground, so that no part of it (the
    // bite's lunge included) reaches into the player's body, where the camera is; 0: no limit.
    float keepOff = 0;
    std::shared_ptr<AudioClip> walkClip;    // CreatureSound::Walk
    std::shared_ptr<AudioClip> attackClip;  // CreatureSound::Attack

    static void Describe(TypeInfo<AIController>& t);

    void InitAi();     // first-frame set-up
    void MoveAI();     // one tick of the move loop; schedules the next
    void DespawnAI();  // despawned, and handed back to the pool
    void SetSpeed(float f);
    void SetAnimation(CreatureAnimation f);
    void SetSound(CreatureSound f);

    // state entries both behaviours share
    void IdleState();        // standing, speed 0, silent
    void MoveToHomeState();  // ReturnHome, walking home; a delayed call 3 s after entering ReturnHome

    virtual void PostStart() {}
    virtual void CheckDistance() {}
    virtual void Attack() {}  // the attack moment of the attack animation

    bool despawned = false;  // handed back to the pool; ends the move loop

    // what the loop last measured and chose
    AiState State() const { return setState; }
    float DistancePlayer() const { return distancePlayer; }
    float DistanceHome() const { return distanceHome; }
    GameObject* Target() const { return targetTransform.Get(); }
    GameObject* Home() const { return homeTransform.Get(); }

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;  // kept off the player, and facing him while it attacks
    void OnDestroy() override;   // the home marker goes with the creature

    Ref<GameObject> targetTransform;
    Ref<GameObject> aiTransform;
    Ref<Animator> aiAnimator;
    Ref<NavAgent> aiNavMeshAgent;
    float setSpeed = -1;
    CreatureAnimation setAnimation = CreatureAnimation::Unset;
    AiState setState = AiState::Unset;
    CreatureSound setSound = CreatureSound::Unset;
    float distancePlayer = 0;
    float distanceHome = 0;
    Ref<GameObject> homeTransform;
    Ref<GameObject> playerTransform;
    Ref<AudioSource> aSource;
    KeepOff keeper;
};
