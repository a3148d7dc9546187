#pragma once
// A loaded scene: a name and its root objects. The persistent scene holds objects that survive
// scene changes.

#include <string>
#include <vector>

class GameObject;

class Scene {
public:
    std::string name;
    int handle = 0;
    bool isLoaded = false;   // every object made
    bool activated = false;  // hooks have run; its objects can be active
    bool persistent = false;

    std::vector<GameObject*> RootObjects() const;
    int RootCount() const;
};
