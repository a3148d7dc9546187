#include "engine/core/FieldCodecs.h"

#include "engine/core/GameObject.h"

#include <cmath>

bool codec::Fail(std::string& err, const std::string& what)
{
    err = what;
    return false;
}

bool codec::Integer(const Json& j, long long min, long long max, long long& out, std::string& err)
{
    const auto range = [&] { return " (from " + std::to_string(min) + " to " + std::to_string(max) + ")"; };
    if (!j.is_number_integer()) return Fail(err, "expected an integer" + range());
    if (j.is_number_unsigned() && j.get<unsigned long long>() > (unsigned long long)max)
        return Fail(err, j.dump() + " is out of range" + range());
    if (!j.is_number_unsigned() && (j.get<long long>() < min || j.get<long long>() > max))
        return Fail(err, j.dump() + " is out of range" + range());
    out = j.is_number_unsigned() ? (long long)j.get<unsigned long long>() : j.get<long long>();
    return true;
}

bool codec::Float(const Json& j, float& out, std::string& err)
{
    if (!j.is_number()) return Fail(err, "expected a number");
    const double d = j.get<double>();
    if (!std::isfinite(d)) return Fail(err, "expected a finite number");
    if (std::abs(d) > double(std::numeric_limits<float>::max())) return Fail(err, j.dump() + " is too large for a float");
    out = float(d);
    return true;
}

bool codec::Enum(const Json& j, const EnumName<long long>* names, size_t count, long long& out, std::string& err)
{
    if (j.is_string()) {
        for (size_t i = 0; i < count; ++i)
            if (j.get_ref<const std::string&>() == names[i].name) {
                out = names[i].value;
                return true;
            }
    } else if (j.is_number_integer()) {
        for (size_t i = 0; i < count; ++i)
            if (j.is_number_unsigned() ? names[i].value >= 0 && j.get<unsigned long long>() == (unsigned long long)names[i].value
                                       : j.get<long long>() == names[i].value) {
                out = names[i].value;
                return true;
            }
    }
    std::string known;
    for (size_t i = 0; i < count; ++i)
        known += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + "\"" + names[i].name + "\"";
    return Fail(err, "expected " + known + " (or its number), got " + j.dump());
}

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
