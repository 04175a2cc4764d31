// The STC stencil job reader: G-code-like lines in millimetres, x negated,
// one layer per section line.
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "document/work/pcb_work.h"
#include "output/laser/job_lines.h"
#include "output/laser/job_readers.h"
#include "output/laser/job_reading.h"

namespace dova::boardcore {

namespace {

// A value beyond this [mm] is no stencil coordinate: its line is ignored.
constexpr double stc_value_max_mm = 1e6;

// The number after the first occurrence of letter: leading spaces, a sign,
// digits with at most one point. Nothing when the letter is absent; 0 when
// no digits follow (as a C conversion reads it).
std::optional<double> letter_value(std::string_view line, char letter) {
    const std::size_t at = line.find(letter);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t i = at + 1;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    if (i < line.size() && line[i] == '-') ++i;
    bool point = false;
    while (i < line.size() && ((line[i] >= '0' && line[i] <= '9') || (line[i] == '.' && !point))) {
        if (line[i] == '.') point = true;
        ++i;
    }
    double v = 0.0;
    const auto r = std::from_chars(line.data() + start, line.data() + i, v);
    if (r.ec == std::errc::result_out_of_range) return HUGE_VAL;
    return r.ec == std::errc() ? v : 0.0;
}

class stc_parse {
public:
    explicit stc_parse(job_reading& job) : job_(job) {}

    void line(std::string_view text, std::size_t number) {
        if (text.starts_with("M2")) {
            job_.flush();
            return;
        }
        if (text.starts_with("G05")) {
            job_added_ = job_.add_layer("STC" + std::string(text.substr(3)));
            return;
        }
        const bool move = text.starts_with("G00"), straight = text.starts_with("G01");
        const bool ccw = text.starts_with("G02"), cw = text.starts_with("G03");
        if (!move && !straight && !ccw && !cw) return;
        double x = x_mm_, y = y_mm_, i = i_mm_, j = j_mm_;
        if (!take(text, 'X', x, number) || !take(text, 'Y', y, number)) return;
        if ((ccw || cw) && (!take(text, 'I', i, number) || !take(text, 'J', j, number))) return;
        x_mm_ = x;
        y_mm_ = y;
        i_mm_ = i;
        j_mm_ = j;
        const geo_point p{-x * job_inches_per_mm, y * job_inches_per_mm};
        if (straight) job_.add_point(current_);
        if (straight) job_.add_point(p);
        if (ccw || cw) {
            const geo_point centre{current_.x - i * job_inches_per_mm, current_.y + j * job_inches_per_mm};
            const double diameter = 2.0 * std::hypot(i, j) * job_inches_per_mm;
            job_.add_arc(job_arc(centre, current_, p, diameter, cw, clockwise_rule::raise_start));
            job_.add_vertex(p);
        }
        current_ = p;
    }

    // False once a section could not be added: the read ends there.
    bool layer_added() const { return job_added_; }

private:
    bool take(std::string_view text, char letter, double& value, std::size_t number) {
        const std::optional<double> v = letter_value(text, letter);
        if (!v) return true;
        if (!(std::fabs(*v) <= stc_value_max_mm)) {
            job_trace("stc: line %zu: %c beyond %g mm, line ignored\n", number, letter, stc_value_max_mm);
            return false;
        }
        value = *v;
        return true;
    }

    job_reading& job_;
    bool job_added_ = true;
    double x_mm_ = 0.0, y_mm_ = 0.0, i_mm_ = 0.0, j_mm_ = 0.0;
    geo_point current_{};
};

}  // namespace

int32_t pcb_work::read_stc_job(const char* path) {
    std::string bytes;
    if (!read_job_bytes(path, bytes)) return job_not_opened;
    return read_stc_job_bytes(*this, bytes);
}

int32_t read_stc_job_bytes(pcb_work& work, std::string_view bytes) {
    job_reading job(work);
    if (!job.add_layer("start")) return job.finish(job_read_in_part);
    stc_parse parse(job);
    job_line_reader lines(bytes, job_line_reader::charset::stc);
    std::string_view text;
    while (true) {
        const job_line_reader::result r = lines.next(text);
        if (r == job_line_reader::result::end) {
            job_trace("end of file in stc\n");
            // A path the file did not end with "M2" is not kept.
            return job.finish(job_read_whole);
        }
        if (r == job_line_reader::result::bad_character) {
            job_trace("unknown in stc\nstc: character 0x%02x at byte %zu (line %zu), read ends\n",
                      static_cast<unsigned char>(bytes[lines.offset()]), lines.offset(), lines.line_number() + 1);
            return job.finish(job_read_in_part);
        }
        parse.line(text, lines.line_number());
        if (!parse.layer_added()) return job.finish(job_read_in_part);
    }
}

}  // namespace dova::boardcore
