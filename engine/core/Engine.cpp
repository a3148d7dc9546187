/*
 * Runs the object world frame by frame out of one static Impl that holds the objects, scenes, hook
 * lists, delayed calls, routines and systems. Frame is the main path: it advances time, runs
 * pending Start hooks, takes the fixed steps, then goes through Update, delayed calls, routines,
 * LateUpdate, rendering and queued destruction. Hooks may create, disable or destroy nearly
 * anything while a list is being walked, so removal mostly marks an entry dead or leaves a null
 * slot, and later sweeps close the gaps. Init must come before the first Frame, since it makes the
 * persistent and active scenes; Shutdown unwinds the world and rebuilds Impl empty.
 */
#include "engine/core/Engine.h"

#include "engine/core/CloseGaps.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

namespace {
// One delayed call. due is measured on Time::time, seq breaks ties between equal due times and
// tells calls made during a pass from older ones, and dead marks an entry for the erase at the end
// of RunInvokes.
struct InvokeEntry {
    Ref<Behaviour> target;
    std::string op;
    double due = 0;
    float rate = 0;
    bool repeating = false;
    uint64_t seq = 0;
    bool dead = false;
};

// Entries stay sorted by order, so a position in the vector can change at any AddSystem; the id is
// what identifies a system.
struct SystemEntry {
    int id;
    EnginePhase phase;
    SystemOrder order;
    std::function<void()> fn;
};

// A list of behaviours for one per-frame hook; removal leaves a gap that compaction closes.
struct DispatchList {
    // A behaviour's listIndex holds its slot here and must be updated whenever an entry moves,
    // because Disable clears the slot through that index without searching.
    std::vector<Behaviour*> items;
    size_t gaps = 0;
};

// These values index Impl::lists, Behaviour::listIndex, kHookBit and the tables in CallHook alike,
// so all of them must keep the same order.
constexpr int kListFixed = 0, kListUpdate = 1, kListLate = 2;
// Bits of Behaviour::hookless: a set bit means the base version of that hook was reached, so the
// behaviour stays out of that list from then on.
constexpr uint8_t kHookBit[3] = {1, 2, 4};
}  // namespace

// One coroutine and what it is waiting for. Entries are held by unique_ptr, so a RoutineEntry
// pointer stays good when the routines vector grows during a Resume.
struct Engine::RoutineEntry {
    RoutineId id = 0;
    Routine::Handle handle;
    Ref<Behaviour> host;
    Ref<GameObject> hostObject;
    // 0 for a routine started on its own; real ids begin at 1.
    RoutineId parent = 0;
    WaitKind kind = WaitKind::None;
    std::function<bool()> predicate;
    // The promise of the awaited child, compared by address when that child finishes.
    RoutinePromise* child = nullptr;
    double until = 0;
    // The earliest frame in which the routine may go on, which keeps one pass from resuming it
    // twice.
    int64_t minFrame = 0;
    // The fixed step count when the wait began; a FixedStep wait ends once Impl::fixedIndex has
    // passed it.
    uint64_t fixedIndex = 0;
    bool dead = false;
    // True while the coroutine is on the call stack, when its frame must not be destroyed even if
    // the entry is already dead.
    bool running = false;
};

// All state of one world. Scenes are owned here by unique_ptr; objects is a plain index of
// GameObjects whose deletion is done explicitly in DestroyNow and Shutdown.
struct Engine::Impl {
    bool running = false;
    std::vector<GameObject*> objects;  // creation order, nullptr where destroyed
    size_t objectGaps = 0;
    uint64_t nextCreation = 1;

    DispatchList lists[3];
    std::vector<Ref<Behaviour>> startQueue;
    std::vector<Ref<Behaviour>> heldStarts;  // Start hooks waiting for their scene to finish waking

    std::vector<InvokeEntry> invokes;
    uint64_t invokeSeq = 0;

    std::vector<std::unique_ptr<RoutineEntry>> routines;
    RoutineId nextRoutine = 1;
    // Counts nested Resume calls; SweepRoutines does nothing until it is back to 0.
    int routineDepth = 0;
    bool inEndOfFrame = false;
    uint64_t fixedIndex = 0;

    std::vector<Ref<Object>> destroyQueue;

    std::vector<SystemEntry> systems;
    std::vector<std::function<bool(double)>> intakes;
    int nextSystem = 1;
    std::vector<std::function<void()>> worldEnd;

    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* persistent = nullptr;
    Scene* active = nullptr;

    // Game time not yet used up by fixed steps; what is left below one step carries over to the
    // next frame.
    double fixedAccumulator = 0;
};

// Built on first use. Shutdown destroys and rebuilds the object in place, so its address stays the
// same from one world to the next.
Engine::Impl& Engine::impl()
{
    static Impl i;
    return i;
}

