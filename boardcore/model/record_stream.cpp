#include "model/record_stream.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "geometry/shape.h"
#include "geometry/shape_io_p.h"

namespace dova::boardcore {

record_reader::record_reader(std::istream& in) : in_(in), end_(stream_end(in)) {}

bool record_reader::fail() {
    ok_ = false;
    return false;
}

int64_t record_reader::offset() const {
    const std::istream::pos_type here = in_.rdbuf() ? in_.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in)
                                                    : std::istream::pos_type(-1);
    return here == std::istream::pos_type(-1) ? -1 : static_cast<int64_t>(here);
}

int64_t record_reader::bytes_left() const {
    if (end_ < 0) return -1;
    const int64_t here = offset();
    return here < 0 ? -1 : end_ - here;
}

bool record_reader::bytes(char* out, size_t n) {
    if (!ok_) return false;
    if (!in_.read(out, static_cast<std::streamsize>(n))) return fail();
    return true;
}

bool record_reader::get(int32_t& v) { return ok_ && (boardcore::get(in_, v) || fail()); }
bool record_reader::get(uint8_t& v) { return ok_ && (boardcore::get(in_, v) || fail()); }
bool record_reader::get(double& v) { return ok_ && (boardcore::get(in_, v) || fail()); }
bool record_reader::get(uint64_t& v) { return ok_ && (boardcore::get(in_, v) || fail()); }

namespace {

// A count whose elements need no more than this [bytes] is taken without
// asking the stream what remains (a file stream answers with a system
// call): so little is allocated first, and a short stream fails on the
// read itself.
constexpr int64_t unchecked_count_bytes = 1 << 16;

}  // namespace

bool record_reader::count(int32_t& n, int64_t min_element_bytes) {
    n = 0;
    int32_t v = 0;
    if (!get(v)) return false;
    if (v < 0 || v > record_count_cap) return fail();
    const int64_t need = static_cast<int64_t>(v) * min_element_bytes;
    if (need > unchecked_count_bytes) {
        const int64_t left = bytes_left();
        if (left >= 0 && need > left) return fail();
    }
    n = v;
    return true;
}

bool record_reader::text(std::string& out) {
    int32_t n = 0;
    if (!count(n, 1)) return false;
    std::string s(static_cast<size_t>(n), '\0');
    if (n > 0 && !bytes(s.data(), s.size())) return false;
    out = std::move(s);
    return true;
}

bool record_reader::tag(const char* expected) {
    char got[4];
    if (!bytes(got, 4)) return false;
    if (std::memcmp(got, expected, 4) == 0) return true;
    // The message names the record and the bytes found, as they are.
    std::string line = " error:  read  :: ";
    line.append(expected, 4);
    line += "  ";
    line.append(got, 4);
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return fail();
}

bool record_reader::shape(shape_value& out) {
    if (!ok_) return false;
    return read_shape_record(in_, end_, out) || fail();
}

bool record_writer::fail() {
    ok_ = false;
    return false;
}

void record_writer::bytes(const char* data, size_t n) {
    if (ok_ && n > 0 && !out_.write(data, static_cast<std::streamsize>(n))) ok_ = false;
}

void record_writer::put(int32_t v) { ok_ = ok_ && boardcore::put(out_, v); }
void record_writer::put(uint8_t v) { ok_ = ok_ && boardcore::put(out_, v); }
void record_writer::put(double v) { ok_ = ok_ && boardcore::put(out_, v); }
void record_writer::put(uint64_t v) { ok_ = ok_ && boardcore::put(out_, v); }

void record_writer::tag(const char* tag) { bytes(tag, 4); }

void record_writer::text(std::string_view s) {
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        ok_ = false;
        return;
    }
    put(static_cast<int32_t>(s.size()));
    bytes(s.data(), s.size());
}

void record_writer::shape(const shape_value& s) { ok_ = ok_ && s.write(out_); }

}  // namespace dova::boardcore
