/*
 * Shows the picked mushroom kinds one at a time, with texts from the string table and a model from
 * the GalleryStage. OnEnable wires the buttons once, finds the first picked kind and either shows
 * it or switches to the empty panel. SetC moves the index c to another picked kind without drawing
 * it, and SetGallery draws it, so the arrows call both in that order. Update then turns the shown
 * model by the control axes until Back switches off the stage camera and returns to the pause
 * panels.
 */
#include "game/mushrooms/GalleryPanel.h"

#include "engine/controls/Controls.h"
#include "engine/core/FieldCodecs.h"
#include "engine/device/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/hud/GuiManager.h"
#include "game/input/InputManager.h"
#include "game/menus/GameLocalization.h"
#include "game/mushrooms/GalleryStage.h"
#include "game/saved/GameSaver.h"
#include "game/ui/PanelTransitions.h"

#include <algorithm>
#include <string>
#include <type_traits>

bool FieldCodec<GallertStruct>::Load(GallertStruct& v, const Json& j, LoadContext* ctx, std::string& err)
{
    // Built on the first call and reused for every later row.
    static const NestedFields<GallertStruct> fields =
        NestedFields<GallertStruct>()
            .Field("mooshroomNameId", &GallertStruct::mooshroomNameId)
            .Field("mushroomDescriptionId", &GallertStruct::mushroomDescriptionId)
            .Field("wikiLinkId", &GallertStruct::wikiLinkId);
    return fields.Load(v, j, ctx, err);
}

void GalleryPanel::Describe(TypeInfo<GalleryPanel>& t)
{
    t.Field("btnBack", &GalleryPanel::btnBack)
        .Field("btnL", &GalleryPanel::btnL)
        .Field("btnR", &GalleryPanel::btnR)
        .Field("btnWiki", &GalleryPanel::btnWiki)
        .Field("labelName", &GalleryPanel::labelName)
        .Field("labelDescription", &GalleryPanel::labelDescription)
        .Field("panelEmpty", &GalleryPanel::panelEmpty)
        .Field("labelFound", &GalleryPanel::labelFound)
        .Field("foundTextId", &GalleryPanel::foundTextId)
        .Field("galleryList", &GalleryPanel::galleryList)
        .Op("BtnInit", &GalleryPanel::BtnInit)
        .Op("SetGallery", &GalleryPanel::SetGallery)
        .Op("SetC", &GalleryPanel::SetC)
        .Op("Back", &GalleryPanel::Back)
        .Op("OpenWiki", &GalleryPanel::OpenWiki);
}

namespace {
template <class T>
void Show(const Ref<T>& r, bool on)
{
    // An unset or destroyed reference is skipped. A component is shown or hidden through the
    // object it sits on.
    if (T* t = r.Get()) {
        if constexpr (std::is_same_v<T, GameObject>) t->SetActive(on);
        else t->gameObject().SetActive(on);
    }
}

GameObject* StageCamera()
{
    GalleryStage* stage = WorldContext::Get<GalleryStage>();
    return stage ? stage->galleryCamera.Get() : nullptr;
}
}  // namespace

void GalleryPanel::OnEnable()
{
    // Comes on every activation; BtnInit itself makes sure the listeners are added only once.
    BtnInit();
    // Each opening starts at the lowest picked id, not at the kind last looked at.
    for (int id = 0; id < kScannedKinds; ++id)
        if (GameSaver::GetCheckMushroom(id)) {
            c = id;
            break;
        }
    // A negative c means there is no picked kind to show; Update relies on this flag to leave the
    // stage alone.
    isEmpty = c < 0;

    Show(btnL, !isEmpty);
    Show(btnR, !isEmpty);
    Show(btnWiki, !isEmpty);
    Show(labelName, !isEmpty);
    Show(labelDescription, !isEmpty);
    Show(panelEmpty, isEmpty);
    if (GalleryStage* stage = WorldContext::Get<GalleryStage>()) Show(stage->anchor, !isEmpty);
    if (GameObject* camera = StageCamera()) camera->SetActive(true);

    if (!isEmpty) SetGallery(c);
    // The text's "{0}" receives the number found and "{1}" the number of kinds, so "{0} of {1}"
    // could read "3 of 12".
    if (Label* l = labelFound.Get())
        l->SetText(GameLocalization::Fill(GameLocalization::GetCL(foundTextId),
                                          {std::to_string(Found()), std::to_string(Kinds())}));
}

// The smaller of the two limits, so that Found counts only kinds that have a gallery row and can
// never exceed this total.
int GalleryPanel::Kinds() const { return std::min(int(galleryList.size()), kScannedKinds); }

int GalleryPanel::Found() const
{
    int n = 0;
    for (int id = 0; id < Kinds(); ++id) n += GameSaver::GetCheckMushroom(id) ? 1 : 0;
    return n;
}

