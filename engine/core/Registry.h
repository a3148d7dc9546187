#pragma once
// The behaviour registry: each component type declares once, in a static Describe(TypeInfo<T>&),
// its serialised fields (name -> member) and its named operations (name -> member function).
// The same table serves data loading, instantiate copies, messages, delayed calls by name,
// animation events and buttons that run an operation named by their object.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

class Component;
class GameObject;
class Transform;

using Json = nlohmann::json;

// The one optional argument of a message or a named operation.
using Arg = std::variant<std::monostate, int, float, bool, std::string>;

// Answers references while a document is turned into objects ("@id", "template:Name").
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual Object* ResolveId(const std::string& id) = 0;           // object or component of the document
    virtual GameObject* ResolveTemplate(const std::string& name) = 0;  // a template's root by name
};

// Maps originals to copies while an instantiate copies references.
using RemapFn = std::function<Object*(Object*)>;

// Named assets (sounds, curves, meshes...) that fields may hold as std::shared_ptr<T>; each asset
// kind registers a loader by name. A loader returns nullptr for an unknown name.
class Assets {
public:
    template <class T>
    static void RegisterLoader(std::function<std::shared_ptr<T>(const std::string&)> loader)
    {
        Loaders()[std::type_index(typeid(T))] = [loader](const std::string& n) -> std::shared_ptr<void> {
            return loader(n);
        };
    }
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name)
    {
        auto it = Loaders().find(std::type_index(typeid(T)));
        if (it == Loaders().end()) return nullptr;
        return std::static_pointer_cast<T>(it->second(name));
    }
    template <class T>
    static bool HasLoader() { return Loaders().count(std::type_index(typeid(T))) > 0; }

private:
    using AnyLoader = std::function<std::shared_ptr<void>(const std::string&)>;
    static std::unordered_map<std::type_index, AnyLoader>& Loaders();
};

// How a field type reads from JSON and copies. Specialise for new value types.
template <class V, class = void>
struct FieldCodec;

namespace codec {
bool Fail(std::string& err, const std::string& what);
template <int N>
bool Floats(const Json& j, float* out, std::string& err)
{
    if (!j.is_array() || j.size() != N) return Fail(err, "expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) return Fail(err, "expected numbers");
        out[i] = j[i].get<float>();
    }
    return true;
}
} // namespace codec

template <>
struct FieldCodec<int> {
    static bool Load(int& v, const Json& j, LoadContext*, std::string& err)
    {
        if (!j.is_number_integer()) return codec::Fail(err, "expected an integer");
        v = j.get<int>();
        return true;
    }
};
template <>
struct FieldCodec<float> {
    static bool Load(float& v, const Json& j, LoadContext*, std::string& err)
    {
        if (!j.is_number()) return codec::Fail(err, "expected a number");
        v = j.get<float>();
        return true;
    }
};
template <>
struct FieldCodec<bool> {
    static bool Load(bool& v, const Json& j, LoadContext*, std::string& err)
    {
        if (!j.is_boolean()) return codec::Fail(err, "expected true or false");
        v = j.get<bool>();
        return true;
    }
};
template <>
struct FieldCodec<std::string> {
    static bool Load(std::string& v, const Json& j, LoadContext*, std::string& err)
    {
        if (!j.is_string()) return codec::Fail(err, "expected a string");
        v = j.get<std::string>();
        return true;
    }
};
template <>
struct FieldCodec<Vec2> {
    static bool Load(Vec2& v, const Json& j, LoadContext*, std::string& err) { return codec::Floats<2>(j, &v.x, err); }
};
template <>
struct FieldCodec<Vec3> {
    static bool Load(Vec3& v, const Json& j, LoadContext*, std::string& err) { return codec::Floats<3>(j, &v.x, err); }
};
template <>
struct FieldCodec<Vec4> {
    static bool Load(Vec4& v, const Json& j, LoadContext*, std::string& err) { return codec::Floats<4>(j, &v.x, err); }
};
template <>
struct FieldCodec<Color> {
    static bool Load(Color& v, const Json& j, LoadContext*, std::string& err)
    {
        if (j.is_array() && j.size() == 3) {
            v.a = 1;
            return codec::Floats<3>(j, &v.r, err);
        }
        return codec::Floats<4>(j, &v.r, err);
    }
};
template <>
struct FieldCodec<Quat> {
    // Euler angles in degrees [x, y, z], or a quaternion [x, y, z, w].
    static bool Load(Quat& v, const Json& j, LoadContext*, std::string& err);
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Load(E& v, const Json& j, LoadContext*, std::string& err)
    {
        if (!j.is_number_integer()) return codec::Fail(err, "expected an integer");
        v = static_cast<E>(j.get<int>());
        return true;
    }
};

// References: "@id" names an object or component of the same document, "template:Name" a template.
Object* ResolveReference(const Json& j, LoadContext* ctx, std::string& err, bool& isNull);
GameObject* ObjectOf(Object* o);  // the object itself, or a component's object
Component* FirstComponent(GameObject* go, bool (*match)(Component*));

