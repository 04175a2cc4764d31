// The TCM stencil job reader: a header of layer declarations, then
// records of eight integers in 0.1 micrometre units, x negated.
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/work/pcb_work.h"
#include "output/laser/job_lines.h"
#include "output/laser/job_readers.h"
#include "output/laser/job_reading.h"

namespace dova::boardcore {

namespace {

// Record numbers are read within this many characters of a line.
constexpr std::size_t tcm_record_span = 1000;
constexpr double tcm_mm_per_unit = 0.0001;
constexpr const char* tcm_undeclared_layer = "TCM undeclared";

enum tcm_kind : int32_t { kind_path_point = 1, kind_start = 2, kind_end = 3 };
constexpr int32_t tcm_clockwise = 2;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// A decimal int32 at i (leading blanks, a sign): advances i past it. False
// when there is none or it lies outside the 32-bit range.
bool take_int(std::string_view s, std::size_t& i, int32_t& out) {
    while (i < s.size() && is_space(s[i])) ++i;
    std::size_t start = i;
    if (i < s.size() && s[i] == '+') start = ++i;
    const auto r = std::from_chars(s.data() + start, s.data() + s.size(), out);
    if (r.ec != std::errc()) return false;
    i = static_cast<std::size_t>(r.ptr - s.data());
    return true;
}

// The eight comma-separated fields of a record line; false when fewer than
// eight are found.
bool record_fields(std::string_view line, std::array<int32_t, 8>& f) {
    const std::string_view s = line.substr(0, tcm_record_span);
    std::size_t i = 0;
    for (std::size_t k = 0; k < f.size(); ++k) {
        if (k > 0) {
            if (i >= s.size() || s[i] != ',') return false;
            ++i;
        }
        if (!take_int(s, i, f[k])) return false;
    }
    return true;
}

double tcm_inches(int32_t units) { return units * tcm_mm_per_unit * job_inches_per_mm; }

class tcm_parse {
public:
    explicit tcm_parse(job_reading& job) : job_(job) {}

    // False when the read must end (the layer list is full).
    bool line(std::string_view text, std::size_t number) {
        if (text.starts_with("Ver")) return true;
        if (text.starts_with("Layer,")) return declare(text.substr(6));
        if (text.starts_with("Foil")) {
            records_ = true;
            return true;
        }
        if (!records_) {
            job_trace("error tcm no has FoilThickness\n error\n");
            job_trace("tcm: line %zu before FoilThickness, ignored\n", number);
            return true;
        }
        std::array<int32_t, 8> f{};
        if (!record_fields(text, f)) {
            job_trace("error gettcmint8\n error\n");
            job_trace("tcm: line %zu has no eight numbers, ignored\n", number);
            return true;
        }
        return record(f);
    }

private:
    // "Layer,<number>,<name>".
    bool declare(std::string_view rest) {
        std::size_t i = 0;
        int32_t number = 0;
        if (!take_int(rest, i, number)) number = 0;
        const std::size_t comma = rest.find(',');
        const std::string name(comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1));
        if (!job_.add_layer(name)) return false;
        layers_.emplace_back(number, job_.current_layer());
        return true;
    }

    // The board layer of a record's layer number: the first declared with
    // it, else the layer for undeclared numbers, made when first needed.
    int32_t board_layer(int32_t number) {
        for (const auto& [declared, index] : layers_)
            if (declared == number) return index;
        if (undeclared_ < 0) {
            if (!job_.add_layer(tcm_undeclared_layer)) return -1;
            undeclared_ = job_.current_layer();
        }
        return undeclared_;
    }

    bool record(const std::array<int32_t, 8>& f) {
        const geo_point p{-tcm_inches(f[0]), tcm_inches(f[1])};
        switch (f[5]) {
        case kind_start:
            job_.add_point(p);
            break;
        case kind_path_point:
            if (f[2] != 0 || f[3] != 0) {
                const geo_point centre{current_.x - tcm_inches(f[2]), current_.y + tcm_inches(f[3])};
                const double diameter = 2.0 * std::hypot(p.x - centre.x, p.y - centre.y);
                job_.add_arc(job_arc(centre, current_, p, diameter, f[4] == tcm_clockwise, clockwise_rule::raise_start));
            }
            job_.add_vertex(p);
            break;
        case kind_end: {
            job_.add_point(p);
            const int32_t layer = board_layer(f[7]);
            if (layer < 0) return false;
            job_.flush(layer);
            break;
        }
        default:
            break;
        }
        current_ = p;
        return true;
    }

    job_reading& job_;
    bool records_ = false;
    std::vector<std::pair<int32_t, int32_t>> layers_;  // (TCM number, board index), in declaration order
    int32_t undeclared_ = -1;
    geo_point current_{};
};

}  // namespace

int32_t pcb_work::read_tcm_job(const char* path) {
    std::string bytes;
    if (!read_job_bytes(path, bytes)) return job_not_opened;
    return read_tcm_job_bytes(*this, bytes);
}

int32_t read_tcm_job_bytes(pcb_work& work, std::string_view bytes) {
    job_reading job(work);
    tcm_parse parse(job);
    job_line_reader lines(bytes, job_line_reader::charset::any);
    std::string_view text;
    while (lines.next(text) == job_line_reader::result::line)
        if (!parse.line(text, lines.line_number())) return job.finish(job_read_in_part);
    job_trace("end of file in tcm\n");
    return job.finish(job_read_whole);
}

}  // namespace dova::boardcore
