#pragma once
// Registers the vehicle package's components for data, and how the package finds its singletons.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

void RegisterVehicleComponents();

// The first T of the world in creation order, on an active object or an inactive one (a chase
// camera or a dashboard waits switched off until a car is driven); templates are not looked at.
template <class T>
T* FindInWorld()
{
    for (GameObject* go : Engine::ObjectsInCreationOrder())
        if (go && !go->IsTemplate() && !go->DestroyPending())
            if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
}
