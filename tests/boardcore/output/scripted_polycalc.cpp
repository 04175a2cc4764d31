// A stand-in of polycalc for the kernel's offset and polarity callers: lists
// keep the objects added to them and read them back in order; the offset
// grows each polygon's box by the distance and then appends whatever the
// test scripted; the polarity resolution keeps the dark objects and turns
// each clear rectangle into a hole; the separation puts every object into
// one group. What the calls received is recorded for
// the test to inspect. A test can make the operations fail: they return 0
// and leave their results as they were, as polycalc's do (or only the
// union fails).
#include <cstdint>
#include <vector>

#include "common/dova_export.h"
#include "scripted_polycalc.h"

namespace {

using object = scripted_object;

struct list {
    std::vector<object> objects;
    size_t cursor = 0;
    int32_t tag = 0;
};

std::vector<object> scripted;      // appended to every offset result
std::vector<int32_t> seen_tags;    // tags of the last resolved source
std::vector<int32_t> seen_kinds;
std::vector<object> united;       // the source of the last union
std::vector<int32_t> join_types;   // every join type set
std::vector<object> pad_search_inputs[4];  // the four lists of the last pad search
double last_offset = 0.0;
int32_t lists_alive = 0;
bool failing = false;  // the operations report failure and leave their results alone
bool failing_union = false;  // only the union reports failure

using progress_fn = int32_t (*)(uint32_t, uint32_t, uint32_t);

object& add(void* l, int32_t kind) {
    auto& L = *static_cast<list*>(l);
    L.objects.push_back({});
    L.objects.back().kind = kind;
    L.objects.back().tag = L.tag;
    return L.objects.back();
}

}  // namespace

// Test controls.
DOVA_EXPORT void scripted_clear() noexcept { scripted.clear(); }
DOVA_EXPORT void scripted_add_polygon(const geo_point* p, int32_t n, int32_t tag) noexcept {
    scripted.push_back({2, tag, std::vector<geo_point>(p, p + n), {}, {}, {}, 0.0});
}
DOVA_EXPORT void scripted_add_arc_polygon(const arc_vertex* v, int32_t n, int32_t tag) noexcept {
    scripted.push_back({5, tag, {}, std::vector<arc_vertex>(v, v + n), {}, {}, 0.0});
}
DOVA_EXPORT const std::vector<int32_t>* scripted_seen_tags() noexcept { return &seen_tags; }
DOVA_EXPORT const std::vector<int32_t>* scripted_seen_kinds() noexcept { return &seen_kinds; }
DOVA_EXPORT const std::vector<scripted_object>* scripted_united() noexcept { return &united; }
DOVA_EXPORT std::vector<int32_t>* scripted_join_types() noexcept { return &join_types; }
DOVA_EXPORT double scripted_last_offset() noexcept { return last_offset; }
DOVA_EXPORT int32_t scripted_lists_alive() noexcept { return lists_alive; }
DOVA_EXPORT void scripted_set_failing(bool fail) noexcept { failing = fail; }
DOVA_EXPORT void scripted_set_failing_union(bool fail) noexcept { failing_union = fail; }

