#include "odb_features.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "odb_aperture.h"
#include "odb_feature_record.h"
#include "odb_feature_text.h"
#include "odb_host_region.h"
#include "odb_number.h"
#include "odb_text.h"
#include "odb_tokenizer.h"
#include "odb_units.h"

namespace dova::odb {
namespace {

// A layer reports at most this many records beyond reach, one line each.
constexpr std::size_t reported_beyond_reach_max = 100;

// Mirror codes of the host's flashes.
constexpr int32_t mirror_none = 0;
constexpr int32_t mirror_x = 2;

int32_t polarity(bool dark) { return dark ? 1 : 0; }

// A pad's angle [degrees counter-clockwise, 0..360) and mirror code from its
// orientation: codes 0 to 7 are quarter turns, 4 to 7 mirrored; 8 and 9 take
// the angle that follows, 9 mirrored.
struct pad_orientation {
    double angle = 0;
    int32_t mirror = mirror_none;
};

pad_orientation read_pad_orientation(const odb_line_words& words) {
    const odb_orientation_words o = odb_pad_orientation_words(words);
    int32_t code = -1;
    double value = 0;
    if (o.count == 1 || o.count == 2) code = leading_int(o.first);
    if (o.count == 2) value = odb_angle_value(o.second);
    pad_orientation out;
    if (code >= 0 && code <= 7) {
        out.angle = code * 90.0;
        out.mirror = code >= 4 ? mirror_x : mirror_none;
    } else {
        out.angle = value;
        out.mirror = code == 9 ? mirror_x : mirror_none;
    }
    // The job turns pads clockwise, the host counter-clockwise (as user
    // symbols and top-side parts are already handed over).
    out.angle = odb_normal_angle(-out.angle);
    return out;
}

class layer_features_reader {
public:
    layer_features_reader(odb_module_state& state, const odb_user_symbol_library& library, void* first,
                          int32_t kind)
        : state_(state), library_(library), first_(first), current_(first), kind_(kind) {}

    // The file and line of the records that follow, for what is reported.
    void at(const std::string* file, std::size_t line) {
        file_ = file;
        line_ = line;
    }

    // Ends the report of records beyond reach: how many went unreported.
    void end_report() const {
        if (beyond_reach_ > reported_beyond_reach_max)
            std::printf("odbimport: %s: %zu more records beyond reach passed over\r\n", file_->c_str(),
                        beyond_reach_ - reported_beyond_reach_max);
    }

    void record(const odb_line_words& words) {
        const int32_t code = word_code(words.word(1));
        switch (code) {
        case code_units: read_units_line(words, factor_); break;
        case code_symbol: symbol_line(words); break;
        case code_pad: pad(words); break;
        case code_line: line(words); break;
        case code_arc: arc(words); break;
        case code_surface: surface(words); break;
        case code_surface_end: surface_end(); break;
        case code_oe: contour_end(); break;
        case code_text: odb_draw_text(state_, current_, words, factor_, text_strokes_left_); break;
        default: contour_.take(code, words); break;
        }
    }

    // Ends the surface being read: its region closed, the layer current
    // again. Also called at the end of the file, for a surface without "SE".
    void surface_end() {
        if (in_region_) odb_region_mark(state_, current_, region_end_marker);
        in_region_ = false;
        current_ = first_;
    }

private:
    // Whether every length fits; if not, the record (of kind what) is
    // reported with its file and line, and passed over.
    bool fits(std::initializer_list<double> lengths, const char* what) {
        if (odb_lengths_fit(lengths)) return true;
        if (file_ && ++beyond_reach_ <= reported_beyond_reach_max)
            std::printf("odbimport: %s:%zu: %s beyond reach passed over\r\n", file_->c_str(), line_, what);
        return false;
    }

    double number(const odb_line_words& words, std::size_t k) const {
        return leading_double(odb_field(words, k)) * factor_;
    }

    void symbol_line(const odb_line_words& words) {
        odb_symbol_line line = odb_read_symbol_line(words, factor_);
        odb_symbol& s = line.symbol;
        switch (line.parse_code) {
            case 100: case 200: case 300: case 400: case 500: case 600: case 700: case 800: case 1000:
                s.mirror_symmetric = true;
                break;
            default:
                break;
        }
        ++symbol_count_;
        const odb_user_symbol* user = s.name.empty() ? nullptr : library_.find(s.name);
        if (!user) {
            s.dcode = emit_standard_symbol(state_, s, line.parse_code, symbol_count_);
        } else if (const auto made = user_apertures_.find(s.name); made != user_apertures_.end()) {
            // One table naming a user symbol again gets the aperture already
            // made: a large symbol is not defined over and over.
            s.dcode = made->second;
        } else {
            s.dcode = emit_symbol_aperture(state_, symbol_count_, s.name, user->primitives);
            user_apertures_.emplace(s.name, s.dcode);
        }
        symbols_.push_back(std::move(s));
    }

