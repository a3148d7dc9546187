/*
 * Turns JSON text into checked C++ values and reports a refusal as a reason string instead of an
 * exception. ParseData walks the text with Scan before the parser builds a document. DataReader
 * then looks up keys in one object, and the codec helpers test single values. A helper's reason is
 * bare; the two Fail overloads put the place and key in front of it, and DataError adds the path.
 * The ranged reads and the helpers write their output after the last check, so a refusal leaves
 * the caller's default in place.
 */
#include "engine/core/DataReader.h"

#include "engine/core/FieldCodecs.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Walks the text once before nlohmann-json sees it: the nesting depth and every number literal
// are checked here, so that a refusal can say at which byte. Strings are skipped, escapes included;
// anything else malformed is left to the parser to name.
bool Scan(const std::string& text, std::string& why)
{
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. Brackets and digits inside a string are therefore never counted as nesting
            // or checked as numbers.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '[' || c == '{') {
            // Depth is counted before the test: 64 nested arrays pass, and the opening bracket of
            // the 65th is the byte that gets named.
            if (++depth > kMaxDataDepth) {
                why = "byte " + std::to_string(i + 1) + ": nested deeper than " + std::to_string(kMaxDataDepth) +
                      " levels";
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // strchr also finds the zero that ends its character set, so without the second test a
            // zero byte in the text would join the literal.
            size_t end = i;
            while (end < text.size() && std::strchr("+-.eE0123456789", text[end]) && text[end] != '\0') ++end;
            const std::string literal = text.substr(i, end - i);
            errno = 0;
            const double v = std::strtod(literal.c_str(), nullptr);
            // ERANGE is also set when a literal is too small for a double. 1e400 comes back
            // infinite and is refused, while 1e-400 comes back near zero and passes.
            if (std::isinf(v) || (errno == ERANGE && std::abs(v) > 1)) {
                why = "byte " + std::to_string(i + 1) + ": the number " + literal.substr(0, 40) + " is too large";
                return false;
            }
            // The loop's own increment then lands on the first character after the literal, which
            // may be a bracket that has to be counted.
            i = end - 1;
        }
    }
    return true;
}

template <class J>
bool Parse(const std::string& text, J& out, std::string& why)
{
    if (!Scan(text, why)) return false;
    try {
        out = J::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        why = "byte " + std::to_string(e.byte) + ": not valid JSON (" + e.what() + ")";
    } catch (const std::exception& e) {
        why = std::string("not valid JSON (") + e.what() + ")";
    }
    return false;
}

template <class J>
bool IntegerOf(const J& j, long long min, long long max, long long& out, std::string& err)
{
    // The parser stores 3.0 as a floating-point number, so it is refused here just like 3.5.
    if (!j.is_number_integer()) return codec::Fail(err, "expected an integer");
    // Non-negative integers come as unsigned, so that 2^64 - 1 does not wrap to -1.
    const bool huge = j.is_number_unsigned() &&
                      j.template get<unsigned long long>() > (unsigned long long)std::numeric_limits<long long>::max();
    // The 0 is a placeholder that is never stored, because huge alone is enough to refuse the
    // value below.
    const long long n = huge ? 0 : j.template get<long long>();
    if (huge || n < min || n > max)
        return codec::Fail(err, j.dump() + " is outside " + std::to_string(min) + ".." + std::to_string(max));
    out = n;
    return true;
}

template <class J>
bool FloatOf(const J& j, float& out, std::string& err)
{
    if (!j.is_number()) return codec::Fail(err, "expected a number");
    const double d = j.template get<double>();
    if (!std::isfinite(d)) return codec::Fail(err, "expected a finite number");
    // The range is tested while the value is still a double; converting one beyond the float range
    // would be undefined behaviour.
    if (std::abs(d) > double(std::numeric_limits<float>::max()))
        return codec::Fail(err, j.dump() + " is too large for a float");
    out = float(d);
    return true;
}

}  // namespace

