#pragma once
// Reads a plain value object held by a behaviour (the look, the head bob...) from a JSON object,
// member by member, so that data overrides only the members it names; an unknown name is refused.

#include "engine/core/Registry.h"

#include <functional>
#include <string>
#include <vector>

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
        if (!j.is_object()) return codec::Fail(err, "expected an object of fields");
        for (auto& [name, value] : j.items()) {
            const Member* m = nullptr;
            for (const Member& x : members)
                if (x.name == name) m = &x;
            if (!m) {
                std::string known;
                for (const Member& x : members) known += (known.empty() ? "" : ", ") + x.name;
                return codec::Fail(err, "unknown field \"" + name + "\" (known: " + known + ")");
            }
            if (!m->load(v, value, ctx, err)) {
                err = name + ": " + err;
                return false;
            }
        }
        return true;
    }

private:
    struct Member {
        std::string name;
        std::function<bool(S&, const Json&, LoadContext*, std::string&)> load;
    };
    std::vector<Member> members;
};
