#pragma once
// A public member whose writes tell its owner: reads see the value as a const T, an assignment that
// changes it stores it and calls Changed(owner). What keeps a copy elsewhere (the physics world's
// colliders) learns of changes this way instead of comparing every member each frame. Data loading
// assigns like any other write; an owner not yet anywhere that needs telling ignores the call.
//
//   ColliderField<Vec3> size{this, Vec3(1)};   // declared in the owner, which passes itself

#include <type_traits>
#include <utility>

template <class T, class Owner, void (*Changed)(Owner&)>
class Watched {
    Owner* owner;
    T value;  // first, for the operators' return types below

public:
    Watched(Owner* owner, T value = T()) : owner(owner), value(std::move(value)) {}
    Watched(const Watched&) = delete;  // the owner's own member only

    Watched& operator=(const Watched& other) { return *this = other.value; }
    Watched& operator=(T v)
    {
        if (value == v) return *this;
        value = std::move(v);
        Changed(*owner);
        return *this;
    }

    operator const T&() const { return value; }
    const T& Get() const { return value; }
    const T& operator->() const requires std::is_class_v<T> { return value; }  // for pointers held
    decltype(auto) operator*() const requires requires(const T& t) { *t; }
    {
        return *value;
    }
    explicit operator bool() const requires std::is_class_v<T> && std::is_constructible_v<bool, const T&>
    {
        return bool(value);
    }
    friend bool operator==(const Watched& a, const T& b) { return a.value == b; }
    // Arithmetic on the value, for the value types whose operators are templates (vectors).
    template <class U>
    friend auto operator+(const Watched& a, const U& b) -> decltype(a.value + b)
    {
        return a.value + b;
    }
    template <class U>
    friend auto operator-(const Watched& a, const U& b) -> decltype(a.value - b)
    {
        return a.value - b;
    }
    template <class U>
    friend auto operator*(const Watched& a, const U& b) -> decltype(a.value * b)
    {
        return a.value * b;
    }
    template <class U>
    friend auto operator/(const Watched& a, const U& b) -> decltype(a.value / b)
    {
        return a.value / b;
    }
    template <class U>
    friend auto operator+(const U& b, const Watched& a) -> decltype(b + a.value) requires(!std::is_same_v<U, Watched>)
    {
        return b + a.value;
    }
    template <class U>
    friend auto operator-(const U& b, const Watched& a) -> decltype(b - a.value) requires(!std::is_same_v<U, Watched>)
    {
        return b - a.value;
    }
    template <class U>
    friend auto operator*(const U& b, const Watched& a) -> decltype(b * a.value) requires(!std::is_same_v<U, Watched>)
    {
        return b * a.value;
    }
    template <class U>
    friend auto operator/(const U& b, const Watched& a) -> decltype(b / a.value) requires(!std::is_same_v<U, Watched>)
    {
        return b / a.value;
    }
};
