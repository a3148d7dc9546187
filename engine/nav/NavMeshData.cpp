#include "engine/nav/NavMeshData.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/nav/Navigation.h"

void NavMeshData::Describe(TypeInfo<NavMeshData>& t) { t.Field("file", &NavMeshData::file); }

void NavMeshData::OnEnable()
{
    if (file.empty()) {
        Log::Error("NavMeshData: " + gameObject().name + ": no file given");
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
    handle = Navigation::Mesh().AddTiles(path);   // 0 after the mesh's own error line
}

void NavMeshData::OnDisable()
{
    if (handle && Navigation::Installed()) Navigation::Mesh().RemoveTiles(handle);
    handle = 0;
}

void NavMeshData::OnDestroy() { OnDisable(); }
