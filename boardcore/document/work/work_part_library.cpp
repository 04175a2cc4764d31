// The part-template library: templates stored from the net-object group or
// from the selections of the two pad layers, listed with their sizes, drawn
// as pictures, reordered, renamed and deleted, merged from several files,
// edited in a temporary set of layers and placed over a selection. The
// library lives in a file the host names with each command.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/part_template_summary.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/work/work_part_library_p.h"
#include "geometry/shape_list.h"
#include "model/gbr_sublayer.h"
#include "model/item_shapes.h"
#include "model/layer_regions.h"

namespace dova::boardcore {

namespace {

// Command codes of _select_Named_Part.
constexpr int32_t part_store_group = 1;
constexpr int32_t part_load_and_list = 2;
constexpr int32_t part_list = 21;
constexpr int32_t part_picture = 3;
constexpr int32_t part_edit = 5;
constexpr int32_t part_place = 6;
constexpr int32_t part_store_selections = 11;
constexpr int32_t part_editor_open = 31;
constexpr int32_t part_editor_save = 32;
constexpr int32_t part_editor_close = 33;
constexpr int32_t part_replace_selection = 61;
constexpr int32_t part_preview = 166;
constexpr int32_t part_merge = 366;
constexpr int32_t part_cache_pads = 601;
constexpr int32_t part_drop_pad_cache = 602;
constexpr int32_t part_drop_extra_cache = 6001;

// Results of command 11.
constexpr int64_t stored_from_selections = 3;
constexpr int64_t no_selection_on_layer_0 = 2;
constexpr int64_t no_selection_on_layer_1 = 1;

// Sub-commands of command 5.
constexpr int32_t edit_remove = 0;
constexpr int32_t edit_row_up = 1;
constexpr int32_t edit_row_down = 2;
constexpr int32_t edit_to_front = 3;
constexpr int32_t edit_to_end = 4;
constexpr int32_t edit_rename = 10;

// Picture colours (0x00BBGGRR) and draw modes.
constexpr uint32_t pads_dark = 255;
// In 0x00BBGGRR order the low byte is red, so 255 is red, 0x00ff00 green and 0xff0000 blue; clear
// pads come out black.
constexpr uint32_t pads_clear = 0;
constexpr uint32_t extra_colour = 0xffffff;
constexpr uint32_t outline_dark = 0x00ff00;
constexpr uint32_t outline_clear = 0xff0000;
constexpr int32_t draw_filled = 0;
constexpr int32_t draw_lines = 1;
// Colours of the editor's layers.
constexpr uint32_t editor_pads_colour = 255;
constexpr uint32_t editor_outline_colour = 0x00ff00;
constexpr const char* editor_layer_name = "tmp";

// The list of commands 2 and 21, valid until the next list: rows point at
// names copied here, so a row never outlives its text.
std::vector<PartTemplateSummary> listed_rows;
std::vector<std::string> listed_row_names;

// The picture of command 3, shared by every document.
kept_preview_object part_picture_object;

bool read_parts(std::istream& in, part_template_library& library) { return read_part_templates(in, library); }

// Paths arrive from the host as GBK bytes. A null pointer gives an empty path, which
// save_part_templates refuses to write.
std::filesystem::path host_path(const void* text) {
    return text ? platform::path_from_gbk(static_cast<const char*>(text)) : std::filesystem::path();
}

// Entry numbers count from the end of the library, so 0 is the template stored last. With five
// templates, e = 0 gives index 4 and e = 4 gives index 0; e = 5 gives -1 and so null. The pointer
// refers into the vector and holds only until the library grows, shrinks or is reordered.
part_template* entry_at(part_template_library& library, int32_t e) {
    const int64_t i = static_cast<int64_t>(library.size()) - e - 1;
    if (e < 0 || i < 0 || i >= static_cast<int64_t>(library.size())) return nullptr;
    return &library[static_cast<size_t>(i)];
}

// Accepts null, so the result of entry_at can be passed straight in. The picture and editor
// commands rely on this check before they dereference outline_b.
bool has_pads(const part_template* t) { return t && t->outline_b && t->outline_b->size() > 0; }

// The result is a fresh list and never null, even for no items. A template stored here can
// therefore have an outline that is present but empty, which is why readers test size as well as
// the pointer.
std::shared_ptr<Tbase_shapeEx> shapes_of(std::span<gbr_item* const> items) {
    auto out = std::make_shared<Tbase_shapeEx>();
    items_to_shapes(items, *out);
    return out;
}

// A new last template of the pads and the drawing, named. Its third
// pattern comes from the first layer from index 2 on, not the net-object
// layer, that has a saved selection (or a selection): none without one.
void append_template(pcb_work& w, std::span<gbr_item* const> pads, std::span<gbr_item* const> drawing,
                     bool extra_from_saved, const void* name) {
    part_template& t = w.part_templates.emplace_back();
    t.outline_b = shapes_of(pads);
    t.outline_a = shapes_of(drawing);
    // The loop ends as soon as outline_c is set, so a later layer with a selection is ignored.
    // Indexes 0 and 1 are skipped because they hold the two pad layers.
    for (int32_t i = 2; i < w.layer_count() && !t.outline_c; ++i) {
        gbr_layer& l = *w.layers[static_cast<size_t>(i)];
        if (l.kind == layer_kind_net_objects) continue;
        std::vector<gbr_item*> items;
        if (extra_from_saved)
            l.collect_saved_selection(items);
        else
            l.collect_selected_items(items);
        if (!items.empty()) t.outline_c = shapes_of(items);
    }
    // A null name is stored as an empty one, because building a std::string from null is
    // undefined.
    t.name = name ? static_cast<const char*>(name) : "";
}

// Row r describes the template that entry_at finds for e = r, so the host can send a row number
// back as the entry number. Both orders have to change together.
int64_t list_rows(const part_template_library& library, void* out) {
    listed_rows.clear();
    listed_row_names.clear();
    // All names are copied before the first c_str is taken. Growing the vector moves its strings,
    // and a short string keeps its text inside itself, so pointers taken during this loop could
    // dangle.
    for (auto it = library.rbegin(); it != library.rend(); ++it) listed_row_names.push_back(it->name);
    for (size_t r = 0; r < library.size(); ++r) {
        const part_template& t = library[library.size() - r - 1];
        PartTemplateSummary row;
        row.name = listed_row_names[r].c_str();
        row.pads_count = t.outline_b ? t.outline_b->size() : 0;
        row.outline_count = t.outline_a ? t.outline_a->size() : 0;
        // The size shown is that of the drawing, not of the pads.
        if (t.outline_a && t.outline_a->size() > 0) {
            geo_rect box{};
            t.outline_a->get_bounds(box);
            row.width = box.x2 - box.x1;
            row.height = box.y2 - box.y1;
        }
        listed_rows.push_back(row);
    }
    // An empty library returns 0 and leaves the host's pointer as it was, so the host has to look
    // at the count first.
    if (listed_rows.empty()) return 0;
    if (out) *static_cast<PartTemplateSummary**>(out) = listed_rows.data();
    return static_cast<int64_t>(listed_rows.size());
}

// The caller must have checked has_pads, since outline_b is dereferenced without a test. Every
// call draws on the same shared object, so a canvas handle returned earlier shows the newest
// picture, not the one it was asked for.
int64_t draw_picture(const part_template& t, int32_t width, int32_t height, bool to_buffer, void* pixels,
                     int32_t step, int32_t stride) {
    const boardpaint_api::draw_handle o = preview_draw_object(part_picture_object.handle, width, height);
    const boardpaint_table& p = boardpaint_entries();
    // Every entry used directly below is checked first, which also meets the condition draw_shapes
    // sets for its caller. Nothing is drawn when one is absent.
    if (!o || !p.clearImage || !p.setC || !p.setDrawMode || !p.setLogicRec || !p.drawObjLine) return 0;
    p.clearImage(o);
    p.setC(o, pads_dark);
    p.setDrawMode(o, draw_filled);
    geo_rect box{};
    t.outline_b->get_bounds(box);
    // The view covers the pads and the third pattern together. The drawing, outline_a, does not
    // widen it, so parts of it lying far outside the pads can fall beyond the picture.
    if (t.outline_c && t.outline_c->size() > 0) {
        geo_rect extra{};
        t.outline_c->get_bounds(extra);
        box = {std::min(box.x1, extra.x1), std::min(box.y1, extra.y1), std::max(box.x2, extra.x2),
               std::max(box.y2, extra.y2)};
    }
    const double w = box.x2 - box.x1;
    const double h = box.y2 - box.y1;
    // A quarter of the size is added on each side. A box from x = 100 to 140 has w = 40, so the
    // view starts at 90 and is 60 wide.
    p.setLogicRec(o, box.x1 - w / 4, box.y1 - h / 4, w + (w / 4) * 2, h + (h / 4) * 2);
    // Drawing order matters: the third pattern goes over the pads, and the outline comes last so
    // that filled shapes do not hide it.
    draw_shapes(o, *t.outline_b, pads_dark, pads_clear);
    if (t.outline_c) {
        p.setC(o, extra_colour);
        p.setDrawMode(o, draw_filled);
        draw_shapes(o, *t.outline_c, extra_colour, extra_colour);
    }
    if (t.outline_a) {
        p.setDrawMode(o, draw_lines);
        draw_shapes(o, *t.outline_a, outline_dark, outline_clear);
    }
    // Passing null instead of this pair makes preview_result return the canvas handle; passing the
    // pair makes it copy the pixels into the host's buffer.
    const int32_t step_and_stride[2] = {step, stride};
    return preview_result(o, to_buffer ? step_and_stride : nullptr, static_cast<uint8_t*>(pixels));
}

// Sub-command a7 of command 5 on entry i (counted from the front).
void edit_entry(part_template_library& library, int64_t i, int32_t sub, const char* name) {
    // Each case checks its own range, because i arrives unchecked: it is negative for an entry
    // number past the end, and n or more for a negative one.
    const auto n = static_cast<int64_t>(library.size());
    const auto at = [&](int64_t k) { return library.begin() + k; };
    switch (sub) {
        case edit_remove:
            if (i >= 0 && i < n) library.erase(at(i));
            break;
        case edit_row_up:
            // The list is shown last template first, so moving a row up means a higher index. With
            // A B C D stored, the rows read D C B A; moving B up swaps it with C, and the rows
            // become D B C A.
            if (i >= 0 && i < n - 1) std::swap(*at(i), *at(i + 1));
            break;
        case edit_row_down:
            if (i >= 1 && i < n) std::swap(*at(i), *at(i - 1));
            break;
        case edit_to_front:
            // Front means index 0, which is the bottom row of the list. Rotating keeps the order
            // of the others: for A B C D and i = 2 the result is C A B D.
            if (i >= 1 && i < n) std::rotate(at(0), at(i), at(i + 1));
            break;
        case edit_to_end:
            // The entry becomes the last template and so the top row. For A B C D and i = 1 the
            // result is A C D B.
            if (i >= 0 && i < n - 1) std::rotate(at(i), at(i + 1), library.end());
            break;
        case edit_rename:
            if (i >= 0 && i < n) library[static_cast<size_t>(i)].name = name ? name : "";
            break;
        default:
            break;
    }
}

// Compares the files themselves, not the spelling of the paths, so a relative and an absolute path
// to one file match. An error, such as neither file existing, counts as not the same.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

bool save_library_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::error_code ec;
    // The error code is not looked at here: if the folder could not be made, the save below fails
    // and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return platform::save_file_atomically(file, bytes);
}

library_file_state load_part_templates(const std::filesystem::path& file, part_template_library& library) {
    return load_library_file(file, library, read_parts);
}

bool save_part_templates(const std::filesystem::path& file, const part_template_library& library) {
    // The file on disk is read in full before each save, so that one which cannot be read is left
    // alone. An absent or empty file passes.
    if (file.empty() || !library_file_replaceable<part_template_library>(file, read_parts)) return false;
    std::ostringstream bytes(std::ios::binary);
    // The library is first written to memory, so a failure in the writer leaves the file
    // untouched.
    return write_part_templates(bytes, library) && save_library_bytes(file, std::move(bytes).str());
}

// The layer hands out raw pointers, while callers need shared ownership. The second pass finds the
// owning pointers by their mark, and so gives list order instead of the order of selection.
item_list selected_items_of(gbr_layer& layer) {
    std::vector<gbr_item*> selected;
    layer.collect_selected_items(selected);  // marks 1 on the selected items
    item_list out;
    if (selected.empty()) return out;
    out.reserve(selected.size());
    for (const auto& sub : layer.sublayers)
        for (const item_ptr& item : sub->items)
            if (item->mark == 1) out.push_back(item);
    return out;
}

item_list selected_or_all_items(gbr_layer& layer) {
    item_list out = selected_items_of(layer);
    if (!out.empty()) return out;
    for (const auto& sub : layer.sublayers) out.insert(out.end(), sub->items.begin(), sub->items.end());
    return out;
}

gbr_layer* selection_target_layer(pcb_work& w) {
    // A net-object layer is taken even when it is hidden, locked or has nothing selected; those
    // conditions apply only to the other layers below.
    for (auto it = w.layers.rbegin(); it != w.layers.rend(); ++it)
        if ((*it)->kind == layer_kind_net_objects) return it->get();
    for (const layer_ptr& l : w.layers) {
        if (!l->visible || !l->editable) continue;
        for (const auto& sub : l->sublayers)
            if (!sub->selected.empty()) return l.get();
    }
    return nullptr;
}

Tbase_shapeEx copy_of(const Tbase_shapeEx& outline) {
    Tbase_shapeEx out;
    append_shape_copies(outline, out);
    out.set_current_tag(outline.current_tag());
    return out;
}

// Made on first use. Commands that only close, save or drop something test part_library directly,
// so they do not create a state just to find it empty.
part_library_state& pcb_work::part_library_of() {
    if (!part_library) part_library = std::make_shared<part_library_state>();
    return *part_library;
}

// The arguments change meaning with the command. e is an entry number from the end, except in 366,
// where it counts paths. p9 is the library file in 1, 2, 11 and 32, but the new name in 5, whose
// file comes in p8. Check the single case before reusing an argument.
int64_t pcb_work::named_parts_command(int32_t code, int32_t e, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                                      void* p8, const char* p9, void* p11, void* p12) {
    part_template_library& library = part_templates;
    switch (code) {
        case part_store_group: {
            library.clear();
            const std::filesystem::path file = host_path(p9);
            std::printf("read file %s\r\n", p9 ? p9 : "");
            std::fflush(stdout);
            // An absent file is accepted and starts a new library. An unreadable one ends the
            // command, and whatever a failed read left in memory is dropped.
            if (load_part_templates(file, library) == library_file_state::unreadable) {
                library.clear();
                return 0;
            }
            std::vector<gbr_item*> all, group;
            for (const layer_ptr& l : layers) {
                if (l->kind != layer_kind_net_objects) continue;
                l->collect_items(all);
                // The first net_values up to the split are the pads of the template. The clamp
                // keeps the loop inside the vector: with 5 values a split of 7 becomes 5, and -1
                // becomes 0.
                const auto split = static_cast<size_t>(std::clamp<int64_t>(l->net_values_split, 0,
                                                                           static_cast<int64_t>(l->net_values.size())));
                // Cleared for each layer, so with several net-object layers the pads come from the
                // last one.
                group.clear();
                for (size_t k = 0; k < split; ++k) group.push_back(l->net_values[k].get());
            }
            // Without any drawn items the pads also serve as the drawing, so the template still
            // gets an outline_a.
            if (all.empty()) all = group;
            if (group.empty()) return 0;
            append_template(*this, group, all, true, p8);
            const bool written = save_part_templates(file, library);
            library.clear();
            return written ? 1 : 0;
        }
        case part_load_and_list:
            library.clear();
            // Entries left by a failed read are not shown: an unreadable file lists as empty.
            if (load_part_templates(host_path(p9), library) == library_file_state::unreadable) library.clear();
            return list_rows(library, p8);
        case part_list:
            return list_rows(library, p8);
        case part_picture: {
            const part_template* t = entry_at(library, e);
            if (!has_pads(t)) return 0;
            return draw_picture(*t, a4, a5, p12 != nullptr, p8, a6, a7);
        }
        case part_edit: {
            // The subtraction turns the entry number from the end into an index from the front,
            // using 64 bits so that no value of e can overflow.
            edit_entry(library, static_cast<int64_t>(library.size()) - e - 1, a7, p9);
            save_part_templates(host_path(p8), library);
            return 0;
        }
        case part_place:
            // p9 carries the address of a pointer variable here, not text, which is why its type
            // is cast away.
            return place_part_template(e, a4, a5, static_cast<double*>(p8),
                                       reinterpret_cast<const char**>(const_cast<char*>(p9)));
        case part_store_selections: {
            if (layer_count() < 2) return 0;
            std::vector<gbr_item*> l0, l1;
            layers[0]->collect_selected_items(l0);
            layers[1]->collect_selected_items(l1);
            // Layer 1 is tested first, so when neither layer has a selection the result is 1.
            if (l1.empty()) return no_selection_on_layer_1;
            if (l0.empty()) return no_selection_on_layer_0;
            // Layer 0 supplies the pads and layer 1 the drawing. Unlike command 1, this adds to
            // the library already in memory, and that becomes the whole file. Command 2 must have
            // loaded the same file beforehand for its other templates to be kept.
            append_template(*this, l0, l1, false, p8);
            save_part_templates(host_path(p9), library);
            return stored_from_selections;
        }
        case part_editor_open: {
            const part_template* t = entry_at(library, e);
            if (!has_pads(t)) return 0;  // the document keeps its layers
            part_library_state& s = part_library_of();
            // The document's layers are put aside only on the first open. Opening a second
            // template while editing must not replace them with the editor's own layers.
            if (!s.editing) {
                s.saved_layers = std::move(layers);
                s.saved_cur_layer = cur_layer;
            }
            layers.clear();
            s.editing = true;
            s.edited_entry = e;
            add_layer(pads_layer_name.c_str(), static_cast<int32_t>(layer_kind_pads));
            add_layer(ready_pads_layer_name.c_str(), static_cast<int32_t>(layer_kind_ready_pads));
            // Runs before the third layer is added, so the pads are locked and only the drawing
            // can be edited.
            for (const layer_ptr& l : layers) l->editable = 0;
            add_layer(editor_layer_name, static_cast<int32_t>(layer_kind_net_objects));
            if (layer_count() >= 2) {
                gbr_layer& pads = *layers.front();
                pads.add_outline_items(*t->outline_b, {0.0, 0.0});
                pads.colour = pads.colour2 = editor_pads_colour;
                // The drawing is edited on the last layer, so that is the
                // current one.
                cur_layer = layer_count() - 1;
                gbr_layer& drawing = *layers.back();
                if (t->outline_a) drawing.add_outline_items(*t->outline_a, {0.0, 0.0});
                drawing.select_all();
                drawing.colour = drawing.colour2 = editor_outline_colour;
            }
            get_extents();
            zoom_to_extents();
            return 1;
        }
        case part_editor_save: {
            if (!part_library || !part_library->editing) return 0;
            // The entry number is looked up again now, so the library must keep its size and order
            // between opening and saving, or the drawing lands in another template.
            part_template* t = entry_at(library, part_library->edited_entry);
            if (!t) return 0;
            std::vector<gbr_item*> items;
            for (const layer_ptr& l : layers)
                if (l->kind == layer_kind_net_objects) l->collect_items(items);
            // A new list: another template may share the old one.
            t->outline_a = shapes_of(items);
            if (!library.empty()) save_part_templates(host_path(p9), library);
            return 0;
        }
        case part_editor_close: {
            if (!part_library || !part_library->editing) return 0;
            part_library_state& s = *part_library;
            // Only the editor's layers are cleared; the document's are still in saved_layers.
            // Changes not stored with command 32 before this point are lost.
            for (const layer_ptr& l : layers) l->clear();
            layers = std::move(s.saved_layers);
            // A vector that has been moved from has no specified content, so it is emptied
            // explicitly.
            s.saved_layers.clear();
            cur_layer = s.saved_cur_layer;
            s.editing = false;
            zoom_to_extents();
            return 0;
        }
        case part_replace_selection: {
            const part_template* t = entry_at(library, e);
            gbr_layer* target = selection_target_layer(*this);
            // All checks come before begin_step, so a refused command leaves no step in the
            // history.
            if (!target || !has_pads(t) || !t->outline_a || !p11 || !p12) return 0;
            double at[2] = {};
            double angle = 0.0;
            // Copying bytes puts no alignment demand on the host's pointers.
            std::memcpy(at, p11, sizeof at);
            std::memcpy(&angle, p12, sizeof angle);
            edit_step* step = history.begin_step();
            return target->replace_selected_with_outline(*t->outline_a, *step, {at[0], at[1]}, angle);
        }
        case part_preview: {
            const part_template* t = entry_at(library, e);
            // A missing entry, or one without pads, is passed on as a null outline, for which
            // placement_preview returns 0.
            return placement_preview(*this, static_cast<double*>(p11), has_pads(t) ? t->outline_a.get() : nullptr,
                                     static_cast<host_primitive**>(p12));
        }
        case part_merge: {
            library.clear();
            if (e < 1 || !p8) return 0;
            const auto* paths = static_cast<const char* const*>(p8);
            // The last path is the target and those before it are sources: with e = 3, paths 0 and
            // 1 are merged into path 2. Templates the target already holds survive only if it is
            // also listed as a source.
            const std::filesystem::path target = host_path(paths[e - 1]);
            part_template_library collected;
            std::vector<std::filesystem::path> merged;
            for (int32_t k = 0; k + 1 < e; ++k) {
                const std::filesystem::path source = host_path(paths[k]);
                part_template_library read;
                // A source that is absent or unreadable is skipped and, not being in merged, is
                // not deleted either. An empty file counts as read, so it adds nothing but is
                // removed with the others.
                if (source.empty() || load_part_templates(source, read) != library_file_state::read) continue;
                std::move(read.begin(), read.end(), std::back_inserter(collected));
                merged.push_back(source);
            }
            library = std::move(collected);
            // The sources go only once the merged file holds them, and the
            // target itself never.
            if (library.empty() || target.empty()) return 0;
            std::ostringstream bytes(std::ios::binary);
            if (!boardcore::write_part_templates(bytes, library) || !save_library_bytes(target, std::move(bytes).str())) return 0;
            for (const std::filesystem::path& source : merged) {
                // Protects a target that was also named as a source, which would otherwise be
                // deleted right after being written.
                if (same_file(source, target)) continue;
                std::error_code ec;
                std::filesystem::remove(source, ec);
            }
            return 0;
        }
        case part_cache_pads:
            cache_pad_signatures();
            return 0;
        case part_drop_pad_cache:
            if (part_library) {
                // Both lists go together, because signature w describes item w.
                part_library->cached_items.clear();
                part_library->cached_pads.signatures.clear();
            }
            return 0;
        case part_drop_extra_cache:
            if (part_library) {
                // The flag is reset along with the signatures, so that the emptied pattern is not
                // taken for a cached one.
                part_library->extra_cached = false;
                part_library->extra_pattern.signatures.clear();
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace dova::boardcore
