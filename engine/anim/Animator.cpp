/*
 * Moves animated objects once per frame: enabled animators sit in one shared list, and an Update
 * system walks it, advancing each playback and then writing its pose to the named child
 * transforms. Install must run first, as an animator enabled before it does not join the list. The
 * controller field may change at any time, so setters and getters go through Bind, which hands a
 * new controller to the playback.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/ServiceState.h"
#include "engine/data/Resources.h"

#include <algorithm>
#include <map>

namespace {
struct State {
    bool installed = false;
    ComponentList<Animator> live;  // enabled, on active objects
};
constexpr auto& S = ServiceState<State>;

// Depth first, without testing the starting transform itself. A match deep under the first child
// wins over a direct second child of the same name.
Transform* FindDescendant(Transform& t, const std::string& name)
{
    for (int i = 0; i < t.ChildCount(); ++i) {
        Transform* c = t.GetChild(i);
        if (c->gameObject().name == name) return c;
        if (Transform* d = FindDescendant(*c, name)) return d;
    }
    return nullptr;
}

// A file data/anim/NAME.json in the asset folders, else the built-in "Creature"; parsed once.
std::shared_ptr<AnimatorController> LoadController(const std::string& name)
{
    static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;  // by path
    std::string path = Resources::Find("data/anim/" + name + ".json");
    // Only "Creature" may lack a file; when a file of that name exists, it is used instead of the
    // built-in one.
    if (path.empty() && name != "Creature") return nullptr;
    auto& slot = cache[path.empty() ? std::string("builtin:Creature") : path];
    // A failed parse leaves the slot null, so the next request tries again.
    if (!slot)
        slot = path.empty() ? AnimatorController::Parse(AnimatorController::CreatureJson(), "Creature")
                            : AnimatorController::Load(path);
    // Controllers are shared read-only; the asset table hands out plain pointers.
    return std::const_pointer_cast<AnimatorController>(slot);
}
}  // namespace

void Animator::Describe(TypeInfo<Animator>& t)
{
    t.Field("controller", &Animator::controller);
    t.Field("speed", &Animator::speed);
    t.Op("SetTrigger", &Animator::SetTrigger);
}

Animator::Animator()
{
    playback.SetEnabled(false);
    playback.onEvent = [this](const std::string& op) {
        gameObject().SendMessage(op, {}, SendMode::DontRequireReceiver);
    };
}

void Animator::OnCreate() { Bind(); }

void Animator::Install()
{
    // A second system would advance every animator twice per frame.
    if (S().installed) return;
    S().installed = true;
    Engine::AddSystem(
        EnginePhase::Update, [] { Animator::UpdateAll(Time::deltaTime); }, SystemOrder::Animation);
    Engine::AddSystem(EnginePhase::Shutdown, [] { S() = State{}; });
}

bool Animator::Installed() { return S().installed; }

void Animator::OnEnable()
{
    if (!Installed()) {
        Log::BeforeInstall("Animator", "an animator on \"" + gameObject().name + "\" enabled", "it does not play");
        return;
    }
    FindParts();
    playback.SetEnabled(true);
    S().live.Add(this);
}

void Animator::OnDisable()
{
    playback.SetEnabled(false);
    S().live.Remove(this);
}

void Animator::Bind() const
{
    if (controller == bound) return;
    bound = controller;
    // The flag is put back after the switch, so a new controller neither starts a disabled
    // animator nor stops a running one.
    const bool on = playback.Enabled();
    playback.SetController(bound);
    playback.SetEnabled(on);
}

void Animator::SetInteger(const std::string& name, int value)
{
    // Without Bind first, the value would go to the old controller and miss the new one.
    Bind();
    playback.SetInteger(name, value);
}

int Animator::GetInteger(const std::string& name) const
{
    Bind();
    return playback.GetInteger(name);
}

void Animator::SetTrigger(const std::string& name)
{
    Bind();
    playback.SetTrigger(name);
}

void Animator::ResetTrigger(const std::string& name)
{
    Bind();
    playback.ResetTrigger(name);
}

bool Animator::IsInitialized() const
{
    Bind();
    return playback.IsInitialized() && IsActiveAndEnabled();
}

void Animator::Play(const std::string& state)
{
    Bind();
    playback.Play(state);
}

const std::string& Animator::CurrentState() const
{
    Bind();
    return playback.CurrentState();
}

const AnimatorPlayback& Animator::Playback() const
{
    Bind();
    return playback;
}

void Animator::UpdateAll(float dt)
{
    // Event handlers may enable, disable or make animators: walk a copy.
    std::vector<Ref<Animator>> now = S().live.Items();
    // An animator disabled by an earlier one's event is still in the copy, but Advance returns
    // early for it; one enabled during the walk starts with the next call.
    for (const Ref<Animator>& r : now)
        if (r) r->Advance(dt);
}

void Animator::Advance(float dt)
{
    Bind();
    if (!playback.IsInitialized()) return;
    playback.speed = speed;
    // An event fired inside Update may destroy this animator, so the pose is applied only if it
    // still exists.
    Ref<Animator> self(this);
    playback.Update(dt);
    if (self) ApplyPose();
}

void Animator::FindParts()
{
    for (int b = 0; b < CreaturePose::BoneCount; ++b) {
        Part& p = parts[size_t(b)];
        // A part found before keeps its first rest pose. Reading it again on a later enable would
        // take the animated pose for rest: a body resting at height 1 and posed at 1.1 would then
        // rise from 1.1.
        if (p.transform) continue;
        if (Transform* t = FindDescendant(transform(), CreaturePose::BoneName(b))) {
            p.transform = t;
            p.restPosition = t->LocalPosition();
            p.restRotation = t->LocalRotation();
        }
    }
}

void Animator::ApplyPose()
{
    const CreaturePose::Pose pose = playback.Pose();
    for (int b = 0; b < CreaturePose::BoneCount; ++b) {
        const Part& p = parts[size_t(b)];
        if (Transform* t = p.transform.Get()) {
            // Built from the stored rest pose, not the current one, so offsets do not add up over
            // frames.
            t->SetLocalPosition(p.restPosition + pose[size_t(b)].position);
            t->SetLocalRotation(p.restRotation * pose[size_t(b)].rotation);
        }
    }
}

void RegisterAnimComponents()
{
    MF_REGISTER(Animator);
    Assets::RegisterLoader<AnimatorController>(LoadController);
}
