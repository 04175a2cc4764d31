#pragma once

// What the selection and addition tests share: a document of the host's
// factory, layers of round flashes, real boards read through _readGerbData,
// and the invariant checker run after every call of the random sequence.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/plugin_contract.h"
#include "document/work/pcb_work.h"
#include "document/exports/read_exports.h"
#include "document/exports/selection_exports.h"
#include "document/work/settings.h"
#include "document/exports/work_exports.h"
#include "document/work/work_selection.h"
#include "test_support.h"

namespace dova::test {

using namespace dova::boardcore;

// Kind codes of the geo_point shapes the drawing tools add (and the QR
// code's neighbours), with the points each reads.
struct drawn_kind {
    int32_t code;
    int32_t points;
};
inline constexpr std::array<drawn_kind, 11> drawn_kinds{{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {6, 4}, {7, 3},
                                                         {8, 3}, {11, 4}, {12, 4}, {17, 3}}};

// A document of the host's factory (the main application mode), destroyed
// with _destroyObj.
struct host_document {
    host_document() {
        int32_t out = -1;
        handle = _ssgetWorkO2(400, 400, &out, nullptr, 2);
    }
    ~host_document() { _destroyObj(handle); }
    host_document(const host_document&) = delete;
    host_document& operator=(const host_document&) = delete;
    pcb_work& operator*() const { return *static_cast<pcb_work*>(handle); }
    pcb_work* operator->() const { return static_cast<pcb_work*>(handle); }
    void* handle = nullptr;
};

// A new last layer of the kind; in an empty document the two pad layers
// come first, as the host sees it.
inline gbr_layer& new_layer(pcb_work& w, const char* name, int32_t kind = 0) {
    return *w.layer(w.add_layer(name, kind));
}

// A dark round flash of the diameter at p, in the layer's first sub-layer;
// the new item.
inline gbr_item* add_round(gbr_layer& l, geo_point p, double diameter = 0.1) {
    const int32_t number = l.dcode_table->find_or_make_round(diameter)->number();
    gbr_sublayer& sub = l.first_sublayer();
    sub.add_flash(number, polarity_dark, p.x, p.y, 0.0);
    return sub.items.back().get();
}

// Every item of the layer selected, whatever its flags, in item order.
inline void select_every(gbr_layer& l) {
    for (const auto& sub : l.sublayers) {
        sub->selected.clear();
        for (const item_ptr& item : sub->items) sub->selected.push_back(item.get());
    }
}

inline int32_t selected_count(const gbr_layer& l) {
    int32_t n = 0;
    for (const auto& sub : l.sublayers) n += static_cast<int32_t>(sub->selected.size());
    return n;
}

// Reads one fixture file into the document as the open dialog does:
// visible, of the kind.
inline int32_t read_fixture(void* work, const std::string& file, int32_t kind) {
    const std::string s = fixture(file).string();
    const std::u16string path(s.begin(), s.end());  // the fixtures' paths are ASCII
    GerberReadOptions options;
    options.layer_kind = kind;
    options.draw_flag = 1;
    return _readGerbData(work, path.c_str(), nullptr, 1, &options);
}

// The invariants every sequence of calls keeps: every item in at most one
// sub-layer, every selected item in its own sub-layer's list, the undo
// flags as the steps say, at most max_layers layers. Empty when they hold,
// else what broke.
inline std::string broken_invariant(void* work) {
    const pcb_work& w = *static_cast<pcb_work*>(work);
    if (w.layer_count() > max_layers) return "too many layers";
    std::set<const gbr_item*> seen;
    for (const layer_ptr& l : w.layers) {
        for (const auto& sub : l->sublayers) {
            std::set<const gbr_item*> own;
            for (const item_ptr& item : sub->items) {
                if (!seen.insert(item.get()).second) return "an item in two sub-layers of " + l->name;
                own.insert(item.get());
            }
            for (const gbr_item* item : sub->selected)
                if (!own.contains(item)) return "a selected item outside its sub-layer in " + l->name;
        }
    }
    uint8_t can_undo = 9, can_redo = 9;
    _EDIT_canUnDoReDo(work, &can_undo, &can_redo);
    const int32_t index = w.history.index();
    const auto steps = static_cast<int32_t>(w.history.step_count());
    if ((can_undo == 1) != (index >= 0 && index < steps)) return "can-undo differs from the steps";
    if ((can_redo == 1) != (index >= -1 && index < steps - 1)) return "can-redo differs from the steps";
    return {};
}

}  // namespace dova::test
