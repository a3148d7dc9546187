#include "engine/core/FieldCodecs.h"

#include "engine/core/GameObject.h"

#include <cmath>

bool FieldCodec<Quat>::Load(Quat& v, const Json& j, LoadContext*, std::string& err)
{
    float f[4];
    if (j.is_array() && j.size() == 3) {
        if (!codec::Floats<3>(j, f, err)) return false;
        v = QuatEuler(f[0], f[1], f[2]);
        return true;
    }
    if (!j.is_array() || j.size() != 4) return codec::Fail(err, "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
    if (!codec::Floats<4>(j, f, err)) return false;
    const Quat q(f[3], f[0], f[1], f[2]);
    const float length = glm::length(q);
    if (!(length > 1e-6f) || !std::isfinite(length)) return codec::Fail(err, "a quaternion of length 0 is no rotation");
    v = q / length;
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