namespace {
// Never reset, so a scene handle kept from an earlier world never names a scene of a later one.
int nextSceneHandle = 1;

// Looks each id up again before the call, so a system removed by an earlier one is skipped and a
// system added meanwhile waits for the next run of the phase.
void RunSystems(std::vector<SystemEntry>& systems, EnginePhase phase)
{
    // Systems may add or remove systems while they run; walk a copy of the ids.
    std::vector<int> ids;
    for (auto& s : systems)
        if (s.phase == phase) ids.push_back(s.id);
    for (int id : ids)
        for (auto& s : systems)
            if (s.id == id) {
                // Called through a copy because the system may remove itself or make the vector
                // reallocate, either of which would destroy the function while it runs. The break
                // after the call matters for the same reason: the loop over systems cannot go on
                // once the vector may have changed.
                auto fn = s.fn;
                fn();
                break;
            }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// set-up

void Engine::Init()
{
    // A second Init ends the running world first, with all its destroy hooks.
    if (impl().running) Shutdown();
    Impl& im = impl();
    Time::Reset();
    Application::quitRequested = false;
    im.running = true;
    im.persistent = CreateScene("DontDestroyOnLoad");
    // Both scenes start empty, so they are marked activated directly instead of going through
    // BeginActivation; objects that join them have no waking phase to wait for.
    im.persistent->persistent = true;
    im.persistent->isLoaded = true;
    im.persistent->activated = true;
    im.active = CreateScene("Untitled");
    im.active->isLoaded = true;
    im.active->activated = true;
}

bool Engine::Running() { return impl().running; }

// The order matters: objects go first, so their hooks still find systems and scenes, then the
// coroutine frames, the Shutdown systems and the world-end calls. Impl is reset last because every
// one of those steps reads it.
void Engine::Shutdown()
{
    Impl& im = impl();
    if (!im.running) return;
    // By handle: a destroy hook may unload another scene of the list first.
    std::vector<Ref<Scene>> scenes;
    // Scenes() lists the persistent scene last, so objects in ordinary scenes get their destroy
    // hooks while the persistent ones still exist.
    for (Scene* s : Scenes()) scenes.emplace_back(s);
    for (auto& s : scenes)
        if (Scene* live = s.Get()) UnloadScene(live);
    // Destroying a root takes its children with it and clears their entries, so walk by index.
    for (size_t i = 0; i < im.objects.size(); ++i)
        if (GameObject* go = im.objects[i]; go && !go->transform().Parent()) DestroyNow(go);
    for (auto& e : im.routines)
        if (e->handle) e->handle.destroy();
    im.routines.clear();
    RunSystems(im.systems, EnginePhase::Shutdown);
    // By index: a call added by a world-end call runs too.
    for (size_t i = 0; i < im.worldEnd.size(); ++i) {
        // Copied first, since a world-end call may add another and move the vector's elements.
        auto fn = im.worldEnd[i];
        fn();
    }
    WorldContext::Clear();
    MainThread::Clear();
    // Objects still registered here, such as ones made by a Shutdown system or a world-end call,
    // are deleted directly, without the hooks DestroyNow would run.
    for (GameObject* go : im.objects)
        if (go) {
            go->scene = nullptr;
            delete go;
        }
    // Rebuilding in place resets every member, including the id counters and running, while
    // references to Impl keep pointing at a live object. nextSceneHandle lives outside Impl and so
    // keeps counting.
    im.~Impl();
    new (&im) Impl();
    Time::Reset();
}

// The sort is stable, so systems of equal order run in the order they were added. The returned id
// is what RemoveSystem takes and is not handed out again in the same world.
int Engine::AddSystem(EnginePhase phase, std::function<void()> fn, SystemOrder order)
{
    Impl& im = impl();
    int id = im.nextSystem++;
    im.systems.push_back({id, phase, order, std::move(fn)});
    std::stable_sort(im.systems.begin(), im.systems.end(),
                     [](const SystemEntry& a, const SystemEntry& b) { return a.order < b.order; });
    return id;
}

size_t Engine::SystemCount() { return impl().systems.size(); }

void Engine::OnWorldEnd(std::function<void()> fn) { impl().worldEnd.push_back(std::move(fn)); }

// An unknown id changes nothing. A system may call this on itself, as RunSystems walks copied ids
// and runs a copy of the function.
void Engine::RemoveSystem(int id)
{
    auto& s = impl().systems;
    s.erase(std::remove_if(s.begin(), s.end(), [id](const SystemEntry& e) { return e.id == id; }), s.end());
}

void Engine::AddIntake(std::function<bool(double ms)> fn) { impl().intakes.push_back(std::move(fn)); }

// Shares one budget of ms among the intakes and returns true when all of them report being done,
// or when there are none. With 5 ms, if the first takes 3, the second is offered about 2; if the
// first takes 7, the second is offered 0.
bool Engine::TakeIn(double ms)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool done = true;
    for (auto& fn : impl().intakes) {
        const double left = ms - std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // fn stands left of && so it is called even after an earlier intake returned false;
        // swapped, the first unfinished intake would starve those behind it.
        done = fn(std::max(left, 0.0)) && done;
    }
    return done;
}

size_t Engine::BehavioursInUpdate()
{
    auto& l = impl().lists[kListUpdate];
    return l.items.size() - l.gaps;
}

// Dead entries can linger until the next sweep, so they are left out of the count.
size_t Engine::PendingRoutines()
{
    size_t n = 0;
    for (auto& e : impl().routines)
        if (!e->dead) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// lifecycle

void Engine::Register(GameObject* go)
{
    Impl& im = impl();
    go->creationIndex = im.nextCreation++;
    go->objectIndex = im.objects.size();
    im.objects.push_back(go);
}

const std::vector<GameObject*>& Engine::ObjectsInCreationOrder() { return impl().objects; }

// Runs once per behaviour: the flag is set before the hook, so a nested call returns at once. The
// type's inWorld functions run before OnCreate, which can therefore rely on what they fill in.
void Engine::Created(Behaviour& b)
{
    if (b.created) return;
    b.created = true;
    if (const TypeDesc* type = b.Type())
        for (auto fill : type->inWorld) fill(b);
    b.RunHook("OnCreate", [&b] { b.OnCreate(); });
}

// Makes a behaviour live when it is enabled and its object is active in the hierarchy. One that
// has not started goes to the start queue and joins the per-frame lists from RunStarts, so no
// Update comes before its Start; one that has started joins the lists here.
void Engine::Enable(Behaviour& b)
{
    if (b.live || !b.enabled || !b.gameObject().ActiveInHierarchy()) return;
    b.live = true;
    b.RunHook("OnEnable", [&b] { b.OnEnable(); });
    if (!b.live) return;  // it disabled itself
    Impl& im = impl();
    if (!b.started) {
        // startQueued stops a behaviour that is disabled and enabled again before its Start from
        // being queued twice.
        if (!b.startQueued) {
            b.startQueued = true;
            im.startQueue.push_back(Ref<Behaviour>(b));
        }
        return;
    }
    for (int li = 0; li < 3; ++li) {
        if ((b.hookless & kHookBit[li]) || b.listIndex[li] >= 0) continue;
        b.listIndex[li] = int(im.lists[li].items.size());
        im.lists[li].items.push_back(&b);
    }
}

// Clears the list slots instead of erasing them, because Dispatch may be walking the same list by
// index. The start queue is left alone; RunStarts skips an entry that is no longer live, and a
// later Enable queues it again.
void Engine::Disable(Behaviour& b)
{
    if (!b.live) return;
    b.live = false;
    Impl& im = impl();
    for (int li = 0; li < 3; ++li)
        if (b.listIndex[li] >= 0) {
            im.lists[li].items[size_t(b.listIndex[li])] = nullptr;
            im.lists[li].gaps++;
            b.listIndex[li] = -1;
        }
    b.RunHook("OnDisable", [&b] { b.OnDisable(); });
}

// On an inactive object neither hook runs here. The Ref is checked between the two because
// OnCreate may destroy the component.
void Engine::OnComponentAdded(GameObject& go, Component& c)
{
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b || !go.ActiveInHierarchy()) return;
    Ref<Behaviour> ref(b);
    Created(*b);
    if (ref) Enable(*b);
}

// Deactivating an object ends the routines it hosts, whereas Disable on a single behaviour leaves
// them running. Entries are just marked, since one of them may be the routine that caused the
// deactivation.
void Engine::OnObjectDeactivated(GameObject& go)
{
    for (auto& e : impl().routines)
        if (!e->dead && e->hostObject.Get() == &go) e->dead = true;
}

void Engine::CallHook(Behaviour& b, int which)
{
    static constexpr void (Behaviour::*kHooks[3])() = {&Behaviour::FixedUpdate, &Behaviour::Update,
                                                       &Behaviour::LateUpdate};
    static constexpr const char* kNames[3] = {"FixedUpdate", "Update", "LateUpdate"};
    auto hook = kHooks[which];
    b.RunHook(kNames[which], [&b, hook] { (b.*hook)(); });
}

// Runs queued Start hooks in batches. Swapping the queue out lets a hook queue more behaviours
// without disturbing the loop, and those form the next round. After 64 rounds the rest stay queued
// for the next call, so objects that keep spawning others in Start cannot hang the frame.
void Engine::RunStarts()
{
    Impl& im = impl();
    // Objects made inside Start are started too, before any Update of this frame.
    for (int round = 0; round < 64 && !im.startQueue.empty(); ++round) {
        std::vector<Ref<Behaviour>> batch;
        batch.swap(im.startQueue);
        for (auto& ref : batch) {
            Behaviour* b = ref.Get();
            if (!b) continue;
            if (Scene* s = b->gameObject().GetScene(); s && s->waking) {
                // startQueued stays true for a held entry, so enabling the behaviour again while
                // its scene wakes does not add a second one.
                im.heldStarts.push_back(ref);
                continue;
            }
            b->startQueued = false;
            if (!b->live || b->started) continue;
            b->started = true;
            b->RunHook("Start", [b] { b->Start(); });
            // Start may have destroyed or disabled the behaviour, which must then stay out of the
            // lists.
            if (!ref || !b->live) continue;
            for (int li = 0; li < 3; ++li) {
                if ((b->hookless & kHookBit[li]) || b->listIndex[li] >= 0) continue;
                b->listIndex[li] = int(im.lists[li].items.size());
                im.lists[li].items.push_back(b);
            }
        }
    }
}

// Walks by index up to the starting size, as hooks may append and reallocate the vector. A
// behaviour disabled earlier in the pass has left a null slot and is skipped.
void Engine::Dispatch(int li)
{
    DispatchList& list = impl().lists[li];
    // Behaviours enabled during this pass wait for the next one.
    size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list.items[i];
        if (!b) continue;
        CallHook(*b, li);
        // The base hook marks itself as not overridden: drop the behaviour from this list for good.
        if (list.items[i] == b && (b->hookless & kHookBit[li])) {
            list.items[i] = nullptr;
            list.gaps++;
            b->listIndex[li] = -1;
        }
    }
}

