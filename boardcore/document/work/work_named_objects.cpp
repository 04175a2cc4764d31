// The named-object library: outlines of selections kept under a name in
// the user files, listed newest first, drawn as small pictures, renamed,
// deleted, stamped back into a layer or put in place of a selection.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/work_part_library_p.h"
#include "geometry/shape_list.h"
#include "model/gbr_sublayer.h"
#include "model/host_primitives.h"
#include "model/item_shapes.h"
#include "selection/items_min_area_rect.h"

namespace dova::boardcore {

namespace {

// Command numbers of _select_Named.
constexpr int32_t named_delete_all = -1;
constexpr int32_t named_store = 1;
constexpr int32_t named_list = 2;
constexpr int32_t named_picture = 3;
constexpr int32_t named_delete = 5;
constexpr int32_t named_place = 6;
constexpr int32_t named_stamp = 11;
constexpr int32_t named_rename = 101;
constexpr int32_t named_preview = 166;

// The picture's colours: dark shapes, and clear ones cut out of them.
constexpr uint32_t picture_dark = 0xff;
constexpr uint32_t picture_clear = 0;
constexpr int32_t draw_filled = 0;

// The name array of command 2: its own copies, valid until the next list.
std::vector<std::string> listed_names;
// Points into the strings of listed_names, so the two are always rebuilt together, the strings
// first.
std::vector<const char*> listed_name_pointers;

// The picture of command 3, shared by every document.
kept_preview_object named_picture_object;

bool read_named(std::istream& in, named_object_library& library) { return read_named_objects(in, library); }

// The entry that index a (counted from the newest) names, or null.
named_object* entry_at(named_object_library& library, int32_t a) {
    // Entries are appended, so the newest sits last: with 5 entries, a = 0 gives i = 4, a = 4
    // gives 0, and a = 5 gives -1, which is refused below. The signed 64-bit arithmetic keeps an
    // empty library from wrapping round to a huge index.
    const int64_t i = static_cast<int64_t>(library.size()) - a - 1;
    if (a < 0 || i < 0 || i >= static_cast<int64_t>(library.size())) return nullptr;
    return &library[static_cast<size_t>(i)];
}

// Loads the file when the library is empty; whether the file may be
// written afterwards.
bool load_named(named_object_library& library) {
    // Entries in memory take precedence over the file, which is not read again until the library
    // is empty.
    if (!library.empty()) return true;
    return load_library_file(named_objects_path(), library, read_named) != library_file_state::unreadable;
}

// Writes the library unless the file holds something that cannot be read.
bool save_named(const named_object_library& library) {
    const std::filesystem::path file = named_objects_path();
    // Tested before anything is serialised, so a refused file keeps its bytes.
    if (!library_file_replaceable<named_object_library>(file, read_named)) return false;
    std::ostringstream bytes(std::ios::binary);
    return write_named_objects(bytes, library) && save_library_bytes(file, std::move(bytes).str());
}

// The layer command 11 stamps into: the last net-object layer, else the
// current layer, else the first visible, editable one.
gbr_layer* stamp_layer(pcb_work& w, int32_t& index) {
    // Searched from the end, so the last such layer wins. The index is set in the same expression
    // as the lookup and keeps the caller's value when no layer qualifies.
    for (int32_t i = w.layer_count() - 1; i >= 0; --i)
        if (w.layers[static_cast<size_t>(i)]->kind == layer_kind_net_objects) return w.layer(index = i);
    if (w.cur_layer >= 0) return w.layer(index = w.cur_layer);
    for (int32_t i = 0; i < w.layer_count(); ++i) {
        const gbr_layer& l = *w.layers[static_cast<size_t>(i)];
        if (l.visible && l.editable) return w.layer(index = i);
    }
    return nullptr;
}

}  // namespace

void draw_shapes(boardpaint_api::draw_handle o, const Tbase_shapeEx& list, uint32_t dark, uint32_t clear) {
    const boardpaint_table& t = boardpaint_entries();
    const std::vector<int32_t>& tags = list.tags();
    for (int32_t i = 0; i < list.size(); ++i) {
        // The tag list may be shorter than the shape list; a shape without a tag counts as dark.
        // Only a negative tag means clear.
        const bool negative = static_cast<size_t>(i) < tags.size() && tags[static_cast<size_t>(i)] < 0;
        // The colour is set for each shape, and shapes are drawn in list order, so a clear shape
        // cuts only what was drawn before it.
        t.setC(o, negative ? clear : dark);
        t.drawObjLine(o, &list.entry(i));
    }
}

kept_preview_object::~kept_preview_object() {
    if (handle && boardpaint_entries().DestroyDrawObj) boardpaint_entries().DestroyDrawObj(handle);
}

boardpaint_api::draw_handle preview_draw_object(boardpaint_api::draw_handle& object, int32_t width, int32_t height) {
    const boardpaint_table& t = boardpaint_entries();
    // The destroy entry is required even before the first creation, so no object is made that
    // could not be released later.
    if (!t.getDrawObj || !t.getimgwidth || !t.getimgheight || !t.DestroyDrawObj) return nullptr;
    if (object && (t.getimgwidth(object) != width || t.getimgheight(object) != height)) {
        t.DestroyDrawObj(object);
        // Nulled before the new object is requested: if creation fails, the caller's handle is
        // null and not one already destroyed.
        object = nullptr;
    }
    if (!object) object = t.getDrawObj(width, height);
    return object;
}

int64_t preview_result(boardpaint_api::draw_handle object, const int32_t* step_and_stride, uint8_t* pixels) {
    const boardpaint_table& t = boardpaint_entries();
    // Two ways out: without a step and stride the result is the bitmap handle as an integer; with
    // them the pixels are written to the caller's buffer and the result is 1.
    if (!step_and_stride) return t.getWinBmp ? static_cast<int64_t>(reinterpret_cast<intptr_t>(t.getWinBmp(object))) : 0;
    if (!pixels || !t.wdisplayImage2) return 0;
    t.wdisplayImage2(object, pixels, 0, step_and_stride[0], step_and_stride[1]);
    return 1;
}

// Fills out with the selection's centre in [0] and [1], the outline's angle in [2] and the
// selection's angle in [3], so it needs room for four doubles. The last two are written only when
// there is a non-empty outline. The result is the number of records made from that outline.
int64_t placement_preview(pcb_work& w, double* out, const Tbase_shapeEx* outline, host_primitive** records) {
    gbr_layer* target = selection_target_layer(w);
    if (!target || !out) return 0;
    // Held for the whole call because items below keeps only raw pointers into it.
    const item_list selection = selected_items_of(*target);
    std::vector<gbr_item*> items;
    for (const item_ptr& item : selection) items.push_back(item.get());
    std::vector<geo_point> points;
    double selection_angle = 0.0;
    geo_point centre{out[0], out[1]};
    items_min_area_rect(items, points, selection_angle, centre);
    out[0] = centre.x;
    out[1] = centre.y;
    if (!outline || outline->size() == 0) return 0;
    // A copy is moved, so the library's outline never drifts by rounding.
    Tbase_shapeEx moved = copy_of(*outline);
    std::vector<geo_point> corners;
    geo_point c{};
    double width = 0.0, height = 0.0, angle = 0.0;
    moved.get_min_area_rect(corners, c, width, height, angle);
    out[2] = angle;
    out[3] = selection_angle;
    // Puts the centre of the outline's rectangle at the origin, so the records are relative to
    // that centre and not to where the outline was drawn.
    moved.move_by({-c.x, -c.y});
    host_primitive* made = nullptr;
    const int32_t n = export_primitives(moved, made, 2);
    if (records && n > 0) *records = made;
    return n;
}

// The meaning of p6 and p7 depends on the command. p7 is the name text itself for store and
// rename, the place for the name array for list, the pixel buffer for the picture, the address of
// an angle for place, and the place for the records for preview. Where a is used, it counts
// entries from the newest, starting at 0.
int64_t pcb_work::named_objects_command(int32_t command, int32_t a, int32_t b, int32_t c, double* p6, void** p7) {
    named_object_library& library = named_objects;
    switch (command) {
        case named_delete_all: {
            const std::filesystem::path file = named_objects_path();
            library.clear();
            if (!library_file_replaceable<named_object_library>(file, read_named)) return 0;
            // If the empty library cannot be written, the file is removed instead; otherwise the
            // next load, finding the library empty, would bring the old entries back.
            if (!save_named(library)) {
                std::error_code ec;
                std::filesystem::remove(file, ec);
            }
            return 0;
        }
        case named_store: {
            const char* name = reinterpret_cast<const char*>(p7);
            // The stored entries must be in memory before one is added, since saving writes the
            // whole library and would otherwise replace the file with the new entry alone.
            if (!load_named(library)) return 0;
            std::vector<gbr_item*> selected;
            for (const layer_ptr& l : layers)
                if (l->visible && l->editable) l->collect_selected_items(selected);
            if (selected.empty()) return 0;
            named_object& made = library.emplace_back();
            items_to_shapes(selected, made.outline);
            made.name = name ? name : "";
            if (save_named(library)) return 1;
            // Takes the new entry off again, so memory does not offer an object that was not
            // saved.
            library.pop_back();
            return 0;
        }
        case named_list: {
            load_named(library);
            std::printf("%s\r\n", platform::gbk_from_path(named_objects_path()).c_str());
            std::fflush(stdout);
            if (library.empty()) return 0;
            listed_names.clear();
            // Reversed, so a name's position in the array is the same a that the other commands
            // take.
            for (auto it = library.rbegin(); it != library.rend(); ++it) listed_names.push_back(it->name);
            listed_name_pointers.clear();
            // Collected only after the last string is in place, because growth of listed_names
            // could move the characters.
            for (const std::string& n : listed_names) listed_name_pointers.push_back(n.c_str());
            if (p7) *reinterpret_cast<const char***>(p7) = listed_name_pointers.data();
            return static_cast<int64_t>(listed_names.size());
        }
        case named_picture: {
            // Nothing is loaded here or in the later commands; they work on entries that an
            // earlier store or list brought into memory.
            const named_object* e = entry_at(library, a);
            if (!e || e->outline.size() == 0) return 0;
            const boardpaint_api::draw_handle o = preview_draw_object(named_picture_object.handle, b, c);
            const boardpaint_table& t = boardpaint_entries();
            if (!o || !t.clearImage || !t.setC || !t.setDrawMode || !t.setLogicRec || !t.drawObjLine) return 0;
            t.clearImage(o);
            t.setC(o, picture_dark);
            t.setDrawMode(o, draw_filled);
            geo_rect box{};
            e->outline.get_bounds(box);
            const double w = box.x2 - box.x1;
            const double h = box.y2 - box.y1;
            // Leaves a quarter of the size free on each side: a box from 1 to 3 has w = 2, so the
            // view starts at 0.5 and is 3 wide, ending at 3.5.
            t.setLogicRec(o, box.x1 - 0.25 * w, box.y1 - 0.25 * h, 1.5 * w, 1.5 * h);
            draw_shapes(o, e->outline, picture_dark, picture_clear);
            int32_t step_and_stride[2] = {};
            // p6 carries two 32-bit integers in the space of one double, hence the byte copy. A
            // null p6 asks for the bitmap handle instead.
            if (p6) std::memcpy(step_and_stride, p6, sizeof step_and_stride);
            return preview_result(o, p6 ? step_and_stride : nullptr, reinterpret_cast<uint8_t*>(p7));
        }
        case named_delete: {
            const int64_t i = static_cast<int64_t>(library.size()) - a - 1;
            if (!entry_at(library, a)) return 0;
            // Older entries move up by one for the caller: after a = 1 is deleted, what was a = 2
            // answers to a = 1, so an earlier list no longer matches.
            library.erase(library.begin() + i);
            save_named(library);
            return 0;
        }
        case named_place: {
            const named_object* e = entry_at(library, a);
            gbr_layer* target = selection_target_layer(*this);
            if (!e || !target || !p6 || !p7) return 0;
            double angle = 0.0;
            // p7 is the address of a double here, not of a pointer, so its bytes are copied out.
            std::memcpy(&angle, p7, sizeof angle);
            // Opened only after the arguments have passed, so a refused command adds no step to
            // the history.
            edit_step* step = history.begin_step();
            return target->replace_selected_with_outline(e->outline, *step, {p6[0], p6[1]}, angle);
        }
        case named_stamp: {
            int32_t index = -1;
            gbr_layer* target = stamp_layer(*this, index);
            // Printed before the checks, so -1 appears when no layer qualifies.
            std::printf("add named to lay: %d\r\n", index);
            std::fflush(stdout);
            const named_object* e = entry_at(library, a);
            if (!e || !target) return 0;
            // The stored outline goes back where it was drawn: its
            // rectangle's centre is both what the placement takes away and
            // where it puts it.
            std::vector<geo_point> corners;
            geo_point centre{};
            double w = 0.0, h = 0.0, angle = 0.0;
            e->outline.get_min_area_rect(corners, centre, w, h, angle);
            edit_step* step = history.begin_step();
            // The rectangle's own angle is not passed on; 0.0 asks for no turn.
            return target->replace_selected_with_outline(e->outline, *step, centre, 0.0);
        }
        case named_rename: {
            named_object* e = entry_at(library, a);
            if (!e) return 0;
            const std::string before = e->name;
            e->name = p7 ? reinterpret_cast<const char*>(p7) : "";
            // The old name returns when saving fails, keeping memory in line with the file.
            if (!save_named(library)) e->name = before;
            return 0;
        }
        case named_preview: {
            const named_object* e = entry_at(library, a);
            // An index that names no entry still gets the selection's centre in p6, with 0
            // records.
            return placement_preview(*this, p6, e ? &e->outline : nullptr, reinterpret_cast<host_primitive**>(p7));
        }
        default:
            return 0;
    }
}

}  // namespace dova::boardcore
