#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/geo_types.h"

namespace dova::boardcore {

class gbr_dcode_table;
class gbr_sublayer;

// Pins of this number or lower are drawn as centre lines and get no number.
inline constexpr int32_t unnumbered_pin = 0;
// Mount kinds of a package and its parts.
inline constexpr int32_t mount_surface = 0;
inline constexpr int32_t mount_through_hole = 1;
inline constexpr int32_t mount_mixed = 2;
inline constexpr int32_t mount_unset = -1;

// One pin of a package: its pads in package coordinates [in] and its drill.
struct pcb_pin {
    int32_t number = 0;
    int32_t tag = 0;   // current_item_tag when the pin was made
    std::string name;  // code page 936
    std::unique_ptr<gbr_sublayer> pads;  // on the package's aperture table
    geo_point pos{};    // drill position, 0 until set
    double hole = 0.0;  // drill diameter, 0 for none

    pcb_pin(int32_t number, const char* name, gbr_dcode_table* table);
    ~pcb_pin();
};

// A footprint: numbered pins with their pads, and an optional body outline,
// all in package coordinates [in]. The aperture table is the document's.
class pcb_package {
public:
    pcb_package(const char* name, gbr_dcode_table* table);
    ~pcb_package();
    pcb_package(const pcb_package&) = delete;
    pcb_package& operator=(const pcb_package&) = delete;

    // The pads of the first pin of that number, which takes the name (a null
    // name leaves it); a new pin of that number and name when there is none.
    gbr_sublayer& pin_sublayer(int32_t number, const char* name);
    // With a hole above 1e-5 [in]: every pin of that number takes the
    // position and the hole, and the package becomes through-hole when
    // there is such a pin. Otherwise nothing.
    void set_pin_hole(int32_t number, geo_point pos, double hole);
    // The stored kind when it is one of the three; else through-hole when a
    // numbered pin has a hole (above 1e-4 [in]), surface otherwise.
    int32_t mount_kind() const;
    // The union of the pins' pad boxes (the empty box without pins); the
    // pin count in pin_count.
    geo_rect get_bounds(int32_t& pin_count) const;
    // The same over the numbered pins; all four values 0 when empty.
    geo_rect numbered_pin_bounds() const;
    // Moves every pad and drill position.
    void move_pins(geo_point offset);
    // The body outline of a part at angle [deg], mirrored in x when mirror
    // is 1: the body list when it has 3 points or more, else the numbered
    // pins' box as five points (the first corner repeated).
    std::vector<geo_point> body_outline(double angle, int32_t mirror) const;
    // The aperture table of the package and of every pin's pads, whose items
    // are then bound to that table's apertures.
    void set_dcode_table(gbr_dcode_table* table);

    gbr_dcode_table* dcode_table = nullptr;  // the document's; not owned
    std::string name;                        // code page 936
    std::vector<std::unique_ptr<pcb_pin>> pins;  // in the order added
    std::vector<geo_point> body;
    int32_t extra_int = 0;      // kept and saved, not interpreted
    double extra_double = 0.0;  // kept and saved, not interpreted
    int32_t number = 0;         // 1-based place, set when a project is written
    int32_t stored_mount_kind = mount_unset;
};

// The packages of a document, on the document's aperture table.
class package_table {
public:
    explicit package_table(gbr_dcode_table* table = nullptr) : dcode_table(table) {}

    // A new package, appended; a null or empty name gets free_name(). Names
    // are not looked up: one name twice gives two packages.
    pcb_package& add_package(const char* name);
    // "pkg_N" for the lowest N >= 1 that no package bears.
    std::string free_name() const;
    // The package at index, null outside the table.
    pcb_package* at(int32_t index) const;
    void set_dcode_table(gbr_dcode_table* table);
    // Deletes every package. The document clears its parts first: they
    // point into this table.
    void clear();

    gbr_dcode_table* dcode_table = nullptr;  // not owned
    std::vector<std::unique_ptr<pcb_package>> packages;
};

}  // namespace dova::boardcore
