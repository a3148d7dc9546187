#pragma once
// How the engine's value types read from JSON: numbers, text, vectors, colours, rotations, enums
// by name, references, named assets and lists of any of these. Include this in the .cpp files that
// define Describe or read data; headers stay on engine/core/Registry.h. Like Registry.h it needs
// only <nlohmann/json_fwd.hpp>: everything that looks inside a JSON value is compiled once, in
// engine/core/FieldCodecs.cpp.
//
// Every Load refuses with a reason and leaves the value as it was: an integer outside the field's
// range, a float that is not finite or too large for a float, a zero quaternion, an enum value
// that is neither a declared name nor a declared number.

#include "engine/core/DataReader.h"
#include "engine/core/Registry.h"
#include "engine/core/Watched.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace codec {
bool Fail(std::string& err, const std::string& what);
// A JSON integer within [min, max]; refuses fractions, text and numbers out of range.
bool Integer(const Json& j, long long min, long long max, long long& out, std::string& err);
bool Integer(const nlohmann::ordered_json& j, long long min, long long max, long long& out, std::string& err);
// A JSON number that is finite and fits a float.
bool Float(const Json& j, float& out, std::string& err);
bool Float(const nlohmann::ordered_json& j, float& out, std::string& err);
// An array of exactly n such numbers; out is written only when all of them are good.
bool Floats(const Json& j, int n, float* out, std::string& err);
// An enum's value by name or by number, from its declared names.
bool Enum(const Json& j, const EnumName<long long>* names, size_t count, long long& out, std::string& err);
bool Array(const Json& j, size_t& size, std::string& err);  // refuses anything but an array
const Json& Element(const Json& array, size_t i);
bool IsNull(const Json& j);
bool String(const Json& j, std::string& out, std::string& err, const char* expected = "a string");
std::string Show(const Json& j);  // the value as data would write it
// Calls each(name, value) for the members of a JSON object, stopping at the first false.
bool Members(const Json& j, std::string& err, const std::function<bool(const std::string&, const Json&)>& each);
}  // namespace codec

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static bool Load(I& v, const Json& j, LoadContext*, std::string& err)
    {
        using L = std::numeric_limits<I>;
        constexpr long long max = L::max() > (unsigned long long)std::numeric_limits<long long>::max()
                                      ? std::numeric_limits<long long>::max()
                                      : (long long)L::max();
        long long n = 0;
        if (!codec::Integer(j, (long long)L::min(), max, n, err)) return false;
        v = I(n);
        return true;
    }
};
template <>
struct FieldCodec<float> {
    static bool Load(float& v, const Json& j, LoadContext*, std::string& err) { return codec::Float(j, v, err); }
};
template <>
struct FieldCodec<bool> {
    static bool Load(bool& v, const Json& j, LoadContext*, std::string& err);
};
template <>
struct FieldCodec<std::string> {
    static bool Load(std::string& v, const Json& j, LoadContext*, std::string& err) { return codec::String(j, v, err); }
};
template <>
struct FieldCodec<Vec2> {
    static bool Load(Vec2& v, const Json& j, LoadContext*, std::string& err) { return codec::Floats(j, 2, &v.x, err); }
};
template <>
struct FieldCodec<Vec3> {
    static bool Load(Vec3& v, const Json& j, LoadContext*, std::string& err) { return codec::Floats(j, 3, &v.x, err); }
};
template <>
struct FieldCodec<Vec4> {
    static bool Load(Vec4& v, const Json& j, LoadContext*, std::string& err) { return codec::Floats(j, 4, &v.x, err); }
};
template <>
struct FieldCodec<Color> {
    // [r, g, b] (opaque) or [r, g, b, a]
    static bool Load(Color& v, const Json& j, LoadContext*, std::string& err);
};
template <>
struct FieldCodec<Quat> {
    // Euler angles in degrees [x, y, z], or a quaternion [x, y, z, w] of any length but zero.
    static bool Load(Quat& v, const Json& j, LoadContext*, std::string& err);
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(
        requires { EnumNames<E>::values; }, "declare the value names of this enum: template <> struct EnumNames<E>");
    static bool Load(E& v, const Json& j, LoadContext*, std::string& err)
    {
        static const std::vector<EnumName<long long>> names = [] {
            std::vector<EnumName<long long>> out;
            for (const auto& n : EnumNames<E>::values) out.push_back({(long long)n.value, n.name});
            return out;
        }();
        long long n = 0;
        if (!codec::Enum(j, names.data(), names.size(), n, err)) return false;
        v = E(n);
        return true;
    }
};

