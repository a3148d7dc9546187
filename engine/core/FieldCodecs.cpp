/*
 * Turns JSON values into floats, text, flags, colours and rotations; the loaders write their
 * target only after the checks pass. A refusal returns false with the reason in err, and Floats
 * puts the failing index in front, as in "[2]: ...". Colours and rotations pick their form by
 * array length and leave the number checks to Floats.
 */
#include "engine/core/FieldCodecs.h"

#include <nlohmann/json.hpp>

#include <cmath>

bool codec::Floats(const Json& j, int n, float* out, std::string& err)
{
    if (!j.is_array() || j.size() != size_t(n))
        return Fail(err, "expected an array of " + std::to_string(n) + " numbers");
    // Holds the numbers until all have passed, so n may be at most 4.
    float v[4];
    for (int i = 0; i < n; ++i)
        if (!Float(j[size_t(i)], v[i], err)) return Fail(err, "[" + std::to_string(i) + "]: " + err);
    std::copy(v, v + n, out);
    return true;
}

bool codec::Array(const Json& j, size_t& size, std::string& err)
{
    if (!j.is_array()) return Fail(err, "expected an array");
    size = j.size();
    return true;
}

const Json& codec::Element(const Json& array, size_t i) { return array[i]; }

bool codec::IsNull(const Json& j) { return j.is_null(); }

bool codec::String(const Json& j, std::string& out, std::string& err, const char* expected)
{
    if (!j.is_string()) return Fail(err, std::string("expected ") + expected);
    out = j.get<std::string>();
    return true;
}

std::string codec::Show(const Json& j) { return j.dump(); }

bool codec::Members(const Json& j, std::string& err, const std::function<bool(const std::string&, const Json&)>& each)
{
    if (!j.is_object()) return Fail(err, "expected an object of fields");
    for (auto& [name, value] : j.items())
        if (!each(name, value)) return false;
    return true;
}

// Null for a missing key and for a non-object alike; a key that holds JSON null still gives a
// pointer, which points into object.
const Json* codec::Member(const Json& object, const char* key)
{
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool FieldCodec<bool>::Load(bool& v, const Json& j, LoadContext*, std::string& err)
{
    if (!j.is_boolean()) return codec::Fail(err, "expected true or false");
    v = j.get<bool>();
    return true;
}

bool FieldCodec<Color>::Load(Color& v, const Json& j, LoadContext*, std::string& err)
{
    if (j.is_array() && j.size() == 3) {
        // A fresh colour, so that three numbers reset alpha to 1 instead of keeping the old one.
        Color c{0, 0, 0, 1};
        if (!codec::Floats(j, 3, &c.r, err)) return false;
        v = c;
        return true;
    }
    return codec::Floats(j, 4, &v.r, err);
}

bool FieldCodec<Quat>::Load(Quat& v, const Json& j, LoadContext*, std::string& err)
{
    float f[4];
    if (j.is_array() && j.size() == 3) {
        if (!codec::Floats(j, 3, f, err)) return false;
        v = QuatEuler(f[0], f[1], f[2]);
        return true;
    }
    if (!j.is_array() || j.size() != 4)
        return codec::Fail(err, "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
    if (!codec::Floats(j, 4, f, err)) return false;
    // The constructor takes w first while the data has it last: [0, 0, 0, 2] becomes w = 2, and
    // the division below makes it the identity.
    const Quat q(f[3], f[0], f[1], f[2]);
    const float length = glm::length(q);
    // Written as a negated test so that NaN fails too; components around 1e30 overflow to an
    // infinite length and are refused.
    if (!(length > 1e-6f) || !std::isfinite(length)) return codec::Fail(err, "a quaternion of length 0 is no rotation");
    v = q / length;
    return true;
}