    void pad(const odb_line_words& words) {
        const odb_symbol* s = odb_symbol_at(symbols_, words, 4);
        if (!s || !current_ || (!state_.host.add_flash_ex && !state_.host.add_flash)) return;
        const pad_orientation o = read_pad_orientation(words);
        // Only "P" is dark; an empty polarity field is clear.
        const bool dark = upper_copy(odb_field(words, 5)) == "P";
        const double x = number(words, 2), y = number(words, 3);
        if (!fits({x, y}, "pad")) return;
        // A host that registered only the older slots takes the pad
        // through slot 8, which has no mirror code: the host mirrors after
        // the turn, so a figure that is the same mirrored goes turned the
        // other way; any other is drawn unmirrored, and the read says so.
        if (state_.host.add_flash_ex) {
            state_.host.add_flash_ex(current_, -1, s->dcode, polarity(dark), x, y, o.angle, o.mirror);
        } else if (o.mirror == mirror_none) {
            state_.host.add_flash(current_, -1, s->dcode, polarity(dark), x, y, o.angle);
        } else {
            if (!s->mirror_symmetric && file_ && ++unmirrored_ <= reported_beyond_reach_max)
                std::printf("odbimport: %s:%zu: pad of symbol %.64s drawn unmirrored\r\n", file_->c_str(), line_,
                            s->name.c_str());
            const double angle = s->mirror_symmetric ? odb_normal_angle(-o.angle) : o.angle;
            state_.host.add_flash(current_, -1, s->dcode, polarity(dark), x, y, angle);
        }
    }

    // Lines and arcs are dark unless their polarity field says otherwise.
    static bool stroke_dark(odb_word field) { return field.empty() || field.front() == 'P' || field.front() == 'p'; }

    void line(const odb_line_words& words) {
        const odb_symbol* s = odb_symbol_at(symbols_, words, 6);
        if (!s || !current_ || !state_.host.add_trace) return;
        std::array<geo_point, 2> points{geo_point{number(words, 2), number(words, 3)},
                                        geo_point{number(words, 4), number(words, 5)}};
        if (!fits({points[0].x, points[0].y, points[1].x, points[1].y}, "line")) return;
        state_.host.add_trace(current_, -1, s->dcode, polarity(stroke_dark(odb_field(words, 7))), points.data(), 2);
    }

    void arc(const odb_line_words& words) {
        const odb_symbol* s = odb_symbol_at(symbols_, words, 8);
        if (!s || !current_ || !state_.host.add_arc) return;
        odb_word flag = words.word(11);
        if (flag.starts_with(';')) flag = words.word(words.real_count());
        // Angles from file units: the factor only scales.
        const contour_vertex v = contour_arc({number(words, 2), number(words, 3)}, {number(words, 4), number(words, 5)},
                                             {number(words, 6), number(words, 7)}, odb_is_clockwise(flag));
        if (!fits({v.x, v.y, 2 * v.radius}, "arc")) return;
        state_.host.add_arc(current_, -1, s->dcode, polarity(stroke_dark(odb_field(words, 9))), v.x, v.y,
                            2 * v.radius, v.start_angle, v.start_angle + v.sweep);
    }

    // Every surface gets a sub-layer of its own, current until "SE". The
    // contours of a dark surface make one region, so its holes cut it; a
    // clear surface's islands clear and its holes draw dark, one by one.
    void surface(const odb_line_words& words) {
        surface_end();
        surface_dark_ = odb_field(words, 2) != "N";
        current_ = state_.host.open_layer(state_.host_context, new_sublayer_name, kind_);
        if (surface_dark_ && current_) {
            odb_region_mark(state_, current_, region_begin_marker);
            in_region_ = true;
        }
    }

    // An island of a dark surface, or a hole of a clear one, is dark.
    void contour_end() {
        if (contour_.too_long()) odb_trace_skipped("contour of too many vertices dropped in layer", state_.odb_layer_name);
        if (!contour_.complete() || !current_) return;
        odb_send_contour(state_, current_, contour_.island() == surface_dark_, contour_.vertices(), factor_, segments_);
    }

    odb_module_state& state_;
    const odb_user_symbol_library& library_;
    void* const first_;
    void* current_;  // null inside a surface whose sub-layer the host refused
    const int32_t kind_;
    double factor_ = 1.0;  // [inch per file unit]
    int32_t symbol_count_ = 0;
    std::vector<odb_symbol> symbols_;
    odb_contour_builder contour_;
    bool surface_dark_ = true;
    bool in_region_ = false;  // a dark surface's region is open on current_
    std::vector<arc_vertex> segments_;  // scratch of contour_end
    std::map<std::string, int32_t, std::less<>> user_apertures_;  // by user symbol name
    std::size_t text_strokes_left_ = odb_max_layer_text_strokes;
    const std::string* file_ = nullptr;  // null: nothing is reported
    std::size_t line_ = 0;
    std::size_t beyond_reach_ = 0;
    std::size_t unmirrored_ = 0;
};

}  // namespace

void odb_read_layer_features(odb_module_state& state, const odb_user_symbol_library& library,
                             const std::string& layer_name, const std::filesystem::path& path) {
    odb_line_reader lines(path);
    odb_read_layer_features(state, library, layer_name, lines);
}

void odb_read_layer_features(odb_module_state& state, const odb_user_symbol_library& library,
                             const std::string& layer_name, odb_line_reader& lines) {
    const std::string file = "steps/" + state.odb_step_name + "/layers/" + layer_name + "/features";
    state.odb_layer_name = layer_name;
    const auto& drills = state.odb_drill_layers;
    const int32_t kind =
        std::find(drills.begin(), drills.end(), layer_name) != drills.end() ? odb_drill_layer_kind : 0;
    void* first = state.host.open_layer ? state.host.open_layer(state.host_context, layer_name.c_str(), kind) : nullptr;
    if (!first) {
        odb_trace_skipped("layer refused by the host:", layer_name);
        return;
    }
    state.odb_current_sublayer = first;
    layer_features_reader reader(state, library, first, kind);
    odb_line_words words;
    std::string_view line;
    while (lines.next(line)) {
        if (split_line_words(words, line) == 0) continue;
        reader.at(&file, lines.line_number());
        reader.record(words);
    }
    reader.surface_end();
    reader.end_report();
}

}  // namespace dova::odb