// References: "@id" names an object or component of the same document, "template:Name" a template.
Object* ResolveReference(const Json& j, LoadContext* ctx, std::string& err, bool& isNull);
GameObject* ObjectOf(Object* o);  // the object itself, or a component's object
Component* FirstComponent(GameObject* go, bool (*match)(Component*));

template <class T>
struct FieldCodec<Ref<T>> {
    static bool Load(Ref<T>& v, const Json& j, LoadContext* ctx, std::string& err)
    {
        bool isNull = false;
        Object* o = ResolveReference(j, ctx, err, isNull);
        if (isNull) {
            v = nullptr;
            return true;
        }
        if (!o) return false;
        T* t = nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            t = ObjectOf(o);
        } else {
            t = dynamic_cast<T*>(o);
            if (!t)
                if (GameObject* go = ObjectOf(o))
                    t = static_cast<T*>(
                        FirstComponent(go, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }));
        }
        if (!t) return codec::Fail(err, "reference " + codec::Show(j) + " does not name the right kind of component");
        v = t;
        return true;
    }
    static void Remap(Ref<T>& v, const RemapFn& remap)
    {
        if (T* t = v.Get())
            if (Object* o = remap(t)) v = static_cast<T*>(o);
    }
};

template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static bool Load(std::shared_ptr<T>& v, const Json& j, LoadContext*, std::string& err)
    {
        if (codec::IsNull(j)) {
            v = nullptr;
            return true;
        }
        std::string name;
        if (!codec::String(j, name, err, "an asset name")) return false;
        auto loaded = Assets::Load<T>(name);
        if (!loaded) return codec::Fail(err, "no asset named \"" + name + "\"");
        v = std::move(loaded);
        return true;
    }
    static void Warm(const Json& j)
    {
        std::string name, why;
        if (!codec::IsNull(j) && codec::String(j, name, why, "an asset name")) Assets::Warm<T>(name);
    }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static bool Load(std::vector<V>& v, const Json& j, LoadContext* ctx, std::string& err)
    {
        size_t size = 0;
        if (!codec::Array(j, size, err)) return false;
        std::vector<V> out(size);
        for (size_t i = 0; i < size; ++i)
            if (!FieldCodec<V>::Load(out[i], codec::Element(j, i), ctx, err)) {
                err = "[" + std::to_string(i) + "]: " + err;
                return false;
            }
        v = std::move(out);
        return true;
    }
    static void Remap(std::vector<V>& v, const RemapFn& remap)
    {
        if constexpr (requires { FieldCodec<V>::Remap(std::declval<V&>(), remap); })
            for (auto& x : v) FieldCodec<V>::Remap(x, remap);
    }
    static void Warm(const Json& j) requires requires { FieldCodec<V>::Warm(j); }
    {
        size_t size = 0;
        std::string why;
        if (codec::Array(j, size, why))
            for (size_t i = 0; i < size; ++i) FieldCodec<V>::Warm(codec::Element(j, i));
    }
};

// A watched member loads as its value does; the owner is told when one it holds changes.
template <class T, class Owner, void (*Changed)(Owner&)>
struct FieldCodec<Watched<T, Owner, Changed>> {
    static bool Load(Watched<T, Owner, Changed>& w, const Json& j, LoadContext* ctx, std::string& err)
    {
        T v = w.Get();
        if (!FieldCodec<T>::Load(v, j, ctx, err)) return false;
        w = std::move(v);
        return true;
    }
    static void Warm(const Json& j) requires requires { FieldCodec<T>::Warm(j); }
    {
        FieldCodec<T>::Warm(j);
    }
};

// Reads a plain value object (the look, the head bob...) from a JSON object, member by member, so
// that data overrides only the members it names; an unknown name is refused with the known ones.
template <class S>
class NestedFields {
public:
    template <class V>
    NestedFields& Field(const char* name, V S::*member)
    {
        members.push_back({name, [member](S& s, const Json& j, LoadContext* ctx, std::string& err) {
                               return FieldCodec<V>::Load(s.*member, j, ctx, err);
                           }});
        return *this;
    }

    bool Load(S& v, const Json& j, LoadContext* ctx, std::string& err) const
    {
        return codec::Members(j, err, [&](const std::string& name, const Json& value) {
            const Member* m = nullptr;
            for (const Member& x : members)
                if (x.name == name) m = &x;
            if (!m) {
                std::string known;
                for (const Member& x : members) known += (known.empty() ? "" : ", ") + x.name;
                return codec::Fail(err, "unknown field \"" + name + "\" (known: " + known + ")");
            }
            if (m->load(v, value, ctx, err)) return true;
            err = name + ": " + err;
            return false;
        });
    }

private:
    struct Member {
        std::string name;
        std::function<bool(S&, const Json&, LoadContext*, std::string&)> load;
    };
    std::vector<Member> members;
};
