#pragma once
// Base of everything the engine hands out by handle: game objects and their components.
// A Ref<T> names an object through a slot and a generation, so it reads as empty once the
// object is gone instead of dangling.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;

    uint32_t Slot() const { return slot; }              // index in the engine's handle table
    uint32_t Generation() const { return generation; }  // bumped each time a slot is reused

    static Object* Resolve(uint32_t slot, uint32_t generation);  // nullptr once destroyed

private:
    uint32_t slot = 0;
    uint32_t generation = 0;
};

// A weak handle to an Object (or a subclass) that reads as empty after the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Set(p); }
    Ref(T& p) { Set(&p); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other)
    {
        Set(other.Get());
    }

    T* Get() const { return slot ? static_cast<T*>(Object::Resolve(slot, generation)) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    void Reset() { slot = generation = 0; }
    uint32_t RawSlot() const { return slot; }
    uint32_t RawGeneration() const { return generation; }

private:
    void Set(T* p)
    {
        if (p) {
            slot = p->Slot();
            generation = p->Generation();
        } else {
            slot = generation = 0;
        }
    }
    uint32_t slot = 0;
    uint32_t generation = 0;
};
