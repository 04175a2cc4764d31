/*
 * Answers boardcore's part calls from lists that a test fills in beforehand. install puts seven
 * static functions into the export table. Each one passes its arguments to the recording boardcore
 * first, then reads or changes the single shared instance. A store, delete, rename or break apart
 * changes those lists, so the next listing a window asks for shows the result. A test resets the
 * instance, sets the answers, runs the window over the installed table and then compares `sent`.
 */
#pragma once

// The two libraries of boardcore over the recording boardcore: a template
// library whose summary the test sets (code 2 hands it out, last template
// first as boardcore lists), matches answered from a queue (code 6), the
// store's result (code 11); the named objects' names (operation 2) with
// delete, rename and clear; a board of parts whose build adds one part of
// a new group. Every call is logged by the recording boardcore and the
// interesting ones decoded in `sent`.

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "common/part_list_record.h"
#include "common/part_template_summary.h"
#include "fake_boardcore.h"

namespace dova::test {

class scripted_library {
public:
    // The table functions are static and get no object passed in, so they find their state here.
    // One instance serves the whole process: what a test leaves in it is still there for the next
    // one until reset.
    static scripted_library& instance() {
        static scripted_library s;
        return s;
    }

    // A listing hands out pads as pads_count and ready as outline_count.
    struct template_row {
        std::string name;
        int32_t pads = 0;
        int32_t ready = 0;
    };
    std::vector<template_row> templates;  // in list order (index 0 first)
    std::deque<int64_t> match_results;    // code 6, one per call; -1 when empty
    // A value of 3 or more also puts the new template into the list; a lower one is returned with
    // the list unchanged.
    int64_t store_result = 3;             // code 11
    int64_t open_result = 1;              // code 31
    std::vector<std::string> names;       // named objects, newest first
    std::vector<part_list_record> parts;  // the board's parts
    std::vector<int32_t> pads_left;       // _getLayerObjNum(0) per call; the last repeats
    std::vector<int32_t> selected_left;
    std::vector<std::string> sent;

    // Assigning a fresh object also restarts the group numbers and layer counts, and frees the
    // arrays handed out so far, so no pointer from an earlier listing may be used afterwards.
    void reset() { *this = scripted_library(); }
    // The layer counts above start again from their first value.
    void restart_layer_counts() { layer_calls_ = 0; }

    // The recording entries go in first; filling the table after these assignments would put the
    // recording ones back over them.
    static void install(BoardcoreExportTable& core) {
        fill_boardcore_table(core);
        core._select_Named_Part = named_part;
        core._select_Named = named;
        core._getPtocs = get_ptocs;
        core._s_gbr_to_cad = to_cad;
        core._givePsName_single = give_single;
        core._all_funs_type = all_funs;
        core._getLayerObjNum = layer_items;
    }

private:
    using X = boardcore_export;