DOVA_EXPORT const char* _ac_code_cp(const char*, const void*, const void*, const void*) noexcept { return "fake"; }
DOVA_EXPORT void* _ac_code_Nw(int64_t, int32_t) noexcept {
    ++lists_alive;
    return new list;
}
DOVA_EXPORT void _ac_code_Dl(void* l) noexcept {
    if (!l) return;
    --lists_alive;
    delete static_cast<list*>(l);
}
DOVA_EXPORT void _ac_code_StDta(void* l, int32_t tag) noexcept { static_cast<list*>(l)->tag = tag; }
DOVA_EXPORT void _ac_code_mru(void* l, const geo_point* c, double d) noexcept {
    object& o = add(l, 1);
    o.a = *c;
    o.value = d;
}
DOVA_EXPORT void _ac_code_mpl(void* l, const geo_point* p, int32_t n) noexcept {
    add(l, 2).points.assign(p, p + n);
}
DOVA_EXPORT void _ac_code_iPlA(void* l, const arc_vertex* v, int32_t n) noexcept {
    add(l, 5).arcs.assign(v, v + n);
}
DOVA_EXPORT void _ac_code_iarc(void* l, const arc_vertex* v) noexcept { add(l, 7).arcs.assign(v, v + 1); }
DOVA_EXPORT void _ac_code_iLn(void* l, const geo_point* a, const geo_point* b, double w) noexcept {
    object& o = add(l, 3);
    o.a = *a;
    o.b = *b;
    o.value = w;
}
DOVA_EXPORT void _ac_code_iRc(void* l, double x1, double y1, double x2, double y2) noexcept {
    object& o = add(l, 4);
    o.a = {x1, y1};
    o.b = {x2, y2};
}
DOVA_EXPORT void _ac_code_GSt(void* l) noexcept { static_cast<list*>(l)->cursor = 0; }
DOVA_EXPORT int32_t _ac_code_GSp(void* l, geo_point* a, geo_point* b, double* va, double* vb, int32_t* tag,
                                 void** data, int32_t* count) noexcept {
    auto& L = *static_cast<list*>(l);
    if (L.cursor >= L.objects.size()) return 0;
    object& o = L.objects[L.cursor++];
    *a = o.a;
    *b = o.b;
    *va = *vb = o.value;
    *tag = o.tag;
    *data = nullptr;
    *count = 0;
    if (!o.points.empty()) {
        *data = o.points.data();
        *count = static_cast<int32_t>(o.points.size());
    } else if (!o.arcs.empty()) {
        *data = o.arcs.data();
        *count = static_cast<int32_t>(o.arcs.size());
    }
    return o.kind;
}

DOVA_EXPORT int32_t _ac_prc_obj_ofs(void* src, void* dst, double d, progress_fn progress) noexcept {
    last_offset = d;
    if (failing) return 0;
    for (const object& o : static_cast<list*>(src)->objects) {
        progress(0, 0, 0);
        if (o.kind != 2) continue;
        double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
        for (const geo_point& p : o.points) {
            x1 = p.x < x1 ? p.x : x1;
            y1 = p.y < y1 ? p.y : y1;
            x2 = p.x > x2 ? p.x : x2;
            y2 = p.y > y2 ? p.y : y2;
        }
        x1 -= d / 2, y1 -= d / 2, x2 += d / 2, y2 += d / 2;
        if (x2 <= x1 || y2 <= y1) continue;
        static_cast<list*>(dst)->tag = 1;
        add(dst, 2).points = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    }
    for (const object& o : scripted) static_cast<list*>(dst)->objects.push_back(o);
    return 1;
}

// The union gives back what the test scripted, tags as scripted. Like the
// real entry it takes no progress callback: its third word is ignored.
DOVA_EXPORT int32_t _ac_prc_objs_sidepol(void* src, void* dst, int64_t /*unused*/) noexcept {
    united = static_cast<list*>(src)->objects;
    if (failing || failing_union) return 0;
    for (const object& o : scripted) static_cast<list*>(dst)->objects.push_back(o);
    return 1;
}
DOVA_EXPORT void _ac_pol_ofset_type(int32_t join_type) noexcept { join_types.push_back(join_type); }

// The pad search keeps its four input lists and finds what the test
// scripted (nothing unless it scripted something, or when failing).
DOVA_EXPORT void _ac_prc_obj_findsmsd(void* first, void* second, void* third, void* fourth, void* result, uint32_t,
                                      int64_t, progress_fn) noexcept {
    void* inputs[4] = {first, second, third, fourth};
    for (int i = 0; i < 4; ++i) pad_search_inputs[i] = inputs[i] ? static_cast<list*>(inputs[i])->objects : std::vector<object>{};
    if (failing) return;
    for (const object& o : scripted) static_cast<list*>(result)->objects.push_back(o);
}
DOVA_EXPORT const std::vector<scripted_object>* scripted_pad_search_inputs() noexcept { return pad_search_inputs; }

