#pragma once
// Lists of pointers whose items leave a gap (nullptr) in constant time when they go, each item
// knowing its own place; now and then the gaps are closed and every item told its new place.

#include <cstddef>
#include <vector>

template <class T, class SetIndex>
void CloseGaps(std::vector<T*>& items, size_t& gaps, SetIndex setIndex)
{
    size_t w = 0;
    for (T* item : items)
        if (item) {
            setIndex(*item, w);
            items[w++] = item;
        }
    items.resize(w);
    gaps = 0;
}
