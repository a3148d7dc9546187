#pragma once
// A piece's baked navigation tiles: on the world's mesh while this is enabled on an active object, so
// a streamed piece's ground comes and goes with the piece.

#include "engine/core/Behaviour.h"

#include <string>

class NavMeshData : public Behaviour {
public:
    std::string file;  // a .nav under the asset folders: "nav/piece_3_4.nav"

    static void Describe(TypeInfo<NavMeshData>& t);

    bool Loaded() const;  // its tiles are on the mesh now (taking in those on their way)

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Navigation;
    int handle = 0;  // NavMesh tile handle
};
