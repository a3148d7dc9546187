/*
 * Loads an event's calls from JSON and sends them when the event is invoked. Loading goes down
 * from the array to each call and its argument, and on the way back up each level puts its place
 * before the error, as in "[1]: arg: expected a number...".
 */
#include "engine/core/EventList.h"

#include "engine/core/FieldCodecs.h"

#include <nlohmann/json.hpp>

#include <climits>

// The calls run from a copy too: a listener may change them, or destroy the event's owner.
void EventList::Invoke()
{
    // Copied before the listeners run, so a call one of them adds waits for the next Invoke.
    auto sent = calls;
    listeners.Run();
    for (const Call& c : sent)
        if (GameObject* go = c.target.Get()) go->SendMessage(c.op, c.arg, SendMode::RequireReceiver);
}

namespace {
bool LoadArg(Arg& out, const Json& j, std::string& err)
{
    // The JSON spelling picks the type: 1 gives an int, 1.0 a float. Integers must be tested
    // first, because is_number accepts them too.
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) {
        long long n = 0;
        if (!codec::Integer(j, INT_MIN, INT_MAX, n, err)) return false;
        out = int(n);
    } else if (j.is_number()) {
        float f = 0;
        if (!codec::Float(j, f, err)) return false;
        out = f;
    } else if (j.is_string()) out = j.get<std::string>();
    else return codec::Fail(err, "expected a number, a bool or a string, got " + codec::Show(j));
    return true;
}

bool LoadCall(EventList::Call& call, const Json& j, LoadContext* ctx, std::string& err)
{
    bool hasTarget = false, hasOp = false;
    bool ok = codec::Members(j, err, [&](const std::string& name, const Json& value) {
        bool good = false;
        if (name == "target") good = hasTarget = FieldCodec<Ref<GameObject>>::Load(call.target, value, ctx, err);
        else if (name == "op")
            good = hasOp = FieldCodec<std::string>::Load(call.op, value, ctx, err) &&
                           (!call.op.empty() || codec::Fail(err, "an empty operation name"));
        else if (name == "arg") good = LoadArg(call.arg, value, err);
        else return codec::Fail(err, "unknown field \"" + name + "\" (known: target, op, arg)");
        if (!good) err = name + ": " + err;
        return good;
    });
    if (!ok) return false;
    // A target that is present but loads as an empty reference is refused like a missing one;
    // "arg" may be left out.
    if (!hasTarget || !call.target) return codec::Fail(err, "a call needs a \"target\"");
    if (!hasOp) return codec::Fail(err, "a call needs an \"op\"");
    return true;
}
}  // namespace

bool FieldCodec<EventList>::Load(EventList& v, const Json& j, LoadContext* ctx, std::string& err)
{
    size_t size = 0;
    if (!codec::Array(j, size, err)) return false;
    // Filled aside and moved in at the end, so one bad call leaves the event's earlier calls as
    // they were.
    std::vector<EventList::Call> calls(size);
    for (size_t i = 0; i < size; ++i)
        if (!LoadCall(calls[i], codec::Element(j, i), ctx, err)) {
            err = "[" + std::to_string(i) + "]: " + err;
            return false;
        }
    v.calls = std::move(calls);
    return true;
}

void FieldCodec<EventList>::Remap(EventList& v, const RemapFn& remap)
{
    for (EventList::Call& c : v.calls) FieldCodec<Ref<GameObject>>::Remap(c.target, remap);
}
