/*
 * Keeps process-wide tables of type descriptions, asset loaders and warmers, and turns JSON
 * references into objects and mismatched arguments into log lines. Descriptions enter through
 * Registry::Add, which takes ownership, and are then found by C++ type or by name. Each table is a
 * function-local static built on first use, so registration works even from other files' static
 * initialisers.
 */
#include "engine/core/Registry.h"

#include "engine/core/FieldCodecs.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <memory>
#include <mutex>
#include <shared_mutex>

namespace {
struct Warmers {
    std::mutex lock;
    std::unordered_map<std::type_index, std::function<void(const std::string&)>> byType;
};
Warmers& W()
{
    static Warmers w;
    return w;
}
}  // namespace

void Assets::SetWarmer(std::type_index type, std::function<void(const std::string&)> warmer)
{
    std::lock_guard hold(W().lock);
    W().byType[type] = std::move(warmer);
}

void Assets::Warm(std::type_index type, const std::string& name)
{
    std::function<void(const std::string&)> warmer;
    {
        std::lock_guard hold(W().lock);
        auto it = W().byType.find(type);
        if (it == W().byType.end()) return;
        warmer = it->second;
    }
    // Runs from a copy after the lock is released: the mutex is not recursive, so a warmer that
    // itself called Warm or SetWarmer would otherwise deadlock.
    warmer(name);
}

std::unordered_map<std::type_index, Assets::AnyLoader>& Assets::Loaders()
{
    static std::unordered_map<std::type_index, AnyLoader> loaders;
    return loaders;
}

const char* ArgKind(const Arg& a)
{
    // Indexed by the variant's active alternative, so the order must follow Arg's list of types;
    // the assert checks only the number.
    static const char* const kinds[] = {"no argument", "an int", "a float", "a bool", "a string", "an object"};
    static_assert(std::size(kinds) == std::variant_size_v<Arg>, "a name for every kind of argument");
    return kinds[a.index()];
}

void WrongArgument(const Component& c, const std::string& op, const char* expected, const Arg& got)
{
    const std::string type = c.Type() ? c.Type()->name : std::string("a component");
    Log::Error(type + "." + op + " takes " + expected + ", called with " + ArgKind(got) + "; not run");
}

// A nullptr result has two meanings: with isNull set the JSON held a null, which is valid even
// without a context; with isNull false the reference failed.
Object* ResolveReference(const Json& j, LoadContext* ctx, std::string& err, bool& isNull)
{
    isNull = false;
    if (codec::IsNull(j)) {
        isNull = true;
        return nullptr;
    }
    std::string s;
    if (!codec::String(j, s, err, "a reference (\"@id\" or \"template:Name\")")) return nullptr;
    if (!ctx) {
        codec::Fail(err, "references cannot be resolved here");
        return nullptr;
    }
    Object* o = nullptr;
    if (s.rfind("@", 0) == 0) {
        o = ctx->ResolveId(s.substr(1));
        if (!o) codec::Fail(err, "dangling reference \"" + s + "\"");
    } else if (s.rfind("template:", 0) == 0) {
        // 9 is the length of "template:", so "template:Lamp" looks up "Lamp".
        o = ctx->ResolveTemplate(s.substr(9));
        if (!o) codec::Fail(err, "no template named \"" + s.substr(9) + "\"");
    } else {
        codec::Fail(err, "expected a reference (\"@id\" or \"template:Name\"), got \"" + s + "\"");
    }
    return o;
}

// Takes a game object or one of its components. Null gives nullptr, since dynamic_cast passes null
// through, and so does an Object of another kind.
GameObject* ObjectOf(Object* o)
{
    if (auto* go = dynamic_cast<GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
    return nullptr;
}

Component* FirstComponent(GameObject* go, bool (*match)(Component*))
{
    for (auto& c : go->Components())
        if (match(c.get())) return c.get();
    return nullptr;
}

const FieldDesc* TypeDesc::Field(const std::string& n) const
{
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpDesc* TypeDesc::Op(const std::string& n) const
{
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

namespace {
// The maps hold bare pointers to what owned keeps alive. Each description has its own allocation,
// so growth of the vector does not move it.
struct Tables {
    std::shared_mutex lock;
    std::unordered_map<std::type_index, const TypeDesc*> byType;
    std::unordered_map<std::string, const TypeDesc*> byName;
    std::vector<std::unique_ptr<TypeDesc>> owned;
};
Tables& T()
{
    static Tables t;
    return t;
}
}  // namespace

const TypeDesc& Registry::Add(std::unique_ptr<TypeDesc> d)
{
    Tables& t = T();
    std::unique_lock hold(t.lock);
    // The first description of a type wins: a repeat is discarded and the earlier one returned.
    // Lookup and insertion share one exclusive lock, so two threads cannot both add the type.
    if (auto it = t.byType.find(d->type); it != t.byType.end()) return *it->second;
    const TypeDesc* raw = d.get();
    t.byType[d->type] = raw;
    t.byName[d->name] = raw;
    t.owned.push_back(std::move(d));
    return *raw;
}

const TypeDesc* Registry::Find(std::type_index type)
{
    Tables& t = T();
    std::shared_lock hold(t.lock);
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

const TypeDesc* Registry::Find(const std::string& name)
{
    Tables& t = T();
    std::shared_lock hold(t.lock);
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

// A snapshot in order of registration; types added later do not appear in it.
std::vector<const TypeDesc*> Registry::All()
{
    Tables& t = T();
    std::shared_lock hold(t.lock);
    std::vector<const TypeDesc*> out;
    for (auto& d : t.owned) out.push_back(d.get());
    return out;
}
