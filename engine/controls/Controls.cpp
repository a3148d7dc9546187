/*
 * Answers reads of named axes and buttons from whatever controls are enabled, with script
 * overrides on top. The stick and the pad add themselves to the shared State when enabled and
 * remove themselves when disabled; reads walk those lists. At each frame start BeginFrame latches
 * the pads' drag, centres sticks that take no input and hands buttons their key level, so key
 * changes reach pads and buttons once a frame, while sticks look keys up at each read.
 */
#include "engine/controls/Controls.h"

#include "engine/controls/AxisSource.h"
#include "engine/controls/ControlButton.h"
#include "engine/controls/MovementStick.h"
#include "engine/controls/TouchPad.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ServiceState.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {
struct State {
    std::map<std::string, float, std::less<>> overrides;
    std::set<std::string, std::less<>> keys;  // upper-cased
    std::vector<AxisSource*> sources;         // enabled, in enabling order
    std::vector<ControlButton*> buttons;
    bool installed = false;
};
constexpr auto& S = ServiceState<State>;

// Folds only ASCII a to z, so "left" and "Left" both become "LEFT"; other characters pass
// unchanged.
std::string KeyName(std::string_view key)
{
    std::string k(key);
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return k;
}
}  // namespace

void Controls::Install()
{
    if (Installed()) return;
    S() = State{};
    S().installed = true;
    Engine::AddSystem(
        EnginePhase::FrameStart, [] { BeginFrame(); }, SystemOrder::Controls);
    // Resetting the state also clears installed, so a later Install registers its systems again.
    Engine::AddSystem(EnginePhase::Shutdown, [] { S() = State{}; });
}

bool Controls::Installed() { return S().installed; }

void Controls::BeginFrame()
{
    State& s = S();
    for (AxisSource* src : std::vector<AxisSource*>(s.sources)) {
        // Unscaled time keeps a pad's keys turning at the same rate whatever the game's time
        // scale.
        if (auto* pad = dynamic_cast<TouchPad*>(src)) pad->BeginFrame(Time::unscaledDeltaTime);
        else if (auto* stick = dynamic_cast<MovementStick*>(src); stick && !TakesInput(*stick)) stick->Center();
    }
    for (ControlButton* b : std::vector<ControlButton*>(s.buttons)) {
        // A callback run for an earlier button may have removed this one; its pointer in the copy
        // must not be used then.
        if (std::find(s.buttons.begin(), s.buttons.end(), b) == s.buttons.end()) continue;
        if (!TakesInput(*b)) b->LetGo();
        if (!b->key.empty()) b->KeyState(IsKeyDown(b->key));
    }
}

bool Controls::Shows(const Behaviour& c) { return c.IsActiveAndEnabled() && CanvasGroup::ShowsAt(c.gameObject()); }

bool Controls::TakesInput(const Behaviour& c) { return Shows(c) && CanvasGroup::InteractableAt(c.gameObject()); }

float Controls::GetAxis(std::string_view name)
{
    State& s = S();
    // An override replaces the controls entirely, even when it is 0, and is returned unclamped.
    if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
    float sum = 0;
    for (AxisSource* src : s.sources) {
        float v = 0;
        // Sources sharing a name add up without a clamp: 1 from one and 0.5 from another read as
        // 1.5.
        if (src->Axis(name, v)) sum += v;
    }
    return sum;
}

bool Controls::GetButton(std::string_view name)
{
    for (ControlButton* b : S().buttons)
        if (b->buttonName == name && b->IsPressed()) return true;
    return false;
}

bool Controls::IsAxisName(std::string_view name)
{
    // A fixed list, separate from the names the controls carry: a stick with a renamed axis still
    // reads through GetAxis but is refused here. Keep it in step with kAxisNames.
    for (std::string_view n : {"Horizontal", "Vertical", "MouseX", "MouseY", "H", "V"})
        if (name == n) return true;
    return false;
}

void Controls::SetAxisOverride(std::string_view name, float value) { S().overrides[std::string(name)] = value; }

void Controls::ClearAxisOverride(std::string_view name)
{
    if (auto it = S().overrides.find(name); it != S().overrides.end()) S().overrides.erase(it);
}

void Controls::ClearAxisOverrides() { S().overrides.clear(); }

void Controls::SetKey(std::string_view key, bool down)
{
    if (key.empty()) return;
    if (down) S().keys.insert(KeyName(key));
    else S().keys.erase(KeyName(key));
}

bool Controls::IsKeyDown(std::string_view key) { return !key.empty() && S().keys.count(KeyName(key)) > 0; }
void Controls::ReleaseAllKeys() { S().keys.clear(); }

void Controls::AddSource(AxisSource* src)
{
    if (!Installed()) {
        Log::BeforeInstall("Controls", "a control shown", "its axes read 0");
        return;
    }
    auto& v = S().sources;
    // A source listed twice would count twice in GetAxis.
    if (std::find(v.begin(), v.end(), src) == v.end()) v.push_back(src);
}
void Controls::RemoveSource(AxisSource* src) { std::erase(S().sources, src); }

void Controls::AddButton(ControlButton* b)
{
    if (!Installed()) {
        Log::BeforeInstall("Controls", "a kit button shown", "it is never held");
        return;
    }
    auto& v = S().buttons;
    if (std::find(v.begin(), v.end(), b) == v.end()) v.push_back(b);
}
void Controls::RemoveButton(ControlButton* b) { std::erase(S().buttons, b); }

void RegisterControlTypes()
{
    MF_REGISTER(MovementStick);
    MF_REGISTER(TouchPad);
    MF_REGISTER(ControlButton);
}
