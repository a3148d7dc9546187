#pragma once
// The behaviour registry: each component type declares once, in a static Describe(TypeInfo<T>&),
// its serialised fields (name -> member) and its named operations (name -> member function).
// The same table serves data loading, instantiate copies, messages, delayed calls by name,
// animation events and buttons that run an operation named by their object.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/WorldContext.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

class Component;
class GameObject;
class Transform;

using Json = nlohmann::json;

// The one optional argument of a message or a named operation: a plain value, or a handle to an
// object (pass Ref<GameObject>(go), which an operation taking GameObject* receives; nullptr once
// that object is gone).
using Arg = std::variant<std::monostate, int, float, bool, std::string, Ref<GameObject>>;

// Answers references while a document is turned into objects ("@id", "template:Name").
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual Object* ResolveId(const std::string& id) = 0;              // object or component of the document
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
    static bool HasLoader()
    {
        return Loaders().count(std::type_index(typeid(T))) > 0;
    }

    // A warmer makes a named asset ahead of its first Load, on any thread (a scene's parse calls it
    // on its worker for every asset a field names); an asset kind without one is made at Load.
    template <class T>
    static void RegisterWarmer(std::function<void(const std::string&)> warmer)
    {
        SetWarmer(std::type_index(typeid(T)), std::move(warmer));
    }
    template <class T>
    static void Warm(const std::string& name)
    {
        Warm(std::type_index(typeid(T)), name);
    }

private:
    using AnyLoader = std::function<std::shared_ptr<void>(const std::string&)>;
    static std::unordered_map<std::type_index, AnyLoader>& Loaders();
    static void SetWarmer(std::type_index type, std::function<void(const std::string&)> warmer);
    static void Warm(std::type_index type, const std::string& name);
};

// How a field type reads from JSON and copies: a static Load(V&, const Json&, LoadContext*, std::string&
// reason) and, for types that hold references, a static Remap(V&, const RemapFn&). The engine's own
// codecs live in engine/core/FieldCodecs.h, which the .cpp files defining Describe include; a type
// of another library declares its specialisation in its header and defines it in its .cpp.
template <class V, class = void>
struct FieldCodec;

// The names data files give an enum's values. Every enum a field holds declares them, next to the
// enum:  template <> struct EnumNames<ShadowMode> {
//            static constexpr EnumName<ShadowMode> values[] = {{ShadowMode::None, "none"}, ...}; };
// Data may give the name or the number of a declared value; anything else is refused.
template <class E>
struct EnumName {
    E value;
    const char* name;
};
template <class E>
struct EnumNames;

struct FieldDesc {
    std::string name;
    // false with the reason; true with a reason set: loaded, with that warning about the value
    std::function<bool(Component&, const Json&, LoadContext*, std::string&)> load;
    std::function<void(Component&, const Component&)> copy;
    std::function<void(Component&, const RemapFn&)> remap;  // empty for plain values
    std::function<void(const Json&)> warm;                  // makes the assets a value names; may be empty
    bool isReference = false;                               // holds Ref<>s: "@id" strings in data
};

struct OpDesc {
    std::string name;
    std::function<void(Component&, const Arg&)> call;  // plain operations
    std::function<Routine(Component&)> routine;        // operations that are routines
};

// The kind of an argument as error messages name it: "no argument", "an int", "a float", "a bool",
// "a string", "an object".
const char* ArgKind(const Arg& a);
// Logs that operation `op` of c's type, which takes `expected`, was called with `got`.
void WrongArgument(const Component& c, const std::string& op, const char* expected, const Arg& got);

