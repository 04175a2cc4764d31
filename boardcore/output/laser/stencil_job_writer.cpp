// The stencil job writer: the LMD, STC and TCM frames around the layer
// contours, written through a temporary file that replaces the target only
// once whole, and the error layer of pads without a lead-in point and marks
// too near pads, added once the file is committed.
#include "output/laser/stencil_job_writer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "document/bindings/polycalc_binding.h"
#include "document/reading/host_progress.h"
#include "document/work/dispatch_settings.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "fs/fs.h"
#include "geometry/plane.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_trace.h"
#include "output/calc_list_handle.h"
#include "output/calc_shape_adders.h"
#include "output/laser/stencil_formats.h"
#include "output/laser/stencil_layer_writers.h"

namespace dova::boardcore {

std::time_t (*stencil_job_clock)() = nullptr;

namespace {

// Layer kinds the job takes its roles from.
constexpr uint32_t layer_kind_marks = 71;
constexpr uint32_t layer_kind_board_outline = 72;
constexpr uint32_t layer_kind_texts = 73;
constexpr uint32_t layer_kind_corner_lines = 74;

// Pads smaller than this [sq in] are slivers of the region union, not pads.
constexpr double least_pad_area = 1e-8;
// A gap record this short or shorter [in] is a mark touching its pad.
constexpr double touching_gap_in = 1e-5;
// Marks nearer to a pad than this many laser diameters are reported.
constexpr double mark_clearance_diameters = 5.0;
constexpr double inches_per_metre = 39.37007874015748;
// The arc radius step [m] at or above which an arc runs clockwise.
constexpr double clockwise_radius_floor = -1e-5;

enum class job_role { none, readypads, outline, text, cornerline, mark };

job_role role_of(std::string_view laytype) {
    if (laytype == "readypads") return job_role::readypads;
    if (laytype == "outline") return job_role::outline;
    if (laytype == "text") return job_role::text;
    if (laytype == "cornerline") return job_role::cornerline;
    if (laytype == "mark") return job_role::mark;
    return job_role::none;
}

// A configuration text; a missing list or entry reads as empty.
std::string config_text(const char* const* config, int32_t i) {
    if (!config || i < 0 || i >= lmd_config_entries || !config[i]) return {};
    return config[i];
}

// One output slot: its role and names 1 to 7 (index 0 unused).
struct job_slot {
    job_role role = job_role::none;
    std::array<std::string, 8> names;
};

std::array<job_slot, lmd_slot_count> slots_of(const char* const* config) {
    std::array<job_slot, lmd_slot_count> out;
    for (int32_t k = 0; k < lmd_slot_count; ++k) {
        const int32_t first = lmd_first_slot_entry + k * lmd_slot_entries;
        out[static_cast<size_t>(k)].role = role_of(config_text(config, first));
        for (int32_t n = 1; n < lmd_slot_entries; ++n)
            out[static_cast<size_t>(k)].names[static_cast<size_t>(n)] = config_text(config, first + n);
    }
    return out;
}

// The STC sections (and TCM layer numbers) in file order.
struct job_section {
    const char* stc_header;
    int32_t tcm_layer;
    std::array<job_role, 2> roles;
};
constexpr std::array<job_section, 4> job_sections{{
    {"G05 T02", 16, {job_role::readypads, job_role::none}},
    {"G05 T03", 19, {job_role::outline, job_role::none}},
    {"G05 T06", 18, {job_role::text, job_role::none}},
    {"G05 T01", 17, {job_role::mark, job_role::cornerline}},
}};

constexpr std::array<const char*, 20> tcm_layer_names{
    "0",          "TOPSILK",      "TOPMASK",  "TOPPASTE",    "BOTTOMPASTE",  "BOTTOMMASK",      "BOTTOMSILK",
    "BOTTOMFIDUCIAL", "TOPFIDUCIAL", "BOARDOUTLINE", "DRILLTOP", "DRILLBOTTOM", "BLOCKMARKTOP", "PANEL",
    "BLOCKMARKBOTTOM", "PATH",   "READYPADS", "MARK",        "TEXT",         "OUTLINE"};

// The template's first bytes (at most lmd_template_read_bytes): the site's
// own when it can be read, else the program's.
std::optional<std::string> read_lmd_template() {
    const std::filesystem::path site = platform::user_files_folder() / "userfiles" / lmd_template_name;
    if (auto bytes = platform::read_file_start(site, lmd_template_read_bytes)) return bytes;
    return platform::read_file_start(platform::path_from_gbk(program_dir) / lmd_template_name,
                                     lmd_template_read_bytes);
}

void put_lmd_name(std::string& out, const std::string& name) {
    out.push_back(7);
    out += name;
    out.push_back(0);
}
template <class T> void put_lmd_value(std::string& out, uint8_t tag, T v) {
    out.push_back(static_cast<char>(tag));
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out.append(b, sizeof b);
}

// The head of an LMD layer block, up to its contour records.
std::string lmd_block_head(const std::string& name1, const std::string& name2, const std::string& name3) {
    std::string out = "\x82\x81";
    put_lmd_name(out, name1);
    put_lmd_name(out, name2);
    out.push_back(0);
    out.push_back(static_cast<char>(0x80));
    put_lmd_value(out, 3, int32_t{1});
    put_lmd_value(out, 1, uint8_t{2});
    put_lmd_value(out, 5, 4.0e-5f);
    put_lmd_name(out, name3);
    out.push_back(0);
    put_lmd_value(out, 0x10, int32_t{1});
    return out;
}

// One job being written into its stream; ok() turns false at the first
// refused write or failed polygon step and stays so.
class job_frame {
public:
    job_frame(pcb_work& work, stencil_job& job, std::FILE* stream) : work_(work), job_(job), stream_(stream) {}

