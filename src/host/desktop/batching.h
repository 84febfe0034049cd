#pragma once
// Which quads of a frame may share a draw. Pure and header-only so the unit
// tests can reach it.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "host/desktop/layout.h"

namespace desktop {

struct BatchItem {
    size_t key = 0;        // items of one key can be drawn together
    Rect bounds;           // where it draws
    bool mayMove = false;  // may be drawn before items it does not overlap
};

// The items in batches, each batch in drawing order: an item joins the last
// batch of its key when no item in a later batch overlaps it (an item that
// may not move joins only the batch just before it), so every two items
// that overlap are drawn in the order given.
inline std::vector<std::vector<size_t>> Batches(const std::vector<BatchItem>& items) {
    std::vector<std::vector<size_t>> batches;
    std::vector<size_t> keys;  // each batch's key
    for (size_t i = 0; i < items.size(); ++i) {
        std::vector<size_t>* home = nullptr;
        for (size_t k = batches.size(); k-- > 0;) {
            if (keys[k] == items[i].key) {
                home = &batches[k];
                break;
            }
            if (!items[i].mayMove ||
                std::any_of(batches[k].begin(), batches[k].end(),
                            [&](size_t j) { return items[i].bounds.Overlaps(items[j].bounds); }))
                break;
        }
        if (!home) {
            keys.push_back(items[i].key);
            home = &batches.emplace_back();
        }
        home->push_back(i);
    }
    return batches;
}

}  // namespace desktop
