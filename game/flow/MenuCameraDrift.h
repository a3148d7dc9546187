#pragma once
// The main menu's camera drift: a slow loop at an even speed along a closed curve through `path`,
// a few metres over the backdrop's ground, looking along the way ahead. Where it stands depends on
// the time within the loop alone, so the loop joins up without a seam.

#include "engine/core/Behaviour.h"

#include <memory>
#include <vector>

class TerrainData;

class MenuCameraDrift : public Behaviour {
public:
    std::vector<Vec3> path;  // the loop's points; y is the ground there until the ground is followed
    float height = 4;        // metres above the ground near the way
    float period = 120;      // seconds for one loop
    float lookAhead = 5;     // seconds along the loop to the point looked at
    float lookDrop = 1.5f;   // metres below that point the camera looks, to see the ground ahead

    static void Describe(TypeInfo<MenuCameraDrift>& t);

    void FollowGround(const TerrainData& ground);  // from now on the heights are the ground's
    Vec3 PositionAt(double t) const;               // where the camera stands t seconds into the drift
    Quat RotationAt(double t) const;               // which way it looks then

protected:
    void Start() override;  // traces the path and stands at its start
    void Update() override;

private:
    void Trace();                       // the curve as points an even distance apart
    Vec3 Along(double distance) const;  // on the traced curve, wrapping round

    std::vector<Vec3> traced;  // x and z on the curve; y its ground
    float step = 1;            // metres between traced points
    double t = 0;
};
