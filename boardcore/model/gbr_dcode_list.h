#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/dcode_view.h"
#include "model/gbr_dcode.h"

namespace dova::boardcore {

// List index of the aperture found last by number; one value for every
// list of the process.
extern std::atomic<int32_t> dcode_lookup_hint;

// Receiver of the aperture views: number, name, kind, width, height.
using dcode_view_callback = std::function<void(int32_t, const char*, int32_t, double, double)>;

// The committed apertures of a table in insertion order. Numbers are
// unique except while readers keep the numbers they give.
class gbr_dcode_list {
public:
    gbr_dcode_list() = default;
    gbr_dcode_list(const gbr_dcode_list&) = delete;
    gbr_dcode_list& operator=(const gbr_dcode_list&) = delete;

    void clear();
    int32_t size() const { return static_cast<int32_t>(items_.size()); }
    gbr_dcode* at(int32_t index) const;

    // Takes the aperture; returns the number under which it, or an equal
    // aperture already in the list, is found (see the numbering rule).
    int32_t add(std::unique_ptr<gbr_dcode> aperture);
    gbr_dcode* find(int32_t number) const;
    gbr_dcode* find_round(double diameter) const;
    gbr_dcode* find_rect(double width, double height) const;
    gbr_dcode* find_oblong(double width, double height) const;
    // This list's aperture for one of any list: itself, an equal one, or a
    // clone appended under the lowest free number from 10.
    gbr_dcode* find_or_add(const gbr_dcode* aperture);
    // A new custom aperture under the lowest free number from 1001.
    gbr_dcode* add_custom(Tbase_shapeEx& shapes);
    // The first aperture whose outline equals the shapes (the shapes are
    // dropped), else a new one made from them.
    gbr_dcode* find_or_add_outline(Tbase_shapeEx& shapes);
    gbr_dcode* add_outline(Tbase_shapeEx& shapes);

    void report_views(const dcode_view_callback& callback) const;
    void modify_view(int32_t index, int32_t kind, double x, double y);

    int32_t lowest_free_number(int32_t from) const;

    // Undo of apertures an edit added: the apertures from index on leave
    // the list, in order, into the caller's hands; links to them from the
    // apertures that stay are cut, so that no later mirror finds them.
    // restore_tail puts them back at the end and links them again. Both
    // keep each aperture at its address: items may point to it.
    std::vector<std::unique_ptr<gbr_dcode>> take_tail(int32_t index);
    void restore_tail(std::vector<std::unique_ptr<gbr_dcode>>& taken);

    // D-code views (model/dcode_views.h).
    // One view record per aperture in list order (number, pad width, the
    // colour next_colour gives, zeros elsewhere); each aperture's view
    // points to its record until the next build. Returns the count.
    int32_t build_views(std::vector<dcode_view>& views, const std::function<uint32_t()>& next_colour);

    // --- Aperture table record "dtbl" of the project file
    // (model/dcode_records.cpp). read_records appends the apertures as read,
    // numbers kept; false at the first damaged aperture record (the
    // apertures read before it stay).
    bool write_records(record_writer& out) const;
    bool read_records(record_reader& in);

private:
    gbr_dcode* append(std::unique_ptr<gbr_dcode> aperture);
    gbr_dcode* find_only_primitive(const shape_value& shape) const;
    void rebuild_index() const;

    std::vector<std::unique_ptr<gbr_dcode>> items_;
    // Number -> list indexes in order; rebuilt when an aperture's number
    // was changed behind the list's back.
    mutable std::unordered_map<int32_t, std::vector<int32_t>> by_number_;
};

// Mirror twins. Direction 0 mirrors across a horizontal line (y negated),
// any other value across a vertical line (x negated); only the low byte of
// a direction counts. An aperture's twin for a direction is made on first
// need, found in or added to the list like any other aperture
// (gbr_dcode_list::find_or_add), and linked both ways, so that mirroring
// twice in one direction comes back to the first aperture and adds none. A
// symmetric aperture, and the placement-record aperture, is its own twin.
// Mirroring the selection and undoing or redoing a mirror all go through
// find_or_make_mirror_twin.
inline constexpr int32_t mirror_twin_y_negated = 0;  // index into gbr_dcode::mirror_twins
inline constexpr int32_t mirror_twin_x_negated = 1;
bool mirror_negates_x(int32_t direction);
gbr_dcode* find_or_make_mirror_twin(gbr_dcode_list& list, gbr_dcode& aperture, int32_t direction);

// The oblong pad of width x height as one round-pen track centred on the
// origin (a zero-length track when both are equal).
shape_value oblong_track(double width, double height);

}  // namespace dova::boardcore
