#include "engine/core/Registry.h"

#include "engine/core/GameObject.h"

#include <memory>
#include <mutex>
#include <shared_mutex>

std::unordered_map<std::type_index, Assets::AnyLoader>& Assets::Loaders()
{
    static std::unordered_map<std::type_index, AnyLoader> loaders;
    return loaders;
}

bool codec::Fail(std::string& err, const std::string& what)
{
    err = what;
    return false;
}

bool FieldCodec<Quat>::Load(Quat& v, const Json& j, LoadContext*, std::string& err)
{
    float f[4];
    if (j.is_array() && j.size() == 3) {
        if (!codec::Floats<3>(j, f, err)) return false;
        v = QuatEuler(f[0], f[1], f[2]);
        return true;
    }
    if (!codec::Floats<4>(j, f, err)) return codec::Fail(err, "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
    v = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
    return true;
}

Object* ResolveReference(const Json& j, LoadContext* ctx, std::string& err, bool& isNull)
{
    isNull = false;
    if (j.is_null()) {
        isNull = true;
        return nullptr;
    }
    if (!j.is_string()) {
        codec::Fail(err, "expected a reference (\"@id\" or \"template:Name\")");
        return nullptr;
    }
    std::string s = j.get<std::string>();
    if (!ctx) {
        codec::Fail(err, "references cannot be resolved here");
        return nullptr;
    }
    Object* o = nullptr;
    if (s.rfind("@", 0) == 0) {
        o = ctx->ResolveId(s.substr(1));
        if (!o) codec::Fail(err, "dangling reference \"" + s + "\"");
    } else if (s.rfind("template:", 0) == 0) {
        o = ctx->ResolveTemplate(s.substr(9));
        if (!o) codec::Fail(err, "no template named \"" + s.substr(9) + "\"");
    } else {
        codec::Fail(err, "expected a reference (\"@id\" or \"template:Name\"), got \"" + s + "\"");
    }
    return o;
}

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
} // namespace

const TypeDesc& Registry::Add(std::unique_ptr<TypeDesc> d)
{
    Tables& t = T();
    std::unique_lock hold(t.lock);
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

std::vector<const TypeDesc*> Registry::All()
{
    Tables& t = T();
    std::shared_lock hold(t.lock);
    std::vector<const TypeDesc*> out;
    for (auto& d : t.owned) out.push_back(d.get());
    return out;
}