bool ParseData(const std::string& text, Json& out, std::string& why) { return Parse(text, out, why); }
bool ParseData(const std::string& text, nlohmann::ordered_json& out, std::string& why) { return Parse(text, out, why); }

std::string DataError(const std::string& path, const std::string& place, const std::string& why)
{
    return place.empty() ? path + ": " + why : path + ": " + place + ": " + why;
}

bool DataReader::IsObject(const char* expected) { return j.is_object() || Fail(std::string("expected ") + expected); }

bool DataReader::Only(std::initializer_list<const char*> keys)
{
    if (!IsObject("an object")) return false;
    for (auto& [k, v] : j.items()) {
        bool known = false;
        for (const char* key : keys) known = known || k == key;
        if (!known) return Fail("unknown key \"" + k + "\"");
    }
    return true;
}

namespace {
std::string Show(float f)
{
    // std::to_string writes six decimals: 0.01 gives "0.010000" and is cut to "0.01", while 100
    // gives "100.000000", is cut to "100." and then loses the point.
    std::string s = std::to_string(f);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

bool DataReader::Read(const char* key, float& v, float min, float max)
{
    float x = 0;
    const Json* m = codec::Member(j, key);
    if (!m) return true;
    if (!Value(key, *m, x, nullptr)) return false;
    // The test is written as "not inside", so a NaN would be refused too, since its comparisons
    // are false.
    if (!(x >= min && x <= max)) return Fail(key, m->dump() + " is outside " + Show(min) + ".." + Show(max));
    v = x;
    return true;
}

bool DataReader::Read(const char* key, int& v, int min, int max)
{
    const Json* m = codec::Member(j, key);
    if (!m) return true;
    long long n = 0;
    std::string why;
    if (!codec::Integer(*m, min, max, n, why)) return Fail(key, why);
    v = int(n);
    return true;
}

bool DataReader::Need(const char* key, float& v, float min, float max)
{
    return Has(key) ? Read(key, v, min, max) : Fail(std::string("missing \"") + key + "\"");
}

bool DataReader::Need(const char* key, int& v, int min, int max)
{
    return Has(key) ? Read(key, v, min, max) : Fail(std::string("missing \"") + key + "\"");
}

bool DataReader::Fail(const std::string& why)
{
    err = place.empty() ? why : place + ": " + why;
    return false;
}

bool DataReader::Fail(const char* key, const std::string& why)
{
    err = (place.empty() ? std::string(key) : place + "." + key) + ": " + why;
    return false;
}

bool codec::Fail(std::string& err, const std::string& what)
{
    err = what;
    return false;
}

bool codec::Integer(const Json& j, long long min, long long max, long long& out, std::string& err)
{
    return IntegerOf(j, min, max, out, err);
}
bool codec::Integer(const nlohmann::ordered_json& j, long long min, long long max, long long& out, std::string& err)
{
    return IntegerOf(j, min, max, out, err);
}
bool codec::Float(const Json& j, float& out, std::string& err) { return FloatOf(j, out, err); }
bool codec::Float(const nlohmann::ordered_json& j, float& out, std::string& err) { return FloatOf(j, out, err); }

// Accepts a listed name or its number. For an unsigned number, negative table values are ruled out
// before the cast; otherwise -1 in the table would match 18446744073709551615.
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
            if (j.is_number_unsigned()
                    ? names[i].value >= 0 && j.get<unsigned long long>() == (unsigned long long)names[i].value
                    : j.get<long long>() == names[i].value) {
                out = names[i].value;
                return true;
            }
    }
    // Three names come out as "a", "b" or "c", two as "a" or "b".
    std::string known;
    for (size_t i = 0; i < count; ++i)
        known += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + "\"" + names[i].name + "\"";
    return codec::Fail(err, "expected " + known + " (or its number), got " + j.dump());
}
