#pragma once
// The car's camera: its own object with a pivot under it and the camera object (a Camera and an
// AudioListener) under the pivot. After every frame's updates it places the camera for its mode:
// 0 third person (behind and above the car, turning after its heading, looking a little ahead of
// it, kept above the ground and pulled in front of whatever stands between car and camera), 1 the
// driver's view over the bonnet, 2 high above and behind. ChangeCamera steps through the modes and
// wraps to third person once the switch count passes the last one.
//
// The car moves at the physics step while frames come at their own rate, so the camera follows
// the car where its controller draws it between steps (or, for a car without one, its pose carried
// forward by its velocity to the frame's time), and damps towards it.

#include "engine/core/Behaviour.h"

#include <string>

class ChaseCamera : public Behaviour {
public:
    static constexpr int kModes = 3;  // third person, bonnet, high

    Ref<GameObject> pivot;         // the point the views are taken round
    Ref<GameObject> cameraObject;  // under the pivot: the Camera and the AudioListener
    int cameraSwitchCount = 0;     // the mode; outside 0..kModes-1 reads as third person
    std::string switchKey = "c";   // desktop stand-in for a camera button; "" = none

    // third person
    float distance = 6;         // behind the car, across
    float height = 2.2f;        // above the car's origin
    float lookAhead = 3;        // how far ahead of the car the camera looks
    float lookHeight = 1.1f;    // above the car's origin
    float rotationDamping = 3;  // the share of the heading caught up per second
    float followDamping = 10;   // the share of the car's place caught up per second
    float fieldOfView = 60;
    // driver's view, in the car's frame
    Vec3 bonnetOffset{-0.35f, 1.3f, 0.35f};
    float bonnetFieldOfView = 70;
    // high view
    float highDistance = 11;
    float highHeight = 8;
    float highFieldOfView = 55;
    // keeping the view clear
    float groundClearance = 0.6f;  // the least height of the camera over the ground under it
    float cameraRadius = 0.3f;     // of the sphere swept from the car to the camera

    static inline Ref<ChaseCamera> current;  // set at creation
    static ChaseCamera* Current();           // that one, else the first in the scene, active or not

    static void Describe(TypeInfo<ChaseCamera>& t);

    void ChangeCamera();                 // the next mode; third person after the last
    void SetPlayerCar(GameObject* car);  // the car to follow; the view starts afresh behind it
    GameObject* PlayerCar() const { return playerCar.Get(); }
    int Mode() const;  // 0..kModes-1, from the switch count

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;      // the switch key
    void LateUpdate() override;  // places the camera

private:
    void CarPose(Vec3& position, Quat& rotation) const;  // as seen at this frame's time
    Vec3 KeepClear(Vec3 from, Vec3 wanted) const;        // pulled in and kept above the ground

    Ref<GameObject> playerCar;
    Vec3 focus{0};      // the damped place of the car
    float heading = 0;  // the damped heading of the view
    bool fresh = true;  // the next frame snaps to the car instead of damping
    int shownMode = -1;
    bool keyWasDown = false;
};
