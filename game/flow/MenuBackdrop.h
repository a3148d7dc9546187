#pragma once
// The main menu's backdrop: loads a drawn-only scene of the forest additively once the menu has
// drawn its first frame, so the menu shows at once over the sky, and gives the drifting camera its
// ground. The backdrop goes with the menu: a single load (Play) replaces it with the rest, and one
// still loading when the menu goes is cancelled then.

#include "engine/core/Behaviour.h"

#include <memory>
#include <string>

class AsyncOperation;
class MenuCameraDrift;

class MenuBackdrop : public Behaviour {
public:
    std::string sceneName = "MenuForest";  // its root object has the scene's name and holds the ground
    Ref<MenuCameraDrift> drift;            // follows the backdrop's ground once it is in

    static void Describe(TypeInfo<MenuBackdrop>& t);

    std::shared_ptr<const AsyncOperation> Loading() const { return op; }  // none before the menu's first frame is drawn

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Routine LoadBackdrop();

    std::shared_ptr<AsyncOperation> op;
};
