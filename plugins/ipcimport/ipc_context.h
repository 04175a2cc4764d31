#pragma once

// The state of one IPC-2581 read and the host calls it makes. Everything
// lives in one object on the stack of the read: the plug-in keeps nothing
// between reads but the callbacks the host registered.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/plugin_contract.h"
#include "ipc_xml.h"

namespace dova::ipc {

// One dictionary entry (or line width) turned into a host aperture.
struct ipc_aperture_record {
    std::optional<std::string> id;  // none for apertures made for a line width
    bool circle = false;            // a Circle entry or a line-width aperture
    double diameter_in = 0;         // [inch], for the line-width lookup
    int32_t dcode = 0;              // the number the host gave; 0: no aperture was made
    bool mirror_symmetric = false;  // the same shape mirrored in x (a circle, an upright rectangle ...)
};

struct ipc_layer_entry {
    std::string name;  // as the file has it (UTF-8), for layerRef lookups
    void* sub = nullptr;
    bool bottom = false;  // the Layer's side is BOTTOM
};

// A placed component as the host takes it [file units, degrees].
struct ipc_part {
    std::string_view name;  // the reference designator (UTF-8)
    std::string_view part_number;  // the bill-of-materials part (UTF-8); empty when the file has none
    double x = 0, y = 0;
    double angle = 0;
    bool mirror = false;
    bool bottom = false;
    void* package = nullptr;
};

// Inches per file unit of a "units" text: MILLIMETER, MICRON, anything else inch.
double ipc_units_factor(const std::string* units);

// Texts handed to the host are at most this long [bytes of UTF-8]; a longer
// one is cut at a character boundary, with a line on standard output.
inline constexpr std::size_t ipc_host_text_max = 1023;
// Names echoed in log lines are cut to this many bytes.
inline constexpr int ipc_logged_name_max = 64;
// Coordinates (and turns) of larger magnitude cannot be placed [inch].
inline constexpr double ipc_max_length_in = 1e6;
// A read reports at most this many values that cannot be placed, one line
// each, and then how many more there were.
inline constexpr std::size_t ipc_reported_unplaceable_max = 100;
// Diameters closer than this are one line width [inch].
inline constexpr double same_width_in = 1e-8;

class ipc_reader_context {
public:
    ipc_reader_context(const reader_callbacks& host, void* work);

    // ---- units: the factor in force, handed to the host at once (slot 19);
    // a host without slot 19 gets every length multiplied here instead.
    void apply_units(const xml_element& e);
    double unit_factor() const { return factor_; }

    // ---- layers
    // Opens a layer of kind 0 (slot 1); null when the host refuses it.
    void* open_layer(std::string_view utf8_name);
    void add_layer(std::string_view utf8_name, bool bottom = false);
    void* layer_sub(const std::string& name) const;  // first layer of that name
    bool layer_bottom(const std::string& name) const;  // that layer's side is BOTTOM
    void* aperture_sub = nullptr;  // where every aperture is built

    // ---- apertures, built on aperture_sub; polarity dark unless said
    bool begin_aperture(int32_t requested, std::string_view utf8_name);
    void aperture_circle(bool dark, double x, double y, double diameter);
    void aperture_rect(bool dark, double x, double y, double width, double height);
    void aperture_polygon(bool dark, std::vector<geo_point> points);
    void aperture_track(bool dark, double width, double x1, double y1, double x2, double y2);
    int32_t end_aperture();  // the number the host gave, 0 when none

    // ---- aperture records in creation order; the number asked for a new
    // aperture is 10 plus the record count
    int32_t next_requested_dcode() const;
    void add_record(ipc_aperture_record r);
    const ipc_aperture_record* record(const std::string& id) const;  // first with that id
    // The aperture of a round of that diameter [file units], made when needed.
    int32_t round_aperture_for_width(double width);

    // ---- line and fill descriptions of the Content dictionaries
    void add_line_width(const std::string& id, double inches);
    std::optional<double> line_width(const std::string& id) const;  // [file units]
    void add_fill(const std::string& id, bool filled);
    bool filled(const std::string& id) const;

