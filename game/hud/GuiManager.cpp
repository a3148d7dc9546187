#include "game/hud/GuiManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "game/ads/AdsManager.h"
#include "game/environment/AutoGraphics.h"
#include "game/environment/MusicManager.h"
#include "game/input/InputManager.h"
#include "game/loading/LevelLoader.h"
#include "game/menus/WorldMap.h"
#include "game/player/FpsHealth.h"
#include "game/saved/GameSaver.h"
#include "game/ui/PanelTransitions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

void GuiManager::Describe(TypeInfo<GuiManager>& t)
{
    t.InWorld<GuiManager, HudDisplay>();

    t.Field("panelMain", &GuiManager::panelMain)
        .Field("panelBG", &GuiManager::panelBG)
        .Field("panelPause", &GuiManager::panelPause)
        .Field("panelMap", &GuiManager::panelMap)
        .Field("panelSaving", &GuiManager::panelSaving)
        .Field("panelGO", &GuiManager::panelGO)
        .Field("panelExit", &GuiManager::panelExit)
        .Field("panelGallery", &GuiManager::panelGallery)
        .Field("btnPause", &GuiManager::btnPause)
        .Field("btnLB", &GuiManager::btnLB)
        .Field("btnGallery", &GuiManager::btnGallery)
        .Field("btnExit", &GuiManager::btnExit)
        .Field("btnResume", &GuiManager::btnResume)
        .Field("btnMap", &GuiManager::btnMap)
        .Field("btnMapX", &GuiManager::btnMapX)
        .Field("btnNewGame", &GuiManager::btnNewGame)
        .Field("btnResurrect", &GuiManager::btnResurrect)
        .Field("btnExitW", &GuiManager::btnExitW)
        .Field("btnBackW", &GuiManager::btnBackW)
        .Field("btnCarIn", &GuiManager::btnCarIn)
        .Field("btnCarOut", &GuiManager::btnCarOut)
        .Field("labelMushrooms", &GuiManager::labelMushrooms)
        .Field("spriteMushrooms", &GuiManager::spriteMushrooms)
        .Field("addLabel", &GuiManager::addLabel)
        .Field("carLabel", &GuiManager::carLabel)
        .Field("noAdLabel", &GuiManager::noAdLabel)
        .Field("btnGOMenu", &GuiManager::btnGOMenu)
        .Field("damageUiTexture", &GuiManager::damageUiTexture)
        .Field("notSavedLabel", &GuiManager::notSavedLabel)
        .Field("poisonLabel", &GuiManager::poisonLabel)
        .Field("labelHealth", &GuiManager::labelHealth)
        .Field("healthFill", &GuiManager::healthFill)
        .Field("hitMark", &GuiManager::hitMark)
        .Op("PauseGame", &GuiManager::PauseGame)
        .Op("ShowGO", &GuiManager::ShowGO)
        .Op("ShowSaving", &GuiManager::ShowSaving)
        .Op("ShowNotSaved", &GuiManager::ShowNotSaved)
        .Op("SetDamage", &GuiManager::SetDamage)
        .Op("SetMushrooms", &GuiManager::SetMushrooms)
        .Op("SetAddMushrooms", &GuiManager::SetAddMushrooms)
        .Op("ShowAddLabel", &GuiManager::ShowAddLabel)
        .Op("ShowPoisonLabel", &GuiManager::ShowPoisonLabel)
        .Op("ShowCarLabel", &GuiManager::ShowCarLabel)
        .Op("ShowNoAdLabel", &GuiManager::ShowNoAdLabel)
        .Op("ShowCarIn", &GuiManager::ShowCarIn)
        .Op("ShowCarOut", &GuiManager::ShowCarOut)
        .Op("MushroomAdd", &GuiManager::MushroomAdd)
        .Op("SavingShow", &GuiManager::SavingShow);
}

void GuiManager::Start()
{
    BtnInit();
    Tweens::DelayedCall(
        0.25f, [] { AutoGraphics::StartAutoGraphics(); }, &gameObject());
}

