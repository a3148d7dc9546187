#pragma once
// A part of a game object: the transform, engine components and the game's behaviours.

#include "engine/core/Object.h"

class GameObject;
class Transform;
struct TypeDesc;

class Component : public Object {
public:
    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    const TypeDesc* Type() const { return type; }  // registry entry; nullptr for unregistered types

    template <class T>
    T* GetComponent() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner = nullptr;
    const TypeDesc* type = nullptr;
};
