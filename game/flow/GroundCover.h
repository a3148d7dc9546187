#pragma once
// Stands in front of a stand-in: once this object's scene is all in (its ground mesh handed to the
// renderer), the named object is switched off; when this object goes, it is switched on again. A
// piece's full-detail ground covers the far layer's coarse ground of the same square this way, so
// neither a hole nor two grounds fighting for the same pixels is ever seen. With an `area`, only
// that square of the stand-in's ground (its TerrainRenderer) is left out instead, so one coarse
// ground can stand in for several pieces and be drawn in one call.

#include "engine/core/Behaviour.h"

#include <string>

class GroundCover : public Behaviour {
public:
    // The stand-in's name, found among the active objects. A name, not a reference: the stand-in
    // lives in the far layer of the world scene and the cover in a piece's scene, and a scene's
    // data can refer only to objects of its own. Once found, the stand-in is held by its handle.
    std::string covers;
    Vec4 area{0};  // world x0, z0, x1, z1 of the stand-in's ground left out; empty: the whole object off

    static void Describe(TypeInfo<GroundCover>& t);

    bool Covering() const { return bool(covered); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Routine CoverWhenIn();
    void Cover();

    Ref<GameObject> covered;
    bool hiding = false;  // an area of the covered ground, not the whole object
};
