#include "game/flow/GroundCover.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Scene.h"
#include "engine/render/TerrainRenderer.h"

void GroundCover::Describe(TypeInfo<GroundCover>& t)
{
    t.Field("covers", &GroundCover::covers).Field("area", &GroundCover::area);
}

void GroundCover::Start()
{
    const Scene* scene = gameObject().GetScene();
    if (scene && scene->takingIn) StartRoutine(CoverWhenIn());
    else Cover();
}

Routine GroundCover::CoverWhenIn()
{
    Ref<Scene> scene(gameObject().GetScene());
    while (scene && scene->takingIn) co_await NextFrame();
    Cover();
}

void GroundCover::Cover()
{
    GameObject* stand = GameObject::Find(covers);
    if (!stand) return;
    covered = stand;
    TerrainRenderer* ground = stand->GetComponent<TerrainRenderer>();
    // An area needs width and depth: 0, 0, 64, 64 hides that square, while the default zeros
    // switch the whole object off.
    hiding = area.z > area.x && area.w > area.y && ground;
    if (hiding) ground->Hide(area);
    else stand->SetActive(false);
}

void GroundCover::OnDestroy()
{
    if (GameObject* stand = covered.Get()) {
        if (!hiding) stand->SetActive(true);
        else if (TerrainRenderer* ground = stand->GetComponent<TerrainRenderer>()) ground->Show(area);
    }
    covered = nullptr;
}