    bool ok() const { return ok_; }
    void put(std::string_view bytes) {
        if (ok_ && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) ok_ = false;
    }

    void write_slot(const job_slot& s) {
        switch (s.role) {
        case job_role::readypads: write_readypads(s); break;
        case job_role::outline: write_plain(layer_kind_board_outline, false, s); break;
        case job_role::text: write_plain(layer_kind_texts, true, s); break;
        case job_role::cornerline: write_plain(layer_kind_corner_lines, false, s); break;
        case job_role::mark: write_marks(s); break;
        case job_role::none: break;
        }
    }

private:
    bool lmd() const { return job_.format == stencil_format_lmd; }

    // The layer's contours, inside a block in LMD.
    template <class Write> void block(const std::string& n1, const std::string& n2, const std::string& n3, Write write) {
        if (lmd()) put(lmd_block_head(n1, n2, n3));
        if (ok_ && !write()) ok_ = false;
        if (lmd()) put(std::string(1, '\0'));
    }

    gbr_layer* first_of_kind(uint32_t kind) const {
        std::vector<int32_t> found;
        work_.find_layers_of_kind(kind, found);
        return found.empty() ? nullptr : work_.layer(found.front());
    }

    void write_readypads(const job_slot& s) {
        gbr_layer* layer = work_.layer(job_.params.layer_index);
        if (!layer) return;
        layer->reset_outline_caches();
        Tbase_shapeEx regions;
        // A pad left out would ruin the stencil: a failed union fails the job.
        if (!layer->collect_region_outlines(regions)) {
            ok_ = false;
            return;
        }
        Tbase_shapeEx normal, large;
        const auto& tags = regions.tags();
        for (int32_t i = 0; i < regions.size(); ++i) {
            const shape_value& pad = regions.at(i);
            const double area = pad.get_area();
            if (area < least_pad_area) continue;
            Tbase_shapeEx& to = lmd() && area > job_.params.large_pad_area ? large : normal;
            to.set_current_tag(static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)] : 1);
            to.add_lent(pad);
        }
        const auto pads = [this](const Tbase_shapeEx& list) {
            return [this, &list] {
                return write_pad_contours(list, stream_, job_.params.stick_len, job_.params.laser_dia, job_);
            };
        };
        if (normal.size() > 0) block(s.names[1], s.names[2], s.names[3], pads(normal));
        if (large.size() > 0) block(s.names[5], s.names[6], s.names[7], pads(large));
    }

    void write_plain(uint32_t kind, bool text, const job_slot& s) {
        gbr_layer* layer = first_of_kind(kind);
        if (!layer) return;
        Tbase_shapeEx outline;
        layer->get_outline(outline);
        if (outline.size() == 0) return;
        block(s.names[1], s.names[2], s.names[3],
              [&] { return write_shape_contours(outline, stream_, text, job_); });
    }

