/*
 * Plays the hand's show as a chain: ShowHand resets the pose and starts StartShowHand, whose depth
 * tween ends in A, whose own tween ends in AA, which hides everything. Start must run first, since
 * it records the pose each show begins from.
 */
#include "game/mushrooms/PlayerHand.h"

#include "engine/core/FieldCodecs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"

void PlayerHand::Describe(TypeInfo<PlayerHand>& t)
{
    t.InWorld<PlayerHand>();

    t.Field("z", &PlayerHand::z)
        .Field("v3", &PlayerHand::v3)
        .Field("t", &PlayerHand::t)
        .Field("mushroomList", &PlayerHand::mushroomList)
        .Op("A", &PlayerHand::A)
        .Op("AA", &PlayerHand::AA)
        .Op("StartShowHand", &PlayerHand::StartShowHand);
}

void PlayerHand::Start()
{
    startPos = transform().LocalPosition();
    startEuler = transform().LocalEulerAngles();
    handMesh = gameObject().GetComponentInChildren<MeshRenderer>(true);
    ShowMesh(false);
}

void PlayerHand::ShowMesh(bool on)
{
    if (MeshRenderer* m = handMesh.Get()) m->SetEnabled(on);
}

void PlayerHand::ShowHand(int a)
{
    ShowMesh(true);
    // A show cut short may have left its model on.
    if (GameObject* h = held.Get()) h->SetActive(false);
    transform().SetLocalPosition(startPos);
    transform().SetLocalEulerAngles(startEuler);
    // An id outside the list, such as -1, leaves held empty and the hand comes up bare.
    held = a >= 0 && size_t(a) < mushroomList.size() ? mushroomList[size_t(a)] : Ref<GameObject>();
    StartRoutine("StartShowHand");
}

Routine PlayerHand::StartShowHand()
{
    // The tween can outlast the hand, so its callback checks a Ref instead of using a raw this.
    Ref<PlayerHand> self(this);
    Tweens::MoveLocalAxis(transform(), 2, z, t * 0.5f).SetEase(Ease::InSine).OnComplete([self] {
        if (self) self->A();
    });
    Tweens::RotateLocal(transform(), QuatEuler(v3.x, v3.y, v3.z), t);
    // With t = 1 the model appears at 0.5 s, as the depth move ends, while the turn runs on to 1
    // s.
    co_await WaitSeconds(t * 0.5f);
    if (GameObject* h = held.Get()) h->SetActive(true);
}

void PlayerHand::A()
{
    Ref<PlayerHand> self(this);
    Tweens::MoveLocal(transform(), kAway, t).OnComplete([self] {
        if (self) self->AA();
    });
}

void PlayerHand::AA()
{
    ShowMesh(false);
    if (GameObject* h = held.Get()) h->SetActive(false);
}
