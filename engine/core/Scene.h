#pragma once
// A loaded scene: a name, a handle and its root objects. The persistent scene holds objects that
// survive scene changes.

#include "engine/core/Object.h"

#include <cstdint>
#include <string>
#include <vector>

class GameObject;

class Scene {
public:
    std::string name;
    int handle = 0;          // unique for the life of the process; Ref<Scene> names a scene by it
    bool isLoaded = false;   // every object made and awake
    bool activated = false;  // its roots may wake; set when activation begins
    bool waking = false;     // activation has begun and some roots are still asleep
    bool takingIn = false;   // a scene load is under way: what wakes is taken in by the systems over frames
    bool persistent = false;
    // Time::frameCount of the frame a scene load finished it; its Start hooks run after that
    // frame's FrameStart systems. -1 for a scene not loaded that way.
    int64_t loadedFrame = -1;

    std::vector<GameObject*> RootObjects() const;  // in creation order
    int RootCount() const;

private:
    friend class Engine;
    friend class GameObject;
    std::vector<GameObject*> roots;  // in joining order, nullptr where one left
    size_t rootGaps = 0;
    std::vector<Ref<GameObject>> toWake;  // roots asleep when activation began
    size_t wakeCursor = 0;
};

// A handle to a scene that reads as empty once the scene is unloaded.
template <>
class Ref<Scene> {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const Scene* s) : handle(s ? s->handle : 0) {}

    Scene* Get() const;
    Scene* operator->() const { return Get(); }
    Scene& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const Scene* s) const { return Get() == s; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    int Handle() const { return handle; }

private:
    int handle = 0;
};