    void write_marks(const job_slot& s) {
        gbr_layer* layer = first_of_kind(layer_kind_marks);
        if (!layer || layer->item_count() == 0) return;
        // Every region holds its own shapes here, so nothing is linked to
        // expand for the write and restore after it.
        if (!layer->build_regions()) {
            ok_ = false;
            return;
        }
        std::vector<const Tbase_shapeEx*> unions;
        for (const auto& r : layer->regions)
            if (r->union_outline.size() > 0) unions.push_back(&r->union_outline);
        if (unions.empty()) return;
        block(s.names[1], s.names[2], s.names[3], [&] { return write_mark_contours(unions, stream_, job_); });
    }

    pcb_work& work_;
    stencil_job& job_;
    std::FILE* stream_;
    bool ok_ = true;
};

std::string tcm_header(std::time_t now) {
    std::string out = "Version, 4.0, made by DOVA, " + tcm_time_stamp(now) + "\r\n";
    for (size_t i = 0; i < tcm_layer_names.size(); ++i)
        out += "Layer," + std::to_string(i) + "," + tcm_layer_names[i] + "\r\n";
    return out + "FoilThickness, 1000\r\n";
}

// The whole job into the stream; false when a write or a polygon step
// failed.
bool write_job_body(pcb_work& work, stencil_job& job, std::FILE* stream, const std::string& lmd_template,
                    const char* const* config) {
    job_frame frame(work, job, stream);
    const std::array<job_slot, lmd_slot_count> slots = slots_of(config);
    // A report before each slot: the host sees the job go on and may stop
    // it there (false: stopped, the caller writes nothing).
    const size_t steps = slots.size() * (job.format == stencil_format_lmd ? 1 : job_sections.size());
    size_t step = 0;
    const auto go_on = [&] { return report_host_progress_growing(static_cast<int32_t>(100 * step++ / steps)); };
    if (job.format == stencil_format_lmd) {
        frame.put(lmd_header(lmd_template, config ? config[0] : nullptr));
        for (const job_slot& s : slots) {
            if (!go_on()) return false;
            frame.write_slot(s);
        }
        return frame.ok();
    }
    if (job.format == stencil_format_tcm)
        frame.put(tcm_header(stencil_job_clock ? stencil_job_clock() : std::time(nullptr)));
    for (const job_section& section : job_sections) {
        job.stc_pending_header = section.stc_header;
        job.tcm_layer_number = section.tcm_layer;
        for (const job_slot& s : slots) {
            if (!go_on()) return false;
            if (s.role != job_role::none && (s.role == section.roles[0] || s.role == section.roles[1]))
                frame.write_slot(s);
        }
        // The header went out with the section's first contour: close it.
        if (job.format == stencil_format_stc && job.stc_pending_header.empty()) frame.put("M2\r\n");
    }
    job.stc_pending_header.clear();
    return frame.ok();
}

// The error layer, made on first need: a last layer of kind 0 with an
// unnamed sub-layer and a round aperture of the width.
class error_layer {
public:
    error_layer(pcb_work& work, int32_t format) : work_(work), format_(format) {}

    int32_t aperture() const { return aperture_; }

    gbr_sublayer* get(double width) {
        if (sub_) return sub_;
        const char* name = format_ == stencil_format_stc   ? "STC errors"
                           : format_ == stencil_format_tcm ? "TCM errors"
                                                           : "LMD errors";
        gbr_layer* layer = work_.layer(work_.add_layer(name, 0));
        if (!layer) {
            std::printf("stencil job: no room for the layer \"%s\"\r\n", name);
            std::fflush(stdout);
            return nullptr;
        }
        sub_ = &layer->add_sublayer("");
        aperture_ = layer->dcode_table->find_or_make_round(width)->number();
        return sub_;
    }

private:
    pcb_work& work_;
    int32_t format_;
    gbr_sublayer* sub_ = nullptr;
    int32_t aperture_ = 0;
};

item_ptr shape_trace(const shape_value& shape) {
    auto t = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
    t->shape = shape.clone();
    t->update_bounds();
    return t;
}