void GalleryPanel::BtnInit()
{
    // A second set of listeners would make one press of an arrow step twice.
    if (btnInit) return;
    // The listeners share this Ref and test it, as a button may outlive the panel.
    Ref<GalleryPanel> self(this);
    if (Button* b = btnR.Get())
        b->AddListener([self] {
            if (!self) return;
            self->SetC(1);
            self->SetGallery(self->c);
        });
    if (Button* b = btnL.Get())
        b->AddListener([self] {
            if (!self) return;
            self->SetC(-1);
            self->SetGallery(self->c);
        });
    if (Button* b = btnWiki.Get())
        b->AddListener([self] {
            if (self) self->OpenWiki();
        });
    if (Button* b = btnBack.Get())
        b->AddListener([self] {
            if (self) self->Back();
        });
    btnInit = true;
}

void GalleryPanel::SetGallery(int a)
{
    // The same index picks the texts here and the model below, so galleryList and the stage's
    // mList must be in the same order. Out of range, the previous texts and address stay but no
    // model is shown.
    if (a >= 0 && size_t(a) < galleryList.size()) {
        const GallertStruct& g = galleryList[size_t(a)];
        if (Label* l = labelName.Get()) l->SetText(GameLocalization::GetCL(g.mooshroomNameId));
        if (Label* l = labelDescription.Get()) l->SetText(GameLocalization::GetCL(g.mushroomDescriptionId));
        cWikiLink = GameLocalization::GetCL(g.wikiLinkId);
    }

    GalleryStage* stage = WorldContext::Get<GalleryStage>();
    // All models are hidden first, since the one shown before is not necessarily known here.
    if (stage)
        for (const Ref<GameObject>& m : stage->mList) Show(m, false);

    // Every kind starts unturned. Update goes on multiplying from these two values, so they are
    // reset together with the transforms they drive.
    mRy = QuatIdentity();
    mRx = QuatIdentity();
    shown = stage && a >= 0 && size_t(a) < stage->mList.size() ? stage->mList[size_t(a)] : Ref<GameObject>();
    if (GameObject* m = shown.Get()) {
        m->transform().SetLocalRotation(mRy);
        m->SetActive(true);
    }
    if (GameObject* anchor = stage ? stage->anchor.Get() : nullptr) anchor->transform().SetLocalRotation(mRx);
}

// The search is bounded by one lap of the list, so a step with nothing picked in range (which the
// hidden buttons never ask for) leaves c where it was instead of spinning.
void GalleryPanel::SetC(int a)
{
    const int n = int(galleryList.size());
    if (n == 0 || a == 0) return;
    int next = c + a;
    // One try more than the list is long, because the first candidate may lie just past an end.
    // With 5 kinds, 1 and 4 picked, a step of 1 from 4 tries 5, 0 and then 1, which it takes. If
    // only 4 is picked, the sixth try comes back to 4.
    for (int tries = 0; tries <= n; ++tries) {
        if (next >= 0 && next < n && GameSaver::GetCheckMushroom(next)) {
            c = next;
            return;
        }
        next += a;
        if (next > n - 1) next = 0;
        if (next < 0) next = n - 1;
    }
}

// Per frame, not per second: the pad turns the model at the same pace while the game is paused.
void GalleryPanel::Update()
{
    if (isEmpty) return;
    yRot = kTurnRate * Controls::GetAxis("H");
    xRot = kTurnRate * Controls::GetAxis("V");
    // The turn about the vertical goes to the model and the tilt to the stage's anchor, each
    // accumulated in its own quaternion, so neither gets mixed into the other. A centred axis
    // gives a zero angle and leaves the pose as it is.
    mRy = mRy * glm::angleAxis(glm::radians(-yRot), Vec3(0, 1, 0));
    mRx = mRx * glm::angleAxis(glm::radians(xRot), Vec3(1, 0, 0));
    if (GameObject* m = shown.Get()) m->transform().SetLocalRotation(mRy);
    if (GalleryStage* stage = WorldContext::Get<GalleryStage>())
        if (GameObject* anchor = stage->anchor.Get()) anchor->transform().SetLocalRotation(mRx);
}

void GalleryPanel::Back()
{
    GuiManager* gui = WorldContext::Get<GuiManager>();
    if (gui) {
        if (GameObject* p = gui->panelPause.Get()) PanelTransitions::ShowPanel(*p);
        if (InputManager* input = WorldContext::Get<InputManager>()) Show(input->galleryTP, false);
    }
    // Undoes what OnEnable switched on, and stands outside the gui tests so that the stage camera
    // goes off even without a GuiManager.
    if (GameObject* camera = StageCamera()) camera->SetActive(false);
    if (gui) {
        if (GameObject* p = gui->panelGallery.Get()) PanelTransitions::HidePanel(*p);
        if (GameObject* p = gui->panelBG.Get()) PanelTransitions::ShowPanel(*p);
    }
}

// Opens the address kept by the last SetGallery with an index in range, in the language current at
// that time.
void GalleryPanel::OpenWiki() { Device::OpenURL(cWikiLink); }