// Runs at the end of Frame, once its Dispatch passes are over, because it moves entries and
// rewrites their indices. Closing gaps in objects waits until they exceed both 64 and half the
// slots: with 200 slots, 90 gaps are left alone and 101 are closed.
void Engine::CompactLists()
{
    Impl& im = impl();
    for (auto& list : im.lists) {
        if (list.gaps == 0) continue;
        int li = int(&list - im.lists);
        CloseGaps(list.items, list.gaps, [li](Behaviour& b, size_t i) { b.listIndex[li] = int(i); });
    }
    if (im.objectGaps > im.objects.size() / 2 && im.objectGaps > 64)
        CloseGaps(im.objects, im.objectGaps, [](GameObject& go, size_t i) { go.objectIndex = i; });
}

// ---------------------------------------------------------------------------------------------
// delayed calls

void Behaviour::Invoke(const std::string& op, float delay)
{
    if (!Type() || !Type()->Op(op)) {
        Log::Error("Invoke: " + (Type() ? Type()->name : std::string("behaviour")) + " has no operation \"" + op +
                   "\"");
        return;
    }
    auto& im = Engine::impl();
    im.invokes.push_back({Ref<Behaviour>(this), op, Time::time + delay, 0, false, ++im.invokeSeq, false});
}

void Behaviour::InvokeRepeating(const std::string& op, float delay, float rate)
{
    if (!Type() || !Type()->Op(op)) {
        Log::Error("InvokeRepeating: " + (Type() ? Type()->name : std::string("behaviour")) + " has no operation \"" +
                   op + "\"");
        return;
    }
    // With a rate of 0 the due time would not move past the current time, and RunInvokes would
    // pick the same entry until its guard ran out.
    if (rate <= 0) {
        Log::Error("InvokeRepeating: the repeat rate of \"" + op + "\" must be above 0");
        return;
    }
    auto& im = Engine::impl();
    im.invokes.push_back({Ref<Behaviour>(this), op, Time::time + delay, rate, true, ++im.invokeSeq, false});
}