DOVA_EXPORT int32_t _ac_prc_objs_pos(void* src, void* dst, progress_fn progress, double) noexcept {
    seen_tags.clear();
    seen_kinds.clear();
    progress(50, 0, 0);
    for (const object& o : static_cast<list*>(src)->objects) {
        seen_tags.push_back(o.tag);
        seen_kinds.push_back(o.kind);
    }
    if (failing) return 0;
    auto& D = *static_cast<list*>(dst);
    for (const object& o : static_cast<list*>(src)->objects) {
        if (o.tag >= 0) {
            D.objects.push_back(o);
        } else if (o.kind == 4) {
            D.tag = -1;
            add(dst, 2).points = {o.a, {o.b.x, o.a.y}, o.b, {o.a.x, o.b.y}};
        }
    }
    return 1;
}

// The common area: nothing in common, or failure when the test asks.
DOVA_EXPORT int32_t _ac_prc_obj_xor(void*, void*, void*, progress_fn) noexcept { return failing ? 0 : 1; }

// The rest of the entries the binder requires, doing nothing.
DOVA_EXPORT void _ac_code_St123() noexcept {}
DOVA_EXPORT void _ac_code_iLiA() noexcept {}
DOVA_EXPORT void _ac_give_sp_lname() noexcept {}
DOVA_EXPORT void _ac_code_Ebr() noexcept {}
DOVA_EXPORT void _ac_code_EbSub() noexcept {}
DOVA_EXPORT void _ac_code_Eodbpl() noexcept {}
DOVA_EXPORT void _ac_testgbr() noexcept {}
DOVA_EXPORT void _ac_code_Epf() noexcept {}
DOVA_EXPORT void _ac_code_GPl() noexcept {}
DOVA_EXPORT void _ac_code_GSp3() noexcept {}
DOVA_EXPORT void _ac_code_ResetIDsort() noexcept {}
DOVA_EXPORT void _ac_code_id_GSp() noexcept {}
DOVA_EXPORT void _ac_prc_objs_getconnects() noexcept {}
// Every object in one group.
DOVA_EXPORT int32_t _ac_prc_objs_separate(void* l, uint32_t* groups, int64_t /*unused*/) noexcept {
    if (failing) return 0;
    for (size_t i = 0; i < static_cast<list*>(l)->objects.size(); ++i) groups[i] = 1;
    return 1;
}
DOVA_EXPORT void _ac_prc_objs_separate_spizrol() noexcept {}
DOVA_EXPORT int32_t _ac_prc_objs_separate_spis(void* l, uint32_t* groups, int64_t unused) noexcept {
    return _ac_prc_objs_separate(l, groups, unused);
}
DOVA_EXPORT void _ac_prc_cut_pads() noexcept {}
DOVA_EXPORT void _ac_prc_objs_separate_findids() noexcept {}
DOVA_EXPORT void _ac_prc_objs_fromImage_sidepol() noexcept {}
DOVA_EXPORT void _ac_prc_objs_centerline_dis_gap() noexcept {}
DOVA_EXPORT void _ac_prc_objs_sidep_all() noexcept {}
DOVA_EXPORT void _ac_prc_objs_gap_max() noexcept {}
DOVA_EXPORT void _ac_prc_objs_gap_maxretf2() noexcept {}
DOVA_EXPORT void _ac_prc_objs_one_over_one() noexcept {}
DOVA_EXPORT void _ac_prc_pol_div() noexcept {}
DOVA_EXPORT void _ac_prc_pol_2pdiv() noexcept {}
DOVA_EXPORT void _ac_prc_obj_setbndflg() noexcept {}
DOVA_EXPORT void _ac_code_Gf3() noexcept {}
DOVA_EXPORT void _ac_adInfoTestA_out() noexcept {}
