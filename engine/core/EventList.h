#pragma once
// An event a designer wires in data: a list of named operations to send to objects, run in order
// when its owner invokes it, after the listeners added in code.
//
//   "onDie": [{"target": "@gate", "op": "Open"}, {"target": "@counter", "op": "Add", "arg": 1}]
//
// A call sends its operation (with its argument, if any) to every behaviour of its target object,
// receiver required, so a misspelt operation is a logged error; a target destroyed since is skipped.

#include "engine/core/GameObject.h"
#include "engine/core/Listeners.h"
#include "engine/core/Registry.h"

#include <functional>
#include <string>
#include <vector>

class EventList {
public:
    struct Call {
        Ref<GameObject> target;
        std::string op;
        Arg arg;  // none, an int, a float, a bool or a string (data gives no object)
    };
    std::vector<Call> calls;  // from data

    EventList() = default;
    // Copies (an instantiated object's fields) take the calls only: listeners belong to the code
    // that added them to this one.
    EventList(const EventList& o) : calls(o.calls) {}
    EventList& operator=(const EventList& o)
    {
        calls = o.calls;
        return *this;
    }

    int AddListener(std::function<void()> fn) { return listeners.Add(std::move(fn)); }  // an id for RemoveListener
    void RemoveListener(int id) { listeners.Remove(id); }
    void Invoke();  // the listeners, then the calls
    size_t ListenerCount() const { return listeners.Count(); }

private:
    Listeners listeners;
};

template <>
struct FieldCodec<EventList> {
    static bool Load(EventList& v, const Json& j, LoadContext* ctx, std::string& err);
    static void Remap(EventList& v, const RemapFn& remap);
};