// Marks entries instead of erasing them, because an operation called from RunInvokes may cancel
// while that loop is active.
void Behaviour::CancelInvoke()
{
    for (auto& e : Engine::impl().invokes)
        if (e.target.Get() == this) e.dead = true;
}

void Behaviour::CancelInvoke(const std::string& op)
{
    for (auto& e : Engine::impl().invokes)
        if (e.target.Get() == this && e.op == op) e.dead = true;
}

// A one-shot call is marked dead before its operation runs, so asking from inside that operation
// gives false unless another call is pending; a repeating one still gives true.
bool Behaviour::IsInvoking(const std::string& op) const
{
    for (auto& e : Engine::impl().invokes)
        if (!e.dead && e.target.Get() == this && e.op == op) return true;
    return false;
}

// Picks the earliest due call again after each operation, so calls run in time order and a
// repeating one catches up within the frame. Due at 1.0 with rate 0.25 and Time::time at 1.6, it
// runs for 1.0, 1.25 and 1.5, then waits for 1.75. The guard limits one pass to 100000 picks, and
// what remains due is taken up next frame.
void Engine::RunInvokes()
{
    Impl& im = impl();
    uint64_t lastSeq = im.invokeSeq;  // calls added while this runs wait for the next frame
    for (int guard = 0; guard < 100000; ++guard) {
        InvokeEntry* next = nullptr;
        for (auto& e : im.invokes) {
            if (e.dead || e.seq > lastSeq || e.due > Time::time) continue;
            if (!e.target) {
                e.dead = true;
                continue;
            }
            if (!next || e.due < next->due || (e.due == next->due && e.seq < next->seq)) next = &e;
        }
        if (!next) break;
        // Target and name are copied and the entry is brought up to date before the call, because
        // the operation may add calls and reallocate invokes, leaving next dangling.
        Ref<Behaviour> target = next->target;
        std::string op = next->op;
        if (next->repeating) next->due += next->rate;
        else next->dead = true;
        if (Behaviour* b = target.Get()) b->CallOp(op);
    }
    im.invokes.erase(
        std::remove_if(im.invokes.begin(), im.invokes.end(), [](const InvokeEntry& e) { return e.dead || !e.target; }),
        im.invokes.end());
}

// True means the operation exists, not that it achieved anything. A routine operation is started
// on this behaviour and does not receive arg.
bool Behaviour::CallOp(const std::string& op, const Arg& arg)
{
    const OpDesc* d = Type() ? Type()->Op(op) : nullptr;
    if (!d) return false;
    RunHook(op.c_str(), [&] {
        if (d->routine) StartRoutine(d->routine(*this));
        else d->call(*this, arg);
    });
    return true;
}

// ---------------------------------------------------------------------------------------------
// routines

RoutineId Engine::AddRoutine(Behaviour& host, Routine::Handle h, RoutineId parent)
{
    Impl& im = impl();
    auto e = std::make_unique<RoutineEntry>();
    e->id = im.nextRoutine++;
    e->handle = h;
    e->host = &host;
    e->hostObject = &host.gameObject();
    e->parent = parent;
    RoutineEntry* raw = e.get();
    im.routines.push_back(std::move(e));
    Resume(raw);
    return raw->id;
}

// 0 means nothing was started. Only the object has to be active; a disabled behaviour on an active
// object can still start routines. Release passes the coroutine handle on to the new entry.
RoutineId Behaviour::StartRoutine(Routine routine)
{
    if (!routine.Valid()) return 0;
    if (!gameObject().ActiveInHierarchy()) {
        Log::Error("StartRoutine: \"" + gameObject().name + "\" is inactive, the routine was not started");
        return 0;
    }
    return Engine::AddRoutine(*this, routine.Release(), 0);
}

RoutineId Behaviour::StartRoutine(const std::string& op)
{
    const OpDesc* d = Type() ? Type()->Op(op) : nullptr;
    if (!d || !d->routine) {
        Log::Error("StartRoutine: " + (Type() ? Type()->name : std::string("behaviour")) + " has no routine \"" + op +
                   "\"");
        return 0;
    }
    return StartRoutine(d->routine(*this));
}

void Behaviour::StopRoutine(RoutineId id)
{
    // The test on id keeps StopRoutine(0) from matching every top-level routine, whose parent is
    // 0. Direct children are marked here; deeper ones follow in SweepRoutines.
    for (auto& e : Engine::impl().routines)
        if (e->id == id || (e->parent == id && id)) e->dead = true;
}

void Behaviour::StopAllRoutines()
{
    for (auto& e : Engine::impl().routines)
        if (e->host.Get() == this) e->dead = true;
}

// Runs the child up to its first wait and returns whether the parent must stay suspended. The
// child gets the parent's host, so stopping that host's routines ends both. If the parent has no
// living host, the child is destroyed unrun and the parent goes on.
bool Engine::StartChildRoutine(Routine::Handle child, Routine::Handle parent)
{
    Impl& im = impl();
    RoutineEntry* p = nullptr;
    for (auto& e : im.routines)
        if (e->handle == parent) p = e.get();
    Behaviour* host = p ? p->host.Get() : nullptr;
    if (!host) {
        child.destroy();
        return false;
    }
    RoutinePromise* promise = &child.promise();
    RoutineId id = AddRoutine(*host, child, p->id);
    // promise can still be read if the child has finished, because the parent's own Resume keeps
    // routineDepth above 0 and the sweep that frees coroutine frames is held off.
    for (auto& e : im.routines)
        if (e->id == id && !e->dead && !promise->done) {
            // Stored in the parent's promise; the Resume that is running the parent copies it into
            // the parent's entry once the coroutine has suspended.
            parent.promise().wait = {WaitKind::Child, 0, {}, promise};
            return true;
        }
    return false;  // the child finished at once: the parent goes on
}

// By the coroutine rules, returning false lets the awaiting coroutine continue at once and true
// leaves it suspended.
bool Routine::await_suspend(std::coroutine_handle<RoutinePromise> parent)
{
    return Engine::StartChildRoutine(Release(), parent);
}

