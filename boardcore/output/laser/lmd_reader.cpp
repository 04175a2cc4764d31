// The LMD stencil job reader: a 128-byte header, then tagged records, read
// from the job's bytes with every payload checked against what is left.
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "document/work/pcb_work.h"
#include "geometry/shape.h"
#include "output/laser/job_readers.h"
#include "output/laser/job_reading.h"

namespace dova::boardcore {

namespace {

static_assert(std::endian::native == std::endian::little, "the LMD numbers are read as stored");

constexpr std::size_t lmd_header_bytes = 128;
// Names (tag 7) and texts (tag 8) keep at most this many bytes or units.
constexpr std::size_t lmd_text_max = 1023;

enum lmd_tag : int {
    tag_name = 7,
    tag_text = 8,
    tag_move = 12,
    tag_line = 13,
    tag_circle = 14,
    tag_arc = 17,
};

// Payload bytes of the tags whose values are read past [bytes]; 0 for no
// payload. Names, texts and the drawing tags are read by their own rules.
constexpr std::size_t skipped_payload(int tag) {
    switch (tag) {
    case 1: case 9: return 1;
    case 2: return 2;
    case 3: case 5: case 10: case 16: case 26: return 4;
    case 11: return 5;
    case 4: case 6: case 15: case 18: case 19: return 8;
    case 21: case 22: case 25: case 27: case 28: return 12;
    case 23: return 16;
    case 24: return 40;
    default: return 0;
    }
}

// A radius this far below zero [in] marks a counter-clockwise arc.
constexpr double lmd_clockwise_floor_in = -1e-5;

class lmd_parse {
public:
    lmd_parse(std::string_view bytes, job_reading& job) : bytes_(bytes), job_(job) {}

    int32_t run() {
        at_ = lmd_header_bytes;
        if (!job_.add_layer("start")) return job_read_in_part;
        while (at_ < bytes_.size()) {
            const std::size_t record = at_;
            const int tag = static_cast<signed char>(bytes_[at_++]);
            if (!record_body(tag, record)) {
                // What came before the damage stays, as at the end of a file.
                job_.flush();
                return job_read_in_part;
            }
        }
        job_.flush();
        return job_read_whole;
    }

private:
    bool cut_short(int tag, std::size_t record) {
        job_trace("lmd: record %d at byte %zu cut short by the end of the file\n", tag, record);
        return false;
    }
    bool has(std::size_t n) const { return bytes_.size() - at_ >= n; }
    float take_float() {
        float v;
        std::memcpy(&v, bytes_.data() + at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    // A point of the file [m] as board inches, x negated.
    geo_point take_point() {
        const double x = take_float();
        const double y = take_float();
        return {-x * job_inches_per_metre, y * job_inches_per_metre};
    }
    static bool finite(geo_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
    void not_finite(int tag, std::size_t record) {
        job_trace("lmd: record %d at byte %zu holds a number that is not finite, ignored\n", tag, record);
    }

    bool record_body(int tag, std::size_t record) {
        switch (tag) {
        case tag_name: return name(record);
        case tag_text: return text(record);
        case tag_move:
        case tag_line: {
            if (!has(8)) return cut_short(tag, record);
            const geo_point p = take_point();
            if (!finite(p)) {
                not_finite(tag, record);
                return true;
            }
            if (tag == tag_move && !job_.path_empty()) job_.flush();
            job_.add_point(p);
            current_ = p;
            return true;
        }
        case tag_circle: {
            if (!has(12)) return cut_short(tag, record);
            const geo_point c = take_point();
            const double r = take_float();
            const double d = 2.0 * r * job_inches_per_metre;
            if (!finite(c) || !std::isfinite(d)) {
                not_finite(tag, record);
                return true;
            }
            // A negative radius still names the circle's size.
            job_.add_circle(c, std::fabs(d));
            return true;
        }
        case tag_arc: return arc(record);
        default: {
            const std::size_t n = skipped_payload(tag);
            if (!has(n)) return cut_short(tag, record);
            at_ += n;
            return true;
        }
        }
    }

    // Tag 7: a zero-ended name; the path so far ends and a layer of that
    // name becomes current.
    bool name(std::size_t record) {
        const std::size_t left = bytes_.size() - at_;
        const void* zero = std::memchr(bytes_.data() + at_, 0, left);
        if (!zero) {
            job_trace("lmd: name at byte %zu has no end before the end of the file\n", record);
            return false;
        }
        const auto length = static_cast<std::size_t>(static_cast<const char*>(zero) - (bytes_.data() + at_));
        const std::string text(bytes_.substr(at_, std::min(length, lmd_text_max)));
        at_ += length + 1;
        job_.flush();
        if (!job_.add_layer(text)) return false;
        job_trace("::7::%s\r\n", text.c_str());
        return true;
    }

    // Tag 8: a UTF-16 text ended by a zero unit, only traced.
    bool text(std::size_t record) {
        std::string narrow;
        while (true) {
            if (!has(2)) {
                job_trace("lmd: text at byte %zu has no end before the end of the file\n", record);
                return false;
            }
            const auto low = static_cast<unsigned char>(bytes_[at_]);
            const auto high = static_cast<unsigned char>(bytes_[at_ + 1]);
            at_ += 2;
            if (low == 0 && high == 0) break;
            if (narrow.size() < lmd_text_max && low != 0) narrow.push_back(static_cast<char>(low));
        }
        job_trace("::8::%s\r\n", narrow.c_str());
        return true;
    }

    // Tag 17: end point, centre, signed radius [m]; an arc from the current
    // point, clockwise unless the radius lies below lmd_clockwise_floor_in.
    bool arc(std::size_t record) {
        if (!has(20)) return cut_short(tag_arc, record);
        const geo_point end = take_point();
        const geo_point centre = take_point();
        double radius = take_float() * job_inches_per_metre;
        if (!finite(end) || !finite(centre) || !std::isfinite(radius)) {
            not_finite(tag_arc, record);
            return true;
        }
        const bool clockwise = radius >= lmd_clockwise_floor_in;
        // The sign only gives the direction: a radius just below zero that
        // still counts as clockwise keeps its size too.
        radius = std::fabs(radius);
        const arc_vertex a = job_arc(centre, current_, end, 2.0 * radius, clockwise, clockwise_rule::lower_end);
        job_.drop_last_vertex_near(arc_vertex_start_point(a));
        job_.add_arc(a);
        current_ = end;
        return true;
    }

    std::string_view bytes_;
    job_reading& job_;
    std::size_t at_ = 0;
    geo_point current_{};
};

}  // namespace

int32_t read_lmd_job_bytes(pcb_work& work, std::string_view bytes) {
    if (bytes.size() < lmd_header_bytes) return job_not_opened;
    job_reading job(work);
    return job.finish(lmd_parse(bytes, job).run());
}

int32_t pcb_work::read_lmd_job(const char* path) {
    std::string bytes;
    if (!read_job_bytes(path, bytes)) return job_not_opened;
    return read_lmd_job_bytes(*this, bytes);
}

}  // namespace dova::boardcore