    // The meaning of e and p8 depends on the code: e is a template index for 5 and a number of
    // paths for 366.
    static int64_t named_part(void* work, int32_t code, int32_t e, int32_t a4, int32_t a5, int32_t a6, int32_t a7, void* p8,
                              const char* p9, void* p10, void* p11, void* p12) {
        fake_boardcore::instance().call<X::_select_Named_Part>(work, code, e, a4, a5, a6, a7, p8, p9, p10, p11, p12);
        scripted_library& s = instance();
        switch (code) {
        case 2: {
            // The rows stay in the instance because the caller reads them after the return. Their
            // names point into `templates`, so they hold only until that list changes or is listed
            // again.
            s.rows_.clear();
            for (const template_row& t : s.templates) {
                PartTemplateSummary r;
                r.name = t.name.c_str();
                r.pads_count = t.pads;
                r.outline_count = t.ready;
                s.rows_.push_back(r);
            }
            if (s.rows_.empty()) return 0;
            *static_cast<PartTemplateSummary**>(p8) = s.rows_.data();
            return static_cast<int64_t>(s.rows_.size());
        }
        case 5:
            s.sent.push_back("edit " + std::to_string(e) + " op " + std::to_string(a7) + " " +
                             (p8 != nullptr ? static_cast<const char*>(p8) : "") + " " + (p9 != nullptr ? p9 : ""));
            // Only operation 0 deletes; other operations, and an index outside the list, are just
            // logged.
            if (a7 == 0 && e >= 0 && e < static_cast<int32_t>(s.templates.size())) s.templates.erase(s.templates.begin() + e);
            return 0;
        case 6: {
            double precision = 0.0;
            std::memcpy(&precision, p8, sizeof precision);
            s.sent.push_back("match " + std::to_string(e) + " mode " + std::to_string(a4) + " layer " + std::to_string(a5));
            if (s.match_results.empty()) return -1;
            const int64_t r = s.match_results.front();
            s.match_results.pop_front();
            return r;
        }
        case 11:
            s.sent.push_back(std::string("store ") + static_cast<const char*>(p8));
            // The new template goes in at index 0 with fixed counts of 2 and 1, whatever is
            // selected, so a template that was at index 0 is at 1 afterwards.
            if (s.store_result >= 3) s.templates.insert(s.templates.begin(), {static_cast<const char*>(p8), 2, 1});
            return s.store_result;
        case 31:
            s.sent.push_back("open " + std::to_string(e));
            return s.open_result;
        case 366: {
            std::string line = "merge";
            const auto* paths = static_cast<const char* const*>(p8);
            // p8 is an array of e path strings; with e = 2 and the paths a and b the line is
            // "merge a b".
            for (int32_t k = 0; k < e; ++k) line += std::string(" ") + paths[k];
            s.sent.push_back(line);
            return 0;
        }
        default:
            s.sent.push_back("code " + std::to_string(code));
            return 0;
        }
    }
    static int64_t named(void* work, int32_t op, int32_t a, int32_t b, int32_t c, double* p6, void** p7) {
        fake_boardcore::instance().call<X::_select_Named>(work, op, a, b, c, p6, p7);
        scripted_library& s = instance();
        switch (op) {
        case 2:
            // The pointers lead into the strings of `names`, so a delete, rename or clear makes
            // the array stale until the next listing.
            s.name_ptrs_.clear();
            for (const std::string& n : s.names) s.name_ptrs_.push_back(n.c_str());
            if (s.names.empty()) return 0;
            *reinterpret_cast<const char***>(p7) = s.name_ptrs_.data();
            return static_cast<int64_t>(s.names.size());
        case 5:
            s.sent.push_back("delete " + std::to_string(a));
            if (a >= 0 && a < static_cast<int32_t>(s.names.size())) s.names.erase(s.names.begin() + a);
            return 0;
        case 101:
            // For a rename p7 is the new text itself, despite its type; for operation 2 it is the
            // place that receives the array's address.
            s.sent.push_back("rename " + std::to_string(a) + " " + reinterpret_cast<const char*>(p7));
            if (a >= 0 && a < static_cast<int32_t>(s.names.size())) s.names[static_cast<std::size_t>(a)] = reinterpret_cast<const char*>(p7);
            return 0;
        case -1:
            s.sent.push_back("clear");
            s.names.clear();
            return 0;
        default: return 0;
        }
    }
    static part_list_record* get_ptocs(void* work, int32_t* count) {
        fake_boardcore::instance().call<X::_getPtocs>(work, count);
        scripted_library& s = instance();
        // The caller gets a copy: its writes don't reach `parts`, and later changes to `parts`
        // show only after another call, which may also move the array.
        s.handed_ = s.parts;
        if (count) *count = static_cast<int32_t>(s.handed_.size());
        return s.handed_.empty() ? nullptr : s.handed_.data();
    }
    static int32_t to_cad(void* work, int32_t op, void* list) {
        fake_boardcore::instance().call<X::_s_gbr_to_cad>(work, op, list);
        scripted_library& s = instance();
        std::string line = "to_cad " + std::to_string(op);
        if (op == 5001) {
            part_list_record p{};
            // The number is raised before use, so the first part built after a reset gets group
            // 101.
            p.group = ++s.last_group_;
            s.parts.push_back(p);
        }
        if (op == 5009) {
            std::vector<int32_t> gone;
            // The list holds zero-based part positions and ends at the first negative number.
            for (const int32_t* q = static_cast<const int32_t*>(list); *q >= 0; ++q) gone.push_back(*q);
            for (int32_t g : gone) line += " " + std::to_string(g);
            // Erasing from the back keeps the remaining positions right: for 0, 2, -1 part 2 goes
            // first, then part 0. This needs an ascending list with positions inside `parts`.
            for (auto it = gone.rbegin(); it != gone.rend(); ++it) s.parts.erase(s.parts.begin() + *it);
        }
        s.sent.push_back(line);
        return 0;
    }
    static void give_single(void* work, int32_t n, const double* values, int32_t op) {
        fake_boardcore::instance().call<X::_givePsName_single>(work, n, values, op);
        char text[96];
        // Only the first value is logged; a null pointer shows as -1.
        std::snprintf(text, sizeof text, "tolerance op %d part %d %.6g", op, n, values != nullptr ? values[0] : -1.0);
        instance().sent.push_back(text);
    }
    static int32_t all_funs(void* work, int32_t op, int32_t* ints, double* doubles, void* last) {
        fake_boardcore::instance().call<X::_all_funs_type>(work, op, ints, doubles, last);
        std::string line = "display " + std::to_string(op);
        // A non-null ints must hold at least six numbers, as six are logged whatever the
        // operation.
        for (int k = 0; ints != nullptr && k < 6; ++k) line += " " + std::to_string(ints[k]);
        instance().sent.push_back(line);
        return 0;
    }
    static int32_t layer_items(void* work, int32_t layer, int32_t* selected) {
        fake_boardcore::instance().call<X::_getLayerObjNum>(work, layer, selected);
        scripted_library& s = instance();
        const auto pick = [&](const std::vector<int32_t>& v) {
            if (v.empty()) return 0;
            // With 9, 4 in the list the calls give 9, 4, 4 and so on. The empty case is handled
            // before this, since size() - 1 would wrap round there.
            return v[std::min(s.layer_calls_, v.size() - 1)];
        };
        const int32_t items = pick(s.pads_left);
        if (selected) *selected = pick(s.selected_left);
        // Both lists share this counter, raised once both are read, so an item count and its
        // selected count come from the same step. The layer number plays no part in the choice.
        ++s.layer_calls_;
        return items;
    }

    std::vector<PartTemplateSummary> rows_;
    std::vector<const char*> name_ptrs_;
    std::vector<part_list_record> handed_;
    int32_t last_group_ = 100;
    std::size_t layer_calls_ = 0;
};

}  // namespace dova::test