// Deactivating the HUD ends its routines; without this their flags would stay set and the count
// would never pulse, nor a notice show, again.
void GuiManager::OnDisable()
{
    startMushroomAdd = startShowSaving = showAddLabel = showPoisonLabel = showCarLabel = showNoAdLabel = false;
}

void GuiManager::Show(const Ref<GameObject>& panel)
{
    if (GameObject* p = panel.Get()) PanelTransitions::ShowPanel(*p);
}

void GuiManager::Hide(const Ref<GameObject>& panel)
{
    if (GameObject* p = panel.Get()) PanelTransitions::HidePanel(*p);
}

GameObject* GuiManager::OnGameOverPanel(const char* name) const
{
    GameObject* panel = panelGO.Get();
    Transform* child = panel ? panel->transform().Find(name) : nullptr;
    return child ? &child->gameObject() : nullptr;
}

void GuiManager::Controls(float alpha)
{
    if (InputManager* input = WorldContext::Get<InputManager>())
        if (CanvasGroup* group = input->canvasGroup.Get()) group->alpha = alpha;
}

void GuiManager::Leave()
{
    Controls(0);
    LevelLoader::LoadLevel("MainMenuScene");
}

// Mushrooms picked since the last save are lost on leaving: then the exit warning shows in place of
// the panel the player left from, and its Back returns there.
void GuiManager::LeaveOrWarn(WarnedFrom from)
{
    const MushroomCounter* counter = WorldContext::Get<MushroomCounter>();
    if (!counter || counter->CMushrooms() == GameSaver::playerMushrooms) {
        Leave();
        return;
    }
    warnedFrom = from;
    Hide(from == WarnedFrom::GameOver ? panelGO : panelPause);
    Show(panelExit);
}

void GuiManager::BtnInit()
{
    Ref<GuiManager> self(this);
    auto on = [self](const Ref<Button>& button, auto handler) {
        if (Button* b = button.Get())
            b->AddListener([self, handler] {
                if (GuiManager* g = self.Get()) handler(*g);
            });
    };
    on(btnPause, [](GuiManager& g) {
        Show(g.panelBG);
        Show(g.panelPause);
        g.PauseGame(true);
    });
    on(btnResume, [](GuiManager& g) {
        Hide(g.panelBG);
        Hide(g.panelPause);
        g.PauseGame(false);
    });
    on(btnExit, [](GuiManager& g) { g.LeaveOrWarn(WarnedFrom::Pause); });
    on(btnExitW, [](GuiManager& g) { g.Leave(); });
    // From the pause panel Back goes straight to play; from game over it goes back to that panel,
    // the game still over and paused behind the backdrop.
    on(btnBackW, [](GuiManager& g) {
        if (g.warnedFrom == WarnedFrom::GameOver) {
            Hide(g.panelExit);
            Show(g.panelGO);
            return;
        }
        Hide(g.panelBG);
        Hide(g.panelExit);
        g.PauseGame(false);
    });
    on(btnMap, [](GuiManager& g) {
        Show(g.panelMap);
        if (WorldMap* map = WorldContext::Get<WorldMap>()) map->ShowMap();
        g.PauseGame(true);
    });
    on(btnMapX, [](GuiManager& g) {
        Hide(g.panelMap);
        if (WorldMap* map = WorldContext::Get<WorldMap>()) map->HideMap();
        g.PauseGame(false);
    });
    on(btnNewGame, [](GuiManager& g) {
        GameSaver::startNew = 1;
        g.Leave();
    });
    on(btnGallery, [](GuiManager& g) {
        if (InputManager* input = WorldContext::Get<InputManager>())
            if (GameObject* area = input->galleryTP.Get()) area->SetActive(true);
        Hide(g.panelPause);
        Hide(g.panelBG);
        Show(g.panelGallery);
    });
    // The continue is the ad's reward. When no ad was shown (none ready, or its show failed) the
    // panel stays, says so, and the button asks again on the next press (the networks alternate, so
    // the other one may have one by then).
    on(btnResurrect, [self](GuiManager&) {
        AdsManager::ShowRewardedAd(
            [] {
                if (FpsHealth* health = WorldContext::Get<FpsHealth>()) health->RewContinue();
            },
            [self](AdOutcome how) {
                if (GuiManager* g = self.Get(); g && how == AdOutcome::NoAd) g->ShowNoAdLabel();
            });
    });
    // Leaving from game over: a failed ad load is not retried, so without this a run whose networks
    // both failed would have no way on.
    if (!btnGOMenu)
        if (GameObject* b = OnGameOverPanel(kGOMenuButton)) btnGOMenu = b->GetComponent<Button>();
    on(btnGOMenu, [](GuiManager& g) { g.LeaveOrWarn(WarnedFrom::GameOver); });
    if (!noAdLabel) noAdLabel = OnGameOverPanel(kNoAdLabel);
    if (Button* b = btnLB.Get()) b->gameObject().SetActive(false);
}