// Runs a routine to its next wait, then copies the request from its promise into the entry, where
// RunRoutines tests it. A routine that finishes wakes its waiting parent straight away, in the
// same pass; one that was stopped during its run does not.
void Engine::Resume(RoutineEntry* e)
{
    Impl& im = impl();
    if (e->dead || !e->handle) return;
    // Cleared so a suspension that sets no request reads as None, which becomes a wait for the
    // next frame, rather than repeating the previous request.
    e->handle.promise().wait = {};
    e->running = true;
    im.routineDepth++;
    e->handle.resume();
    im.routineDepth--;
    e->running = false;
    RoutinePromise& p = e->handle.promise();
    if (p.done || e->dead) {
        bool finished = p.done && !e->dead;
        e->dead = true;
        if (finished && e->parent) {
            // wake the routine that waits for this one
            for (auto& other : im.routines)
                if (other->id == e->parent && !other->dead && other->kind == WaitKind::Child && other->child == &p) {
                    other->kind = WaitKind::None;
                    other->child = nullptr;
                    Resume(other.get());
                    break;
                }
        }
        return;
    }
    const WaitRequest& w = p.wait;
    e->kind = w.kind;
    e->predicate = w.predicate;
    e->child = w.child;
    // Even a wait of 0 seconds therefore lasts until the next frame, and a pass in progress cannot
    // resume the routine again.
    e->minFrame = Time::frameCount + 1;
    // A wait begun during fixed step 5 stores 5, so it is not met by that step's own RunRoutines
    // and ends in step 6.
    e->fixedIndex = im.fixedIndex;
    switch (w.kind) {
    case WaitKind::Seconds: e->until = Time::time + w.seconds; break;
    case WaitKind::RealSeconds: e->until = Time::realtimeSinceStartup + w.seconds; break;
    // Asked for in frame 10 before the end-of-frame pass, the wait ends in frame 10; asked for
    // during that pass, it ends in frame 11.
    case WaitKind::EndOfFrame: e->minFrame = im.inEndOfFrame ? Time::frameCount + 1 : Time::frameCount; break;
    case WaitKind::None: e->kind = WaitKind::NextFrame; break;  // a bare co_await of nothing
    default: break;
    }
}

// which names the point in the frame: 0 after Update, 1 inside a fixed step, 2 at the end of the
// frame. Child waits are not polled here, as Resume wakes the parent when the child finishes.
void Engine::RunRoutines(int which)
{
    Impl& im = impl();
    // Routines started while this runs were already run up to their first wait.
    size_t n = im.routines.size();
    for (size_t i = 0; i < n && i < im.routines.size(); ++i) {
        RoutineEntry* e = im.routines[i].get();
        if (e->dead || e->running) continue;
        bool due = false;
        switch (e->kind) {
        case WaitKind::Seconds: due = which == 0 && Time::frameCount >= e->minFrame && Time::time >= e->until; break;
        case WaitKind::RealSeconds:
            due = which == 0 && Time::frameCount >= e->minFrame && Time::realtimeSinceStartup >= e->until;
            break;
        case WaitKind::NextFrame: due = which == 0 && Time::frameCount >= e->minFrame; break;
        case WaitKind::Until:
            // The predicate is last in the condition, so it is not called in the frame the wait
            // began; an empty one counts as met.
            due = which == 0 && Time::frameCount >= e->minFrame && (!e->predicate || e->predicate());
            break;
        case WaitKind::FixedStep: due = which == 1 && im.fixedIndex > e->fixedIndex; break;
        case WaitKind::EndOfFrame: due = which == 2 && Time::frameCount >= e->minFrame; break;
        default: break;
        }
        if (due) Resume(e);
    }
    SweepRoutines();
}

// Frees dead routines, but not while one is on the stack, since destroying a running coroutine's
// frame would pull it from under its caller. Children must be marked before the erase, because a
// child finds its dead parent by id; the loop repeats until a pass marks nothing new, which
// reaches grandchildren.
void Engine::SweepRoutines()
{
    Impl& im = impl();
    if (im.routineDepth > 0) return;
    // A dead parent takes its children with it.
    bool again = true;
    while (again) {
        again = false;
        for (auto& e : im.routines)
            if (!e->dead && e->parent)
                for (auto& p : im.routines)
                    if (p->id == e->parent && p->dead) {
                        e->dead = true;
                        again = true;
                    }
    }
    for (auto& e : im.routines)
        if (e->dead && !e->running && e->handle) {
            e->handle.destroy();
            e->handle = {};
        }
    im.routines.erase(std::remove_if(im.routines.begin(), im.routines.end(),
                                     [](const std::unique_ptr<RoutineEntry>& e) { return e->dead && !e->running; }),
                      im.routines.end());
}

// ---------------------------------------------------------------------------------------------
// the frame

namespace {
// A time setting the frame loop cannot run with (not a number, or one that would make the fixed
// steps never end) is replaced with a usable value, with one error naming what was set.
void KeepTimeSettingsUsable()
{
    float& step = Time::fixedDeltaTime;
    if (!std::isfinite(step) || step < Time::shortestFixedDeltaTime) {
        // A positive step that is too small is raised to the shortest allowed; zero, negative,
        // infinite or not-a-number values fall back to the default. step refers to the setting
        // itself, so the repaired value stays and the error is not repeated each frame.
        float use = std::isfinite(step) && step > 0 ? Time::shortestFixedDeltaTime : Time::defaultFixedDeltaTime;
        Log::Error("Time::fixedDeltaTime must be a number of seconds of at least " +
                   std::to_string(Time::shortestFixedDeltaTime) + ", not " + std::to_string(step) + "; using " +
                   std::to_string(use));
        step = use;
    }
    float& cap = Time::maximumDeltaTime;
    if (!std::isfinite(cap) || cap <= 0) {
        Log::Error("Time::maximumDeltaTime must be a number of seconds above 0, not " + std::to_string(cap) +
                   "; using " + std::to_string(Time::defaultMaximumDeltaTime));
        cap = Time::defaultMaximumDeltaTime;
    }
}
}  // namespace

