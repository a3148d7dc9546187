/*
 * Start covers at once or through a waiting routine; covered remembers the object switched off, so
 * OnDestroy restores just that one.
 */
#include "game/flow/GroundCover.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Scene.h"

void GroundCover::Describe(TypeInfo<GroundCover>& t) { t.Field("covers", &GroundCover::covers); }

void GroundCover::Start()
{
    const Scene* scene = gameObject().GetScene();
    if (scene && scene->takingIn) StartRoutine(CoverWhenIn());
    else Cover();
}

Routine GroundCover::CoverWhenIn()
{
    // Held as a Ref, so the wait also ends if the scene goes away.
    Ref<Scene> scene(gameObject().GetScene());
    while (scene && scene->takingIn) co_await NextFrame();
    Cover();
}

void GroundCover::Cover()
{
    if (GameObject* stand = GameObject::Find(covers)) {
        stand->SetActive(false);
        covered = stand;
    }
}

void GroundCover::OnDestroy()
{
    if (GameObject* stand = covered.Get()) stand->SetActive(true);
    covered = nullptr;
}
