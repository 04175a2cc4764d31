/*
 * Owns a set of apertures in insertion order and finds them by number, by shape or by identity. A
 * map from number to indices, together with a hint of the last index found, speeds up the search
 * by number; both are checked against the aperture's present number, since that can be changed
 * from outside. The adding methods differ in whether they reuse an equal aperture and where their
 * numbering starts, and they end in append, which keeps the map in step with the items.
 */
#include "model/gbr_dcode_list.h"

#include <algorithm>

#include "document/work/settings.h"

namespace dova::boardcore {

// One hint serves all lists, so it may be out of range or belong to another list. It is therefore
// only a first guess, and find checks it before use.
std::atomic<int32_t> dcode_lookup_hint{0};

namespace {

// Gerber reserves the D-codes below 10 for operations, so aperture numbers begin here.
constexpr int32_t first_free_number = 10;
constexpr int32_t first_custom_number = 1001;

// Only a single shape gets a specific name, and a track only if its pen is round; everything else,
// an empty list included, is a macro.
const char* outline_name(const Tbase_shapeEx& shapes) {
    if (shapes.size() != 1) return "macro";
    const shape_value& s = shapes.at(0);
    switch (s.type()) {
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT:
        return "rectangle";
    case SHAPE_CIRCLE:
        return "round";
    case SHAPE_TRACK: {
        const auto* t = s.payload_as<shape_track>();
        return t && !t->rect_pen ? "oblong" : "macro";
    }
    default:
        return "macro";
    }
}

}  // namespace

// The pen is the smaller side, and the centre line is shortened by it because the round ends add
// it back: 3 by 1 gives a pen of 1 from (-1, 0) to (1, 0), 3 long overall.
shape_value oblong_track(double w, double h) {
    shape_value s;
    const double pen = std::min(w, h);
    if (w > h)
        s.set_track(pen, pen, {-(w - h) / 2, 0}, {(w - h) / 2, 0}, 0);
    else
        s.set_track(pen, pen, {0, -(h - w) / 2}, {0, (h - w) / 2}, 0);
    return s;
}

void gbr_dcode_list::clear() {
    items_.clear();
    by_number_.clear();
}

gbr_dcode* gbr_dcode_list::at(int32_t index) const {
    if (index < 0 || index >= size()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

// Indices are added in ascending order, so the front of each entry is the earliest aperture with
// that number.
void gbr_dcode_list::rebuild_index() const {
    by_number_.clear();
    for (int32_t i = 0; i < size(); ++i) by_number_[items_[static_cast<size_t>(i)]->number()].push_back(i);
}

gbr_dcode* gbr_dcode_list::append(std::unique_ptr<gbr_dcode> aperture) {
    // Comes before the push, while size() is still the index the new aperture will get.
    by_number_[aperture->number()].push_back(size());
    items_.push_back(std::move(aperture));
    return items_.back().get();
}

// Tries number after number, so gaps are filled first: with 10, 11 and 13 taken and a start of 10,
// the result is 12.
int32_t gbr_dcode_list::lowest_free_number(int32_t from) const {
    int32_t n = from;
    while (find(n)) ++n;
    return n;
}

gbr_dcode* gbr_dcode_list::find(int32_t number) const {
    const int32_t hint = dcode_lookup_hint.load();
    // at refuses an index out of range, and the number is compared again, so a stale hint costs no
    // more than the map lookup below.
    if (gbr_dcode* d = at(hint); d && d->number() == number) return d;
    auto it = by_number_.find(number);
    if (it == by_number_.end()) return nullptr;
    const int32_t index = it->second.front();
    if (items_[static_cast<size_t>(index)]->number() != number) {
        // An aperture of the list was renumbered from outside: scan.
        rebuild_index();
        for (int32_t i = 0; i < size(); ++i)
            if (items_[static_cast<size_t>(i)]->number() == number) {
                dcode_lookup_hint.store(i);
                return items_[static_cast<size_t>(i)].get();
            }
        return nullptr;
    }
    dcode_lookup_hint.store(index);
    return items_[static_cast<size_t>(index)].get();
}

// The number may differ from the one passed in, so callers must go by the result. With
// keep_dcode_numbers at 1 the aperture goes in as numbered, even if that number is taken.
// Otherwise a wanted number first looks for an equal aperture; if there is one, its number is
// returned and the new aperture is freed. Null gives 0.
int32_t gbr_dcode_list::add(std::unique_ptr<gbr_dcode> aperture) {
    if (!aperture) return 0;
    if (keep_dcode_numbers.load() == 1) return append(std::move(aperture))->number();
    if (aperture->number() == dcode_number_wanted) {
        for (const auto& d : items_)
            if (d->equals(*aperture)) return d->number();
        aperture->set_number(lowest_free_number(first_free_number));
    } else if (find(aperture->number())) {
        aperture->set_number(lowest_free_number(first_free_number));
    }
    return append(std::move(aperture))->number();
}

gbr_dcode* gbr_dcode_list::find_only_primitive(const shape_value& shape) const {
    for (const auto& d : items_)
        if (d->primitives().size() == 1 && d->primitives()[0].equals(shape)) return d.get();
    return nullptr;
}

gbr_dcode* gbr_dcode_list::find_round(double diameter) const {
    shape_value s;
    s.set_circle({0, 0}, diameter);
    return find_only_primitive(s);
}

gbr_dcode* gbr_dcode_list::find_rect(double width, double height) const {
    shape_value s;
    s.set_center_rect({0, 0}, width, height);
    return find_only_primitive(s);
}

// Builds the track with the same helper as modify_view, so that the pen and end points compare
// alike.
gbr_dcode* gbr_dcode_list::find_oblong(double width, double height) const {
    return find_only_primitive(oblong_track(width, height));
}

gbr_dcode* gbr_dcode_list::find_or_add(const gbr_dcode* aperture) {
    if (!aperture) return nullptr;
    // Identity is tried over the whole list first; otherwise an equal aperture further up would be
    // returned in place of the very one passed in.
    for (const auto& d : items_)
        if (d.get() == aperture) return d.get();
    for (const auto& d : items_)
        if (d->equals(*aperture)) return d.get();
    // The caller keeps its aperture; the list owns a copy under a number of its own.
    auto copy = aperture->clone();
    copy->set_number(lowest_free_number(first_free_number));
    return append(std::move(copy));
}

// Appends without looking for an equal aperture, and numbers from 1001 to stay apart from the
// ordinary ones.
gbr_dcode* gbr_dcode_list::add_custom(Tbase_shapeEx& shapes) {
    return append(gbr_dcode::from_outline(lowest_free_number(first_custom_number), shapes));
}

gbr_dcode* gbr_dcode_list::find_or_add_outline(Tbase_shapeEx& shapes) {
    for (const auto& d : items_)
        if (d->outline().equals(shapes)) {
            // The list is emptied on a match too, so the caller finds it empty either way.
            shapes.clear();
            return d.get();
        }
    return add_outline(shapes);
}

gbr_dcode* gbr_dcode_list::add_outline(Tbase_shapeEx& shapes) {
    // The name is read from the shapes before they are cleared. Unlike add_custom, this goes
    // through set_primitives, so pad data is worked out as well.
    auto d = std::make_unique<gbr_dcode>(lowest_free_number(first_free_number), outline_name(shapes));
    dcode_primitive_list prims;
    for (int32_t i = 0; i < shapes.size(); ++i) prims.emplace_back(shapes.at(i).clone(), 1);
    shapes.clear();
    d->set_primitives(std::move(prims));
    return append(std::move(d));
}

void gbr_dcode_list::report_views(const dcode_view_callback& callback) const {
    for (const auto& d : items_) {
        // Kinds are 1 round, 2 rectangle, 3 track and 4 anything else, including no primitive or
        // several; modify_view takes 1 to 3 with the same meaning.
        int32_t kind = 4;
        if (d->primitives().size() == 1) {
            const int32_t t = d->primitives()[0].type();
            kind = t == SHAPE_RECT || t == SHAPE_CENTER_RECT ? 2 : t == SHAPE_CIRCLE ? 1 : t == SHAPE_TRACK ? 3 : 4;
        }
        const geo_rect b = d->get_bounds();
        // An aperture without shapes can come back with the inverted start rectangle, whose width
        // would be -2e200; it is reported as 0 by 0.
        const bool empty = b.x1 > b.x2 || b.y1 > b.y2;
        callback(d->number(), d->name().c_str(), kind, empty ? 0.0 : b.x2 - b.x1, empty ? 0.0 : b.y2 - b.y1);
    }
}

// The aperture is changed in place, so its number and pointers to it stay good. A round one uses x
// alone as its diameter. Any other kind leaves s without a payload, which empties the aperture but
// keeps its name.
void gbr_dcode_list::modify_view(int32_t index, int32_t kind, double x, double y) {
    gbr_dcode* d = at(index);
    if (!d) return;
    dcode_primitive_list prims;
    shape_value s;
    const char* name = nullptr;
    if (kind == 1) {
        s.set_circle({0, 0}, x);
        name = "Round";
    } else if (kind == 2) {
        s.set_center_rect({0, 0}, x, y);
        name = "Rectangle";
    } else if (kind == 3) {
        // Equal sides would give a track of no length, so a circle is stored instead.
        if (x == y)
            s.set_circle({0, 0}, x);
        else
            s = oblong_track(x, y);
        name = "Oblong";
    }
    if (s.has_payload()) prims.emplace_back(std::move(s), 1);
    d->set_primitives(std::move(prims));
    if (name) d->set_name(name);
}

}  // namespace dova::boardcore