void Engine::Frame(double realDt)
{
    Impl& im = impl();
    KeepTimeSettingsUsable();
    Time::frameCount++;
    Time::unscaledDeltaTime = float(realDt);
    Time::unscaledTime += realDt;
    Time::realtimeSinceStartup += realDt;
    // The cap applies to real time before scaling. With a cap of 0.25, a frame of 1.0 s at time
    // scale 2 gives a deltaTime of 0.5 and adds 0.25 to the fixed accumulator, while the unscaled
    // clocks advance by the full 1.0.
    double scaled = std::min(realDt, double(Time::maximumDeltaTime)) * Time::timeScale;
    Time::deltaTime = float(scaled);
    Time::time += scaled;

    MainThread::RunPending();
    RunSystems(im.systems, EnginePhase::FrameStart);
    RunStarts();

    // One frame's fixed steps cover at most maximumDeltaTime of game time, whatever the time
    // scale: more (a time scale above 1 on a slow frame) is dropped, not carried into later frames.
    im.fixedAccumulator += std::min(scaled, double(Time::maximumDeltaTime));
    const double step = Time::fixedDeltaTime;
    // The small tolerance lets a step run when rounding has left the sum just short of it. With a
    // step of 0.02 and 0.05 accumulated, two steps run and about 0.01 is carried over.
    while (im.fixedAccumulator >= step - 1e-9) {
        im.fixedAccumulator -= step;
        im.fixedIndex++;
        Time::fixedTime += step;
        Time::inFixedStep = true;
        // Code run inside a fixed step reads the step length from deltaTime; the frame's own value
        // is put back after each step.
        Time::deltaTime = Time::fixedDeltaTime;
        Dispatch(kListFixed);
        RunRoutines(1);
        RunSystems(im.systems, EnginePhase::FixedStep);
        Time::inFixedStep = false;
        Time::deltaTime = float(scaled);
    }
    // Objects made during the fixed steps get their Start before this frame's Update.
    RunStarts();

    Dispatch(kListUpdate);
    RunSystems(im.systems, EnginePhase::Update);
    RunInvokes();
    RunRoutines(0);
    Dispatch(kListLate);
    RunSystems(im.systems, EnginePhase::LateUpdate);
    RunSystems(im.systems, EnginePhase::Render);
    // Tells Resume that a new EndOfFrame wait belongs to the next frame.
    im.inEndOfFrame = true;
    RunRoutines(2);
    im.inEndOfFrame = false;

    // deferred destruction; destroy hooks may destroy more
    for (int round = 0; round < 16 && !im.destroyQueue.empty(); ++round) {
        std::vector<Ref<Object>> batch;
        batch.swap(im.destroyQueue);
        // Held as Refs, so an object that was queued twice, or died along with its parent, is
        // passed over. After 16 rounds the rest of the queue waits for the next frame.
        for (auto& r : batch)
            if (Object* o = r.Get()) DestroyImmediate(o);
    }
    // Comes after destruction so that the routines just marked dead by it are freed in the same
    // frame.
    SweepRoutines();
    RunSystems(im.systems, EnginePhase::FrameEnd);
    CompactLists();
}

// ---------------------------------------------------------------------------------------------
// destroy

void Engine::Destroy(Object* obj)
{
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (go->destroyPending) return;
        go->destroyPending = true;
    }
    impl().destroyQueue.push_back(Ref<Object>(obj));
}

void Engine::DestroyImmediate(Object* obj)
{
    if (auto* go = dynamic_cast<GameObject*>(obj)) DestroyNow(go);
    else if (auto* c = dynamic_cast<Component*>(obj)) DestroyComponentNow(c);
}

// OnDisable comes before OnDestroy, and each hook may itself destroy the component, hence the
// checks on ref. OnDestroy is kept for behaviours whose OnCreate was run.
void Engine::DestroyComponentNow(Component* c)
{
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("Destroy: a transform cannot be removed from its object; destroy the object instead");
        return;
    }
    Ref<Component> ref(c);
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        Disable(*b);
        if (!ref) return;
        b->CancelInvoke();
        b->StopAllRoutines();
        if (b->created) b->RunHook("OnDestroy", [b] { b->OnDestroy(); });
        if (!ref) return;
    }
    GameObject& go = c->gameObject();
    auto& list = go.components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            // Ownership is moved out before the erase, so the component's destructor runs when it
            // is no longer in the object's list.
            std::unique_ptr<Component> dying = std::move(*it);
            list.erase(it);
            break;
        }
}

