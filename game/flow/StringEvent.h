#pragma once
// Events that carry a scene's name: StringEvent's listeners take the name, StringAsyncEvent's the
// name and the scene's load operation. Listeners are added in code; calls bound in data use the
// EventList form and are sent the name as their argument, unless a call gives an "arg" of its own.

#include "engine/core/EventList.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class AsyncOperation;

template <class... Extra>
class NameEvent {
public:
    using Listener = std::function<void(const std::string&, Extra...)>;
    std::vector<EventList::Call> calls;  // from data

    NameEvent() = default;
    // Copies take the calls only: listeners belong to the code that added them to this one.
    NameEvent(const NameEvent& o) : calls(o.calls) {}
    NameEvent& operator=(const NameEvent& o)
    {
        calls = o.calls;
        return *this;
    }

    int AddListener(Listener fn)  // an id for RemoveListener
    {
        listeners.push_back({next, std::move(fn)});
        return next++;
    }
    void RemoveListener(int id)
    {
        std::erase_if(listeners, [id](const Entry& e) { return e.id == id; });
    }
    size_t ListenerCount() const { return listeners.size(); }

    // The listeners, then the calls, each from a copy: a listener may change either or destroy the
    // event's owner.
    void Invoke(const std::string& name, Extra... extra)
    {
        auto sent = calls;
        auto copy = listeners;
        for (const Entry& e : copy)
            if (e.fn) e.fn(name, extra...);
        for (const EventList::Call& c : sent)
            if (GameObject* go = c.target.Get())
                go->SendMessage(c.op, std::holds_alternative<std::monostate>(c.arg) ? Arg(name) : c.arg,
                                SendMode::RequireReceiver);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners;
    int next = 1;
};

using StringEvent = NameEvent<>;
using StringAsyncEvent = NameEvent<const std::shared_ptr<AsyncOperation>&>;

template <class... Extra>
struct FieldCodec<NameEvent<Extra...>> {
    static bool Load(NameEvent<Extra...>& v, const Json& j, LoadContext* ctx, std::string& err)
    {
        EventList read;
        if (!FieldCodec<EventList>::Load(read, j, ctx, err)) return false;
        v.calls = std::move(read.calls);
        return true;
    }
    static void Remap(NameEvent<Extra...>& v, const RemapFn& remap)
    {
        EventList list;
        list.calls = std::move(v.calls);
        FieldCodec<EventList>::Remap(list, remap);
        v.calls = std::move(list.calls);
    }
};