    // ---- items; a slot the host did not give is never called
    // A pad turned by angle, then mirrored in x when mirrored says so (as
    // the host draws a slot 20 flash with its mirror code): through slot
    // 20, or, for a host without it, slot 8 with the angle taken the other
    // way when the pad's shape is mirror_symmetric. False when the pad went
    // unmirrored where it should have been mirrored.
    bool flash_pad(void* sub, int32_t dcode, double x, double y, double angle, bool mirrored = false,
                   bool mirror_symmetric = true);
    void flash(void* sub, int32_t dcode, double x, double y);                    // slot 8
    void trace(void* sub, int32_t dcode, std::vector<geo_point> points);         // slot 9
    void region(void* sub, bool dark, std::vector<geo_point> points);            // slot 10
    void region_mark(void* sub, int32_t marker);                                 // slot 10, -100 / -101

    // ---- packages and parts
    // A new host package (slot 15), kept under its name; null when the host
    // gives none. Components find the first package of a name.
    void* add_package(const std::string& utf8_name);
    void* package(const std::string& utf8_name) const;
    // The sub-layer of the package's pin of that number, labelled (slot 16, kind 1).
    void* pin_layer(void* package, int32_t number, std::string_view utf8_label);
    // Slot 21; a host that registered only the older slots gets 18 or 17,
    // which carry no mirror flag: a mirrored part is then placed unmirrored
    // on a mirrored copy of its package (mirrored_package).
    void add_part(const ipc_part& part);
    // What a pin of a package holds, kept while the host has no slot 21:
    // the pin's sub-layer, then its pad at (x, y) turned by rotation [file
    // units, degrees].
    void keep_pin(void* package, int32_t number, std::string_view utf8_label);
    void keep_pin_pad(void* package, const ipc_aperture_record& record, double x, double y, double rotation,
                      bool mirrored);
    // The package's copy mirrored in x, made at the first call: its pins in
    // the same order, each pad at (-x, y) and mirrored once more. A pad
    // that would need a mirror code the host cannot take (its shape not
    // mirror_symmetric) keeps its own orientation, and a line of the read's
    // output says so.
    void* mirrored_package(void* package);

    // ---- values that cannot be placed
    // Whether the element e (a feature, pad, outline, component or pin that
    // starts at line of the file, below the path where) holds a coordinate
    // or turn that cannot be placed: if so a line of the report names the
    // file, the line and the element's path, and the caller skips e and
    // reads on.
    bool unplaceable(const xml_element& e, std::size_t line, std::string_view where);
    // The read's report on standard output: its lines, then how many
    // values went unreported.
    void end_unplaceable_report() const;
    std::string file_name;  // named in those lines
    std::string step_path;  // the Step being read, as a path: "Step[@name='pcb']"

    int pads_placed = 0;  // numbers the trace lines of placed pads
    int pins_placed = 0;  // and those of pin pads

private:
    std::string host_text(std::string_view utf8) const;
    double k() const { return self_scale_; }
    void scale(std::vector<geo_point>& points) const;

    reader_callbacks host_;
    void* work_;
    double factor_ = 1.0;
    double self_scale_ = 1.0;  // what this side multiplies by when the host cannot
    bool building_ = false;
    std::size_t unplaceable_ = 0;
    std::string report_;  // the lines of the first ipc_reported_unplaceable_max

    std::vector<ipc_layer_entry> layers_;
    std::unordered_map<std::string, std::size_t> layer_by_name_;
    std::vector<ipc_aperture_record> records_;
    std::unordered_map<std::string, std::size_t> record_by_id_;
    // First circle record per same_width_in-wide band of diameters.
    std::unordered_map<int64_t, std::size_t> round_by_band_;
    std::unordered_map<std::string, double> line_widths_in_;
    std::unordered_map<std::string, bool> fills_;
    std::unordered_map<std::string, void*> packages_;

    struct kept_pin {
        int32_t number = 0;
        std::string label;  // UTF-8
        int32_t dcode = 0;  // 0: no pad
        bool mirror_symmetric = false;
        bool mirrored = false;
        double x = 0, y = 0, rotation = 0;
    };
    struct kept_package {
        std::string name;  // UTF-8
        std::vector<kept_pin> pins;
        void* mirrored = nullptr;
    };
    std::unordered_map<void*, kept_package> kept_packages_;
};

}  // namespace dova::ipc
