/*
 * Puts the tiles of one baked file on the shared navigation mesh while its component is enabled,
 * and takes them off afterwards. Enabling tests the file name and the Navigation service first,
 * then adds the tiles at once or, while the scene is being taken in, hands them to Navigation for
 * later. A nonzero handle is the mark that they are on the mesh.
 */
#include "engine/nav/NavMeshData.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/Resources.h"
#include "engine/nav/Navigation.h"

#include <limits>

void NavMeshData::Describe(TypeInfo<NavMeshData>& t) { t.Field("file", &NavMeshData::file); }

void NavMeshData::OnEnable()
{
    if (file.empty()) {
        Log::Error("NavMeshData: " + gameObject().name + ": no file given");
        return;
    }
    if (!Resources::IsAssetPath(file)) {
        Log::Error("NavMeshData: " + gameObject().name + ": \"" + file + "\" is not a path inside the asset folders");
        return;
    }
    const std::string path = Resources::Find(file);
    if (path.empty()) {
        Log::Error("NavMeshData: " + gameObject().name + ": no " + file + " in the asset folders");
        return;
    }
    if (!Navigation::Installed()) {
        Log::BeforeInstall("Navigation", "tiles of \"" + gameObject().name + "\" loaded", "agents cannot walk on them");
        return;
    }
    // A piece woken by a load reads its tiles on a worker; the loader waits for them.
    const Scene* scene = gameObject().GetScene();
    if (scene && scene->takingIn) Navigation::AddTilesLater(this, path);
    else handle = Navigation::Mesh().AddTiles(path);  // 0 after the mesh's own error line
}

bool NavMeshData::Loaded() const
{
    // The infinite budget leaves no tile waiting for a later frame, so handle is final when it is
    // read.
    if (Navigation::Installed()) Navigation::TakeInTiles(std::numeric_limits<double>::infinity(), true);
    return handle != 0;
}

void NavMeshData::OnDisable()
{
    if (!Navigation::Installed()) return;
    Navigation::Forget(this);
    if (handle) Navigation::MeshAsIs()->RemoveTiles(handle);
    // OnDestroy runs this method again; at 0 the second run removes nothing.
    handle = 0;
}

void NavMeshData::OnDestroy() { OnDisable(); }