template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr bool isReference = true;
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
                    t = static_cast<T*>(FirstComponent(go, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }));
        }
        if (!t) return codec::Fail(err, "reference " + j.dump() + " does not name the right kind of component");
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
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return codec::Fail(err, "expected an asset name");
        v = Assets::Load<T>(j.get<std::string>());
        if (!v) return codec::Fail(err, "no asset named \"" + j.get<std::string>() + "\"");
        return true;
    }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static bool Load(std::vector<V>& v, const Json& j, LoadContext* ctx, std::string& err)
    {
        if (!j.is_array()) return codec::Fail(err, "expected an array");
        std::vector<V> out(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (!FieldCodec<V>::Load(out[i], j[i], ctx, err)) {
                err = "[" + std::to_string(i) + "]: " + err;
                return false;
            }
        v = std::move(out);
        return true;
    }
    static void Remap(std::vector<V>& v, const RemapFn& remap)
    {
        if constexpr (requires(V& x) { FieldCodec<V>::Remap(x, remap); })
            for (auto& x : v) FieldCodec<V>::Remap(x, remap);
    }
};

struct FieldDesc {
    std::string name;
    std::function<bool(Component&, const Json&, LoadContext*, std::string&)> load;
    std::function<void(Component&, const Component&)> copy;
    std::function<void(Component&, const RemapFn&)> remap;  // empty for plain values
    bool isReference = false;                                // holds Ref<>s: "@id" strings in data
};

struct OpDesc {
    std::string name;
    std::function<void(Component&, const Arg&)> call;    // plain operations
    std::function<Routine(Component&)> routine;           // operations that are routines
};

// Everything the engine knows of one component type.
struct TypeDesc {
    std::string name;
    std::type_index type = typeid(void);
    std::function<Component*()> create;
    std::vector<FieldDesc> fields;
    std::vector<OpDesc> ops;

    const FieldDesc* Field(const std::string& n) const;
    const OpDesc* Op(const std::string& n) const;
};

// Collects a type's fields and operations; passed to T::Describe.
template <class T>
class TypeInfo {
public:
    explicit TypeInfo(TypeDesc& d) : desc(d) {}

    template <class V>
    TypeInfo& Field(const std::string& name, V T::*member)
    {
        FieldDesc f;
        f.name = name;
        f.load = [member](Component& c, const Json& j, LoadContext* ctx, std::string& err) {
            return FieldCodec<V>::Load(static_cast<T&>(c).*member, j, ctx, err);
        };
        f.copy = [member](Component& dst, const Component& src) {
            static_cast<T&>(dst).*member = static_cast<const T&>(src).*member;
        };
        if constexpr (requires(V& x, const RemapFn& r) { FieldCodec<V>::Remap(x, r); })
        {
            f.remap = [member](Component& c, const RemapFn& r) { FieldCodec<V>::Remap(static_cast<T&>(c).*member, r); };
            f.isReference = true;
        }
        Replace(desc.fields, std::move(f));
        return *this;
    }

    TypeInfo& Op(const std::string& name, void (T::*fn)())
    {
        return AddOp(name, [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class A>
    TypeInfo& Op(const std::string& name, void (T::*fn)(A))
    {
        using V = std::remove_cvref_t<A>;
        return AddOp(name, [fn, name](Component& c, const Arg& a) {
            if (const V* v = std::get_if<V>(&a)) (static_cast<T&>(c).*fn)(*v);
            else (static_cast<T&>(c).*fn)(V{});
        });
    }
    TypeInfo& Op(const std::string& name, Routine (T::*fn)())
    {
        OpDesc o;
        o.name = name;
        o.routine = [fn](Component& c) { return (static_cast<T&>(c).*fn)(); };
        Replace(desc.ops, std::move(o));
        return *this;
    }

    // Takes the fields and operations a base type declared.
    template <class B>
    TypeInfo& Inherit()
    {
        TypeDesc base;
        TypeInfo<B> info(base);
        B::Describe(info);
        for (auto& f : base.fields) Replace(desc.fields, f);
        for (auto& o : base.ops) Replace(desc.ops, o);
        return *this;
    }

private:
    TypeInfo& AddOp(const std::string& name, std::function<void(Component&, const Arg&)> call)
    {
        OpDesc o;
        o.name = name;
        o.call = std::move(call);
        Replace(desc.ops, std::move(o));
        return *this;
    }
    template <class D>
    static void Replace(std::vector<D>& list, D d)
    {
        for (auto& x : list)
            if (x.name == d.name) {
                x = std::move(d);
                return;
            }
        list.push_back(std::move(d));
    }
    TypeDesc& desc;
};

// The process-wide table of component types, by C++ type and by name. Safe to use from any
// thread: lookups share a lock, registration takes it alone, and a registered TypeDesc never
// changes or moves, so a pointer to one stays good (the scene parser reads it on a worker).
class Registry {
public:
    template <class T>
    static const TypeDesc& Register(const std::string& name)
    {
        auto key = std::type_index(typeid(T));
        if (const TypeDesc* known = Find(key)) return *known;
        auto d = std::make_unique<TypeDesc>();
        d->name = name;
        d->type = key;
        if constexpr (std::is_default_constructible_v<T>) d->create = [] { return new T(); };
        if constexpr (requires(TypeInfo<T>& t) { T::Describe(t); }) {
            TypeInfo<T> info(*d);
            T::Describe(info);
        }
        return Add(std::move(d));
    }
    template <class T>
    static const TypeDesc* Find() { return Find(std::type_index(typeid(T))); }
    static const TypeDesc* Find(std::type_index t);
    static const TypeDesc* Find(const std::string& name);
    static std::vector<const TypeDesc*> All();

private:
    static const TypeDesc& Add(std::unique_ptr<TypeDesc> d);  // keeps the first of two racing registrations
};

// Registers a type under its C++ name: MF_REGISTER(SavePoint) inside a registration function.
#define MF_REGISTER(T) Registry::Register<T>(#T)