// Everything the engine knows of one component type.
struct TypeDesc {
    std::string name;
    std::type_index type = typeid(void);
    std::function<Component*()> create;
    std::vector<FieldDesc> fields;
    std::vector<OpDesc> ops;
    std::vector<void (*)(Component&)> inWorld;  // fill the world context's slots a component of it takes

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
        if constexpr (requires { FieldCodec<V>::Warm(std::declval<const Json&>()); })
            f.warm = [](const Json& j) { FieldCodec<V>::Warm(j); };
        if constexpr (requires { FieldCodec<V>::Remap(std::declval<V&>(), std::declval<const RemapFn&>()); }) {
            f.remap = [member](Component& c, const RemapFn& r) { FieldCodec<V>::Remap(static_cast<T&>(c).*member, r); };
            f.isReference = true;
        }
        Replace(desc.fields, std::move(f));
        return *this;
    }

    // A count data gives that the game holds within [min, max]: a value outside is brought to the
    // nearer limit, and the load goes on with one warning naming the file, the field and the limit.
    template <class I>
    requires std::is_integral_v<I> TypeInfo& Field(const std::string& name, I T::*member, I min, I max)
    {
        Field(name, member);
        for (FieldDesc& f : desc.fields)
            if (f.name == name)
                f.load = [member, min, max](Component& c, const Json& j, LoadContext* ctx, std::string& err) {
                    I v = 0;
                    if (!FieldCodec<I>::Load(v, j, ctx, err)) return false;
                    const I held = v < min ? min : v > max ? max : v;
                    if (held != v)
                        err = std::to_string(v) + " is " + (v < min ? "below the least, " : "above the most, ") +
                              std::to_string(held) + ", a count may have; " + std::to_string(held) + " is used";
                    static_cast<T&>(c).*member = held;
                    return true;  // err set: a warning
                };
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
        constexpr bool object = std::is_same_v<V, GameObject*>;
        static_assert(std::is_same_v<V, int> || std::is_same_v<V, float> || std::is_same_v<V, bool> ||
                          std::is_same_v<V, std::string> || std::is_enum_v<V> || object,
                      "an operation takes no argument or one int, float, bool, std::string, enum or GameObject*");
        // An int converts to a float argument (data writes 2 for 2.0), and to an enum argument as
        // its number; an object handle arrives as the object (nullptr once it is gone); any other
        // mismatch, a missing argument included, is logged and the operation does not run.
        if constexpr (object)
            return AddOp(name, [fn, name](Component& c, const Arg& a) {
                if (const auto* r = std::get_if<Ref<GameObject>>(&a)) return (static_cast<T&>(c).*fn)(r->Get());
                WrongArgument(c, name, ArgKind(Arg(Ref<GameObject>())), a);
            });
        else if constexpr (std::is_enum_v<V>)
            return AddOp(name, [fn, name](Component& c, const Arg& a) {
                if (const int* i = std::get_if<int>(&a)) return (static_cast<T&>(c).*fn)(V(*i));
                WrongArgument(c, name, ArgKind(0), a);
            });
        else
            return AddOp(name, [fn, name](Component& c, const Arg& a) {
                if (const V* v = std::get_if<V>(&a)) return (static_cast<T&>(c).*fn)(*v);
                if constexpr (std::is_same_v<V, float>)
                    if (const int* i = std::get_if<int>(&a)) return (static_cast<T&>(c).*fn)(float(*i));
                WrongArgument(c, name, ArgKind(V{}), a);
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

    // A component of this type is, once created, the world's As for each As named (WorldContext):
    // T itself, or an interface it carries out.
    template <class... As>
    TypeInfo& InWorld()
    {
        static_assert((std::is_base_of_v<As, T> && ...), "InWorld names T or a base of T");
        (desc.inWorld.push_back([](Component& c) { WorldContext::Set<As>(static_cast<T*>(&c)); }), ...);
        return *this;
    }

    // Takes the fields, operations and world slots a base type declared.
    template <class B>
    TypeInfo& Inherit()
    {
        TypeDesc base;
        TypeInfo<B> info(base);
        B::Describe(info);
        for (auto& f : base.fields) Replace(desc.fields, f);
        for (auto& o : base.ops) Replace(desc.ops, o);
        desc.inWorld.insert(desc.inWorld.end(), base.inWorld.begin(), base.inWorld.end());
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
        if constexpr (requires { T::Describe(std::declval<TypeInfo<T>&>()); }) {
            TypeInfo<T> info(*d);
            T::Describe(info);
        }
        return Add(std::move(d));
    }
    template <class T>
    static const TypeDesc* Find()
    {
        return Find(std::type_index(typeid(T)));
    }
    static const TypeDesc* Find(std::type_index t);
    static const TypeDesc* Find(const std::string& name);
    static std::vector<const TypeDesc*> All();

private:
    static const TypeDesc& Add(std::unique_ptr<TypeDesc> d);  // keeps the first of two racing registrations
};

// Registers a type under its C++ name: MF_REGISTER(SavePoint) inside a registration function.
#define MF_REGISTER(T) Registry::Register<T>(#T)
