#include "engine/core/Registry.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <memory>

std::unordered_map<std::type_index, Assets::AnyLoader>& Assets::Loaders()
{
    static std::unordered_map<std::type_index, AnyLoader> loaders;
    return loaders;
}

const char* ArgKind(const Arg& a)
{
    static const char* const kinds[] = {"no argument", "an int", "a float", "a bool", "a string"};
    return kinds[a.index()];
}

void WrongArgument(const Component& c, const std::string& op, const char* expected, const Arg& got)
{
    const std::string type = c.Type() ? c.Type()->name : std::string("a component");
    Log::Error(type + "." + op + " takes " + expected + ", called with " + ArgKind(got) + "; not run");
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

std::unordered_map<std::type_index, const TypeDesc*>& Registry::ByType() { return T().byType; }

const TypeDesc& Registry::Add(std::unique_ptr<TypeDesc> d)
{
    Tables& t = T();
    const TypeDesc* raw = d.get();
    t.byType[d->type] = raw;
    t.byName[d->name] = raw;
    t.owned.push_back(std::move(d));
    return *raw;
}

const TypeDesc* Registry::Find(std::type_index type)
{
    auto it = T().byType.find(type);
    return it == T().byType.end() ? nullptr : it->second;
}

const TypeDesc* Registry::Find(const std::string& name)
{
    auto it = T().byName.find(name);
    return it == T().byName.end() ? nullptr : it->second;
}

std::vector<const TypeDesc*> Registry::All()
{
    std::vector<const TypeDesc*> out;
    for (auto& d : T().owned) out.push_back(d.get());
    return out;
}
