#pragma once
// The one reader of JSON data files (scenes, templates, controllers, meshes, tables, settings).
//
//   Json doc;
//   std::string why;
//   if (!ParseData(text, doc, why)) return Refuse(DataError(path, "", why));   // "byte 12: ..."
//   DataReader r(doc, why, "mesh");
//   if (!r.Only({"radius", "segments"}) || !r.Read("radius", radius, 0.01f, 100) ||
//       !r.Read("segments", segments, 3, 256))
//       return Refuse(DataError(path, "", why));                              // "path: mesh.radius: ..."
//
// This header and FieldCodecs.h need only <nlohmann/json_fwd.hpp>; a .cpp that walks JSON values
// itself includes <nlohmann/json.hpp>.
//
// Parsing refuses what nlohmann-json would throw on or what would hurt later: bad syntax, numbers
// that overflow a double, arrays and objects nested deeper than kMaxDataDepth. Typed reads go
// through FieldCodec<V> (engine/core/FieldCodecs.h), so a value reads the same in a component
// field, a nested object or a table: integers range-checked, floats finite, enums by name.

#include "engine/core/Registry.h"

#include <initializer_list>
#include <string>
#include <utility>

constexpr int kMaxDataDepth = 64;  // arrays and objects inside one another

// Parses text into out; false with "byte N: reason" in why. Never throws.
bool ParseData(const std::string& text, Json& out, std::string& why);
bool ParseData(const std::string& text, nlohmann::ordered_json& out, std::string& why);  // keeps key order

// "path: place: reason" (place may be empty), the one line a refused data file gives.
std::string DataError(const std::string& path, const std::string& place, const std::string& why);

namespace codec {
const Json* Member(const Json& object, const char* key);  // nullptr when absent or not an object
}  // namespace codec

// Reads the keys of one JSON object; the first refusal goes to err as "place.key: reason" (or
// "place: reason" for the object itself), place being where the object sits in its file
// ("clips.idle", "meshes[2]"). Without a place it is "key: reason" (or "reason"), ready to be
// prefixed by the caller.
class DataReader {
public:
    DataReader(const Json& object, std::string& err, std::string place = {})
        : j(object), err(err), place(std::move(place))
    {
    }

    bool IsObject(const char* expected);                 // refuses anything but an object
    bool Only(std::initializer_list<const char*> keys);  // refuses any other key
    bool Has(const char* key) const { return codec::Member(j, key) != nullptr; }

    template <class V>
    bool Read(const char* key, V& v, LoadContext* ctx = nullptr)  // an optional key
    {
        const Json* m = codec::Member(j, key);
        return !m || Value(key, *m, v, ctx);
    }
    template <class V>
    bool Need(const char* key, V& v, LoadContext* ctx = nullptr)  // a key that must be there
    {
        const Json* m = codec::Member(j, key);
        return m ? Value(key, *m, v, ctx) : Fail(std::string("missing \"") + key + "\"");
    }
    bool Read(const char* key, float& v, float min, float max);  // optional, within [min, max]
    bool Read(const char* key, int& v, int min, int max);
    bool Need(const char* key, float& v, float min, float max);  // must be there, within [min, max]
    bool Need(const char* key, int& v, int min, int max);

    bool Fail(const std::string& why);                   // refuses the object
    bool Fail(const char* key, const std::string& why);  // refuses one key

private:
    template <class V>
    bool Value(const char* key, const Json& m, V& v, LoadContext* ctx)
    {
        std::string why;
        return FieldCodec<V>::Load(v, m, ctx, why) || Fail(key, why);
    }
    const Json& j;
    std::string& err;
    std::string place;
};