int32_t collect_gap_record(int64_t context, uint32_t id1, uint32_t id2, const geo_point* p1, const geo_point* p2,
                           double distance) {
    auto* out = reinterpret_cast<std::vector<stencil_gap_record>*>(context);
    if (!out || !p1 || !p2) return 1;
    out->push_back({static_cast<int32_t>(id1), static_cast<int32_t>(id2), *p1, *p2, distance});
    return 1;
}

// The pairs of a pad and a mark nearer than max_gap. Pads are tagged 1..n
// and marks n+1.. (the query never measures two shapes of one tag, so a
// pad and a mark tagged by their own positions would go unmeasured); the
// records give each shape's index in its own list.
bool find_mark_gaps(const Tbase_shapeEx& pads, const Tbase_shapeEx& marks, double max_gap,
                    std::vector<stencil_gap_record>& out) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto gap_query = reinterpret_cast<polycalc_api::gap_max_fn>(pc.gap_max);
    if (!pc.create || !pc.destroy || !pc.set_tag || !gap_query) return false;
    calc_list_handle pad_list(pc), mark_list(pc), result(pc);
    if (!pad_list.get() || !mark_list.get() || !result.get()) return false;
    for (int32_t i = 0; i < pads.size(); ++i) {
        pc.set_tag(pad_list.get(), i + 1);
        add_shape_to_calc(pad_list.get(), pads.at(i));
    }
    for (int32_t i = 0; i < marks.size(); ++i) {
        pc.set_tag(mark_list.get(), pads.size() + 1 + i);
        add_shape_to_calc(mark_list.get(), marks.at(i));
    }
    std::vector<stencil_gap_record> found;
    // The job's file is written by now: a stop would only leave the error
    // layer half made, so the search is not offered one.
    if (gap_query(pad_list.get(), mark_list.get(), result.get(), max_gap, reinterpret_cast<int64_t>(&found),
                  collect_gap_record, ignore_progress) != 1)
        return false;
    for (stencil_gap_record r : found) {
        if (r.pad_index > pads.size()) {
            std::swap(r.pad_index, r.mark_index);
            std::swap(r.on_pad, r.on_mark);
        }
        r.pad_index -= 1;
        r.mark_index -= pads.size() + 1;
        if (r.pad_index < 0 || r.pad_index >= pads.size() || r.mark_index < 0 || r.mark_index >= marks.size())
            continue;
        out.push_back(r);
    }
    return true;
}

// Marks too near the ready pads, on the error layer; whether any was.
bool check_mark_clearance(pcb_work& work, const stencil_job& job, error_layer& errors) {
    gbr_layer* ready = work.layer(job.params.layer_index);
    if (!ready) return false;
    Tbase_shapeEx pads;
    if (!ready->collect_region_outlines(pads) || pads.size() == 0) return false;
    bool found = false;
    std::vector<int32_t> mark_layers;
    work.find_layers_of_kind(layer_kind_marks, mark_layers);
    for (const int32_t index : mark_layers) {
        Tbase_shapeEx marks;
        if (!work.layer(index)->collect_region_outlines(marks) || marks.size() == 0) continue;
        std::vector<stencil_gap_record> gaps;
        if (!find_mark_gaps(pads, marks, mark_clearance_diameters * job.params.laser_dia, gaps)) {
            std::printf("stencil job: the mark clearance of layer %d could not be measured\r\n", index);
            std::fflush(stdout);
            continue;
        }
        if (gaps.empty()) continue;
        found = true;
        gbr_sublayer* sub = errors.get(gap_line_width);
        if (!sub) continue;
        item_list items;
        for (const stencil_gap_record& g : gaps) {
            if (g.distance <= touching_gap_in) {
                items.push_back(shape_trace(pads.at(g.pad_index)));
                items.push_back(shape_trace(marks.at(g.mark_index)));
            } else {
                sub->add_line(errors.aperture(), polarity_dark, g.on_pad, g.on_mark);
            }
        }
        if (!items.empty()) sub->add_items(items);
    }
    return found;
}

}  // namespace

std::string tcm_time_stamp(std::time_t t) {
    std::tm u{};
    gmtime_r(&t, &u);
    char text[64];
    std::snprintf(text, sizeof text, "%d%02d%02d...%02d:%02d:%02d", u.tm_year + 1900, u.tm_mon + 1, u.tm_mday,
                  u.tm_hour, u.tm_min, u.tm_sec);
    return text;
}