void GuiManager::PauseGame(bool a)
{
    Time::timeScale = a ? kPausedTimeScale : 1;
    Controls(a ? 0 : 1);
    if (GameObject* main = panelMain.Get()) main->SetActive(!a);
    if (a) HideNotices();
}

// The notices belong to play: a panel opened while one shows (pause, and the gallery from it, right
// after a take; the saving panel as the car hint comes up) must not carry it. Its routine still runs out its time, so
// no second one starts meanwhile.
void GuiManager::HideNotices()
{
    for (const Ref<GameObject>* notice : {&addLabel, &poisonLabel, &carLabel, &hitMark})
        if (GameObject* go = notice->Get()) {
            Tweens::Cancel(go);
            go->SetActive(false);
        }
}

void GuiManager::ShowGO(bool a)
{
    PauseGame(a);
    if (a) {
        Show(panelBG);
        Show(panelGO);
    } else {
        Hide(panelBG);
        Hide(panelGO);
    }
    // Muted, the track plays on silently, so the playlist does not move on behind the panel.
    if (MusicManager* music = WorldContext::Get<MusicManager>())
        if (AudioSource* source = music->a.Get()) source->mute = a;
}

void GuiManager::SetDamage(float a)
{
    if (CanvasGroup* g = damageUiTexture.Get()) g->alpha = a;
}

void GuiManager::SetHealth(float health, float maximum, bool regenerating)
{
    const float fraction = maximum > 0 ? std::clamp(health / maximum, 0.f, 1.f) : 0;
    if (Label* l = labelHealth.Get()) {
        std::string text = std::to_string(int(std::ceil(std::clamp(health, 0.f, std::max(maximum, 0.f)))));
        if (l->text != text) l->SetText(text);
    }
    if (RectTransform* fill = healthFill.Get()) {
        fill->anchorMax.x = fraction;
        if (auto* image = fill->GetComponent<UiImage>())
            image->color = fraction < 1 && !regenerating ? kHealthHurt : kHealthFull;
    }
}

// The mark sits on an ellipse inside the screen's edge at the hit's bearing (ahead at the top, behind
// at the bottom), turned so that its bulge points outward, and fades.
void GuiManager::ShowHit(float bearing)
{
    GameObject* mark = hitMark.Get();
    if (!mark) return;
    if (auto* rt = mark->GetComponent<RectTransform>()) {
        const float b = glm::radians(bearing);
        const Vec2 at(0.5f + 0.5f * kHitRing * std::sin(b), 0.5f - 0.5f * kHitRing * std::cos(b));
        rt->anchorMin = rt->anchorMax = at;
        rt->pivot = Vec2(0.5f);
    }
    mark->transform().SetLocalPosition(Vec3(0));
    mark->transform().SetLocalEulerAngles(Vec3(0, 0, bearing));
    Tweens::Cancel(mark);
    auto* group = mark->GetComponent<CanvasGroup>();
    if (!group) group = mark->AddComponent<CanvasGroup>();
    group->alpha = 1;
    mark->SetActive(true);
    Ref<GameObject> target(mark);
    Tweens::Alpha(*group, 0, kHitFade).SetEase(Ease::InSine).SetIgnoreTimeScale().OnComplete([target] {
        if (target) target->SetActive(false);
    });
}