// Works in two stages: disable and destroy hooks for the whole subtree, then detaching and
// deleting. Each object is held through a Ref, since any hook may destroy part of the tree, or all
// of it.
void Engine::DestroyNow(GameObject* go)
{
    Impl& im = impl();
    Ref<GameObject> ref(go);
    // Hooks first, the whole subtree, while every object still exists.
    if (go->activeInHierarchy) {
        go->activeSelf = false;
        go->RefreshActive(true);
    }
    if (!ref) return;
    std::vector<GameObject*> subtree;
    std::vector<Transform*> stack{&go->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        subtree.push_back(&t->gameObject());
        // Children are pushed last to first so they are popped first to last: a root with children
        // A and B gives root, A with its descendants, then B.
        for (int i = t->ChildCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
    }
    std::vector<Ref<GameObject>> refs(subtree.begin(), subtree.end());
    for (auto& r : refs) {
        if (!r) continue;
        for (auto& c : r->components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                b->CancelInvoke();
                b->StopAllRoutines();
                if (b->created) {
                    // Cleared before the hook so that a nested destroy of the same object does not
                    // run OnDestroy again.
                    b->created = false;
                    b->RunHook("OnDestroy", [b] { b->OnDestroy(); });
                }
            }
    }
    if (!ref) return;
    go->transform().SetParent(nullptr, false);
    for (auto& r : refs)
        if (GameObject* g = r.Get(); g && g->objectIndex < im.objects.size() && im.objects[g->objectIndex] == g) {
            // The slot is set to null and not erased, so loops over objects by index, such as the
            // one in Shutdown, keep their place.
            im.objects[g->objectIndex] = nullptr;
            im.objectGaps++;
        }
    // Children are owned through the tree: delete leaves first.
    for (auto it = refs.rbegin(); it != refs.rend(); ++it)
        if (GameObject* g = it->Get()) {
            g->transform().children.clear();
            g->transform().parent = nullptr;
            delete g;
        }
}

void Engine::DontDestroyOnLoad(GameObject& go)
{
    Transform* root = go.transform().Root();
    if (&root->gameObject() != &go) {
        Log::Warning("DontDestroyOnLoad only works for root objects; \"" + go.name + "\" is not one");
        return;
    }
    // Moving the root to the persistent scene takes it out of the roots that UnloadScene destroys
    // for its old scene; its children go with it.
    go.JoinRoots(impl().persistent);
}

// ---------------------------------------------------------------------------------------------
// scenes

Scene* Engine::CreateScene(const std::string& name)
{
    Impl& im = impl();
    auto s = std::make_unique<Scene>();
    s->name = name;
    s->handle = nextSceneHandle++;
    Scene* raw = s.get();
    im.scenes.push_back(std::move(s));
    return raw;
}

// Ref<Scene> resolves through this lookup, so a kept handle gives nullptr once its scene is
// unloaded, not a dangling pointer.
Scene* Engine::SceneByHandle(int handle)
{
    if (handle <= 0) return nullptr;
    for (auto& s : impl().scenes)
        if (s->handle == handle) return s.get();
    return nullptr;
}

Scene* Ref<Scene>::Get() const { return Engine::SceneByHandle(handle); }

void Engine::ActivateScene(Scene* scene)
{
    BeginActivation(scene);
    ActivateSlice(scene, std::numeric_limits<int>::max(), std::numeric_limits<double>::infinity());
}

// Takes a snapshot of the roots to wake and does nothing for a scene already activated. activated
// is true from here on, while waking stays true until the last slice and makes RunStarts hold back
// the scene's Start hooks.
void Engine::BeginActivation(Scene* scene)
{
    if (!scene || scene->activated) return;
    scene->activated = true;
    scene->waking = true;
    scene->toWake.clear();
    for (GameObject* root : scene->RootObjects()) scene->toWake.emplace_back(root);
    scene->wakeCursor = 0;
}

namespace {
size_t SubtreeSize(Transform& t)
{
    size_t n = 1;
    for (int i = 0; i < t.ChildCount(); ++i) n += SubtreeSize(*t.GetChild(i));
    return n;
}
}  // namespace

// Wakes whole roots, each with its creation and enable hooks, so no object is seen awake under a
// parent that is still asleep. At least one root wakes per call. Roots made in the scene while it
// wakes wake at once, as in any activated scene.
// Held Start hooks were queued before anything queued since, so they run first; those of scenes
// still waking are held again.
void Engine::ReleaseHeldStarts()
{
    Impl& im = impl();
    im.startQueue.insert(im.startQueue.begin(), im.heldStarts.begin(), im.heldStarts.end());
    im.heldStarts.clear();
}

// Wakes roots until a limit is reached; false means call again. With maxObjects 10 and roots of
// 30, 5 and 6 objects, firstAnyway lets the first call wake the 30, and the next two calls wake 5
// and 6. Without firstAnyway, a first root above the limit is not woken and wokenOut stays 0. A
// scene whose activation has not begun also gives false.
bool Engine::ActivateSlice(Scene* scene, int maxObjects, double maxMs, int* wokenOut, bool firstAnyway)
{
    if (wokenOut) *wokenOut = 0;
    if (!scene) return true;
    if (!scene->waking) return scene->activated;
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    Ref<Scene> self(scene);
    size_t woken = 0;
    while (scene->wakeCursor < scene->toWake.size()) {
        GameObject* root = scene->toWake[scene->wakeCursor].Get();
        // Roots that were destroyed, are already awake or have moved to another scene are passed
        // over without counting towards the limit.
        if (!root || root->activeInHierarchy || root->GetScene() != scene) {
            ++scene->wakeCursor;
            continue;
        }
        size_t n = SubtreeSize(root->transform());
        if ((woken > 0 || !firstAnyway) && woken + n > size_t(std::max(maxObjects, 0))) return false;
        // Stepped before the hooks run, so a nested call for the same scene does not take this
        // root again.
        ++scene->wakeCursor;
        root->RefreshActive(true);
        woken += n;
        if (wokenOut) *wokenOut = int(woken);
        if (!self) return true;  // a hook unloaded the scene
        // The time is checked between roots, so one large root can overrun maxMs. After the last
        // root the loop falls through, and activation is completed in this call.
        if (std::chrono::duration<double, std::milli>(Clock::now() - start).count() >= maxMs &&
            scene->wakeCursor < scene->toWake.size())
            return false;
    }
    scene->waking = false;
    scene->toWake.clear();
    scene->wakeCursor = 0;
    ReleaseHeldStarts();
    return true;
}

// Destroys the scene's objects, then the scene itself. After 8 rounds any roots still being made
// by destroy hooks are reported and detached, so they do not keep pointing to a scene that is
// about to be freed.
void Engine::UnloadScene(Scene* scene)
{
    Impl& im = impl();
    if (!scene) return;
    Ref<Scene> self(scene);
    // Destroy hooks may make new objects in the scene they leave: take those too.
    for (int round = 0; round < 8 && self && scene->RootCount() > 0; ++round) {
        std::vector<Ref<GameObject>> roots;
        for (GameObject* root : scene->RootObjects()) roots.emplace_back(root);
        for (auto& r : roots)
            if (GameObject* root = r.Get()) DestroyNow(root);
    }
    if (!self) return;  // a hook unloaded it first
    for (GameObject* left : scene->RootObjects()) {
        Log::Error("UnloadScene: \"" + left->name + "\" was made while \"" + scene->name +
                   "\" was being unloaded and is left in no scene");
        left->LeaveRoots();
    }
    if (scene->waking) {
        scene->waking = false;
        ReleaseHeldStarts();  // some may belong to objects that moved to another scene
    }
    // Cleared before the erase frees the scene. If the active scene went, the last activated
    // non-persistent scene in the list takes over; with none, the active scene is nullptr.
    if (im.active == scene) im.active = nullptr;
    if (im.persistent == scene) im.persistent = nullptr;
    im.scenes.erase(std::remove_if(im.scenes.begin(), im.scenes.end(),
                                   [scene](const std::unique_ptr<Scene>& s) { return s.get() == scene; }),
                    im.scenes.end());
    if (!im.active)
        for (auto& s : im.scenes)
            if (!s->persistent && s->activated) im.active = s.get();
}

Scene* Engine::ActiveScene() { return impl().active; }
void Engine::SetActiveScene(Scene* scene) { impl().active = scene; }
Scene* Engine::PersistentScene() { return impl().persistent; }

std::vector<Scene*> Engine::Scenes()
{
    std::vector<Scene*> out;
    for (auto& s : impl().scenes)
        if (!s->persistent) out.push_back(s.get());
    for (auto& s : impl().scenes)
        if (s->persistent) out.push_back(s.get());
    return out;
}

Scene* Engine::FindScene(const std::string& name)
{
    for (auto& s : impl().scenes)
        if (s->name == name) return s.get();
    return nullptr;
}

// Returns a sorted copy without the gaps, so callers can destroy or move roots while walking it.
std::vector<GameObject*> Scene::RootObjects() const
{
    std::vector<GameObject*> out;
    out.reserve(roots.size() - rootGaps);
    for (GameObject* go : roots)
        if (go) out.push_back(go);
    std::sort(out.begin(), out.end(),
              [](GameObject* a, GameObject* b) { return a->CreationIndex() < b->CreationIndex(); });
    return out;
}

int Scene::RootCount() const { return int(roots.size() - rootGaps); }

// ---------------------------------------------------------------------------------------------
// instantiate

namespace {
GameObject* CopyTree(const GameObject& src, std::unordered_map<Object*, Object*>& map,
                     std::vector<std::pair<Component*, const Component*>>& pairs,
                     GameObject* (*make)(const std::string&));
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent)
{
    return InstantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* Engine::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                                Transform* parent)
{
    return InstantiateImpl(original, parent, &position, &rotation);
}

// Copies the tree inactive, copies fields, remaps references into the copy, places it, and only
// then wakes it, so its creation hooks see a complete object where it stands.
GameObject* Engine::InstantiateInScene(const GameObject& original, Scene* scene)
{
    return InstantiateImpl(original, nullptr, nullptr, nullptr, scene);
}

// Fields are copied for the whole tree before any reference is remapped, because a reference may
// point to an object further on in the tree, whose copy must already be in the map.
GameObject* Engine::InstantiateImpl(const GameObject& original, Transform* parent, const Vec3* position,
                                    const Quat* rotation, Scene* scene)
{
    std::unordered_map<Object*, Object*> map;
    std::vector<std::pair<Component*, const Component*>> pairs;
    GameObject* copy = CopyTree(original, map, pairs, [](const std::string& n) {
        auto* go = new GameObject(n);
        Register(go);
        return go;
    });
    for (auto& [dst, src] : pairs) {
        if (const TypeDesc* d = src->Type())
            for (auto& f : d->fields) f.copy(*dst, *src);
        if (auto* b = dynamic_cast<Behaviour*>(dst)) b->enabled = static_cast<const Behaviour*>(src)->enabled;
    }
    // An object inside the original tree maps to its copy; one outside it gives nullptr, which
    // tells the field's remap function that no copy exists.
    RemapFn remap = [&map](Object* o) -> Object* {
        auto it = map.find(o);
        return it == map.end() ? nullptr : it->second;
    };
    for (auto& [dst, src] : pairs)
        if (const TypeDesc* d = dst->Type())
            for (auto& f : d->fields)
                if (f.remap) f.remap(*dst, remap);
    // The copy is held inactive while it is parented and placed, then woken only if the original
    // was itself active. A parent takes precedence over scene, and with neither the active scene
    // is used.
    bool wake = copy->activeSelf;
    copy->activeSelf = false;
    if (parent) copy->transform().SetParent(parent, false);
    else copy->JoinRoots(scene ? scene : ActiveScene());
    if (position) copy->transform().SetPosition(*position);
    if (rotation) copy->transform().SetRotation(*rotation);
    if (wake) copy->SetActive(true);
    return copy;
}

namespace {
// Copies one object and then its children, recording each original and its copy in map and each
// component couple in pairs; field values are left to the caller. The transform is mapped by hand
// because the new object already has one. Components whose type cannot be created are skipped, so
// references to them find no copy.
GameObject* CopyTree(const GameObject& src, std::unordered_map<Object*, Object*>& map,
                     std::vector<std::pair<Component*, const Component*>>& pairs,
                     GameObject* (*make)(const std::string&))
{
    GameObject* dst = make(src.name);
    map[const_cast<GameObject*>(&src)] = dst;
    map[&src.transform()] = &dst->transform();
    dst->tag = src.tag;
    dst->layer = src.layer;
    dst->SetActive(src.ActiveSelf());
    dst->transform().SetLocalPosition(src.transform().LocalPosition());
    dst->transform().SetLocalRotation(src.transform().LocalRotation());
    dst->transform().SetLocalScale(src.transform().LocalScale());
    for (auto& c : src.Components()) {
        if (c.get() == &src.transform()) continue;
        const TypeDesc* d = c->Type();
        if (!d || !d->create) continue;
        Component* made = dst->AddComponent(*d);
        if (!made) continue;
        map[c.get()] = made;
        pairs.emplace_back(made, c.get());
    }
    for (int i = 0; i < src.transform().ChildCount(); ++i) {
        GameObject* child = CopyTree(src.transform().GetChild(i)->gameObject(), map, pairs, make);
        child->transform().SetParent(&dst->transform(), false);
    }
    return dst;
}
}  // namespace