std::string lmd_header(const std::string& template_bytes, const char* generator) {
    std::string out = template_bytes.substr(0, lmd_header_bytes);
    out.resize(lmd_header_bytes, '\0');
    const std::string_view text = generator ? std::string_view(generator) : std::string_view();
    const size_t n = std::min(text.size(), lmd_generator_max);
    out.replace(lmd_generator_offset, n, text.substr(0, n));
    return out;
}

void cut_paths_to_traces(const std::vector<cut_path>& paths, item_list& out) {
    std::vector<geo_point> points;
    std::vector<arc_vertex> run;
    bool has_arc = false;
    const auto flush = [&] {
        if (run.size() >= 2) {
            auto t = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
            if (has_arc)
                t->shape.set_arc_polyline(run.data(), static_cast<int32_t>(run.size()), 0.0);
            else
                t->shape.set_polyline(points.data(), static_cast<int32_t>(points.size()), 0.0, 0, 0.0);
            t->update_bounds();
            out.push_back(std::move(t));
        }
        points.clear();
        run.clear();
        has_arc = false;
    };
    const auto add_point = [&](geo_point p) {
        points.push_back(p);
        run.push_back(arc_vertex{0.0, p.x, p.y, 0.0, 0.0, 0.0});
    };
    for (const cut_path& path : paths) {
        geo_point current{};
        for (size_t i = 0; i < path.size(); ++i) {
            const cut_step& s = path[i];
            const geo_point p{s.x, s.y};
            if (s.code == CUT_MOVE) {
                flush();
                add_point(p);
            } else if (s.code == CUT_LINE) {
                add_point(p);
            } else if (s.code == CUT_ARC_END && i + 2 < path.size() && path[i + 1].code == CUT_ARC_CENTRE &&
                       path[i + 2].code == CUT_ARC_RADIUS) {
                const geo_point centre{path[i + 1].x, path[i + 1].y};
                double radius = path[i + 2].x * inches_per_metre;
                const double start = point_direction_deg(centre, current);
                double end = point_direction_deg(centre, p);
                if (radius >= clockwise_radius_floor) {
                    if (end >= start) end -= 360.0;
                } else {
                    if (end <= start) end += 360.0;
                    radius = -radius;
                }
                // The plain start vertex is the arc's own start.
                if (!run.empty() && run.back().diameter == 0.0) run.pop_back();
                run.push_back(arc_vertex{0.0, centre.x, centre.y, 2.0 * radius, start, end});
                has_arc = true;
                i += 2;
            } else {
                continue;
            }
            current = p;
        }
        flush();
    }
}

int32_t pcb_work::write_stencil_job(const char* path, const stencil_job_params& params, const char* const* config) {
    stencil_job job(params, stencil_job_format);
    if (params.layer_index < 0 || params.layer_index >= layer_count()) return stencil_job_no_layer;
    if (!path) return stencil_job_not_written;

    std::string lmd_template;
    if (job.format == stencil_format_lmd) {
        std::optional<std::string> bytes = read_lmd_template();
        if (!bytes || bytes->size() < lmd_template_min_bytes) return stencil_job_not_written;
        lmd_template = std::move(*bytes);
    }
    {
        platform::atomic_file file(platform::path_from_gbk(path));
        if (!file.ok()) return stencil_job_not_written;
        // The host's stop, asked before the file is whole, writes nothing
        // and adds no error layer; an earlier file of the name stays.
        if (!write_job_body(*this, job, file.stream(), lmd_template, config) || host_asked_to_stop() ||
            !file.commit())
            return stencil_job_not_written;
    }

    error_layer errors(*this, job.format);
    if (!job.error_contours.empty()) {
        if (gbr_sublayer* sub = errors.get(error_line_width)) {
            item_list traces;
            cut_paths_to_traces(job.error_contours, traces);
            sub->add_items(traces);
        }
    }
    const bool marks_too_near = check_mark_clearance(*this, job, errors);
    return !job.error_contours.empty() || marks_too_near ? stencil_job_with_errors : stencil_job_written;
}

}  // namespace dova::boardcore