void GuiManager::ShowSaving() { Saving(true); }
void GuiManager::ShowNotSaved() { Saving(false); }

// The saving panel, its note saying whether the save reached the disk. A failure keeps the panel
// up as long as a notice, time enough to read why.
void GuiManager::Saving(bool saved)
{
    if (!notSavedLabel)
        if (GameObject* panel = panelSaving.Get())
            if (Transform* child = panel->transform().Find(kNotSavedLabel)) notSavedLabel = &child->gameObject();
    if (GameObject* note = notSavedLabel.Get()) note->SetActive(!saved);
    if (!startShowSaving) {
        savingFailed = !saved;
        StartRoutine("SavingShow");
    }
}

Routine GuiManager::SavingShow()
{
    startShowSaving = true;
    PauseGame(true);
    Show(panelBG);
    Show(panelSaving);
    co_await WaitRealSeconds(savingFailed ? kNoticeTime : kSavingTime);
    Hide(panelBG);
    Hide(panelSaving);
    PauseGame(false);
    startShowSaving = false;
}

void GuiManager::SetMushrooms(int a)
{
    if (Label* l = labelMushrooms.Get()) l->SetText(std::to_string(a));
}

int GuiManager::Shown() const
{
    int n = 0;
    if (const Label* l = labelMushrooms.Get()) std::from_chars(l->text.data(), l->text.data() + l->text.size(), n);
    return n;
}

void GuiManager::SetAddMushrooms(int a)
{
    addMushroom = a;
    if (!startMushroomAdd) StartRoutine("MushroomAdd");
    else SetMushrooms(a);
}

void GuiManager::Tint(Color c)
{
    if (Label* l = labelMushrooms.Get()) l->color = c;
    if (GameObject* icon = spriteMushrooms.Get())
        if (auto* image = icon->GetComponent<UiImage>()) image->color = c;
}

Routine GuiManager::MushroomAdd()
{
    startMushroomAdd = true;
    if (addMushroom == 0) Tint({1, 0, 0, 1});
    if (Label* l = labelMushrooms.Get())
        Tweens::ScaleLocal(l->transform(), Vec3(kLabelScale), kCountPulse).SetLoops(1, LoopType::PingPong);
    if (GameObject* icon = spriteMushrooms.Get())
        Tweens::ScaleLocal(icon->transform(), Vec3(kIconScale), kCountPulse).SetLoops(1, LoopType::PingPong);
    co_await WaitSeconds(kCountPulse);
    SetMushrooms(addMushroom);
    Tint({1, 1, 1, 1});
    startMushroomAdd = false;
}

void GuiManager::ShowAddLabel()
{
    if (!showAddLabel) StartRoutine(Notice(addLabel, &GuiManager::showAddLabel));
}

void GuiManager::ShowPoisonLabel()
{
    if (!showPoisonLabel) StartRoutine(Notice(poisonLabel, &GuiManager::showPoisonLabel));
}

void GuiManager::ShowNoAdLabel()
{
    if (!showNoAdLabel) StartRoutine(Notice(noAdLabel, &GuiManager::showNoAdLabel));
}

void GuiManager::ShowCarLabel()
{
    if (!showCarLabel) StartRoutine(Notice(carLabel, &GuiManager::showCarLabel));
}

// A label shown for a moment of real time, its flag set meanwhile so that a second request waits.
Routine GuiManager::Notice(Ref<GameObject> label, bool GuiManager::*showing)
{
    this->*showing = true;
    Show(label);
    co_await WaitRealSeconds(kNoticeTime);
    Hide(label);
    this->*showing = false;
}

void GuiManager::ShowCarIn(bool a)
{
    if (Button* b = btnCarIn.Get()) b->gameObject().SetActive(a);
}

void GuiManager::ShowCarOut(bool a)
{
    if (Button* b = btnCarOut.Get()) b->gameObject().SetActive(a);
}
