#pragma once
// Callbacks added in code, each with an id to take it off again. They run from a copy, so a
// callback may add or remove callbacks, or destroy what holds the list.

#include <functional>
#include <utility>
#include <vector>

class Listeners {
public:
    int Add(std::function<void()> fn)  // an id for Remove
    {
        list.push_back({next, std::move(fn)});
        return next++;
    }
    void Remove(int id)
    {
        std::erase_if(list, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { list.clear(); }
    size_t Count() const { return list.size(); }
    void Run() const
    {
        auto copy = list;
        for (const Entry& e : copy)
            if (e.fn) e.fn();
    }

private:
    struct Entry {
        int id;
        std::function<void()> fn;
    };
    std::vector<Entry> list;
    int next = 1;
};
