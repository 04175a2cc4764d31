/*
 * Turns binary records into fields and back, working either on bytes in memory or through a
 * standard stream. In memory the stream buffer's own pointer is the single position, so field
 * calls and code using stream() can alternate without losing their place. A failed field call
 * clears ok_, after which further field calls move no data. A string writer works in spare room
 * past the written bytes, so the string's size means nothing until finish has run.
 */
#include "model/record_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "geometry/shape.h"
#include "geometry/shape_io_p.h"

namespace dova::boardcore {

record_reader::memory_buffer::memory_buffer(std::string_view bytes) {
    char* first = const_cast<char*>(bytes.data());  // only ever read
    setg(first, first, first + bytes.size());
}

std::streambuf::pos_type record_reader::memory_buffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                               std::ios_base::openmode which) {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    const off_type size = egptr() - eback();
    const off_type from = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : size;
    // Compared without forming from + off, which could overflow for a huge offset. With 100 bytes
    // and the position at 40, +60 lands on the end and is allowed, while +61 and -41 fail and
    // leave the position alone.
    if ((off < 0 && -off > from) || (off > 0 && off > size - from)) return pos_type(off_type(-1));
    setg(eback(), eback() + from + off, egptr());
    return pos_type(from + off);
}

std::streambuf::pos_type record_reader::memory_buffer::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

record_reader::record_reader(std::string_view bytes)
    : buffer_(bytes), in_(own_), memory_(true), end_(static_cast<int64_t>(bytes.size())) {}

record_reader::record_reader(std::istream& in) : in_(in), memory_(false), end_(stream_end(in)) {}

bool record_reader::fail() {
    ok_ = false;
    return false;
}

int64_t record_reader::offset() const {
    if (memory_) return buffer_.here() - buffer_.begin();
    // Asks the buffer rather than tellg, which answers -1 once the stream's fail bit is set.
    const std::istream::pos_type here = in_.rdbuf() ? in_.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in)
                                                    : std::istream::pos_type(-1);
    return here == std::istream::pos_type(-1) ? -1 : static_cast<int64_t>(here);
}

int64_t record_reader::bytes_left() const {
    if (memory_) return static_cast<int64_t>(buffer_.left());
    if (end_ < 0) return -1;
    const int64_t here = offset();
    return here < 0 ? -1 : end_ - here;
}

bool record_reader::bytes(char* out, size_t n) {
    if (!ok_) return false;
    if (memory_) {
        if (buffer_.left() < n) return fail();
        // An empty view may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (n > 0) std::memcpy(out, buffer_.here(), n);
        buffer_.move_to(buffer_.here() + n);
        return true;
    }
    if (!in_.read(out, static_cast<std::streamsize>(n))) return fail();
    return true;
}

// The template body lives here, so the header's get overloads link only for the four types
// instantiated below.
template <class T> bool record_reader::take_from_stream(T& v) { return boardcore::get(in_, v) || fail(); }

template bool record_reader::take_from_stream(int32_t&);
template bool record_reader::take_from_stream(uint8_t&);
template bool record_reader::take_from_stream(double&);
template bool record_reader::take_from_stream(uint64_t&);

namespace {

// A count whose elements need no more than this [bytes] is taken without
// asking a stream what remains (a file stream answers with a system call):
// so little is allocated first, and a short stream fails on the read
// itself. Bytes in memory are always asked: it costs nothing.
constexpr int64_t unchecked_count_bytes = 1 << 16;

}  // namespace

bool record_reader::count(int32_t& n, int64_t min_element_bytes) {
    n = 0;
    int32_t v = 0;
    if (!get(v)) return false;
    if (v < 0 || v > record_count_cap) return fail();
    // Widened to 64 bits before multiplying. On a stream, 1000 elements of 8 bytes need 8000 and
    // skip the check; 10000 need 80000, above 65536, and are compared with what remains.
    const int64_t need = static_cast<int64_t>(v) * min_element_bytes;
    if (memory_ || need > unchecked_count_bytes) {
        const int64_t left = bytes_left();
        // An unknown remainder (-1) lets the count through; the reads that follow then fail if the
        // stream is short.
        if (left >= 0 && need > left) return fail();
    }
    n = v;
    return true;
}

bool record_reader::text(std::string& out) {
    int32_t n = 0;
    if (!count(n, 1)) return false;
    if (memory_) {
        // No further length check is needed: count has already compared n with the bytes left in
        // memory.
        out.assign(buffer_.here(), static_cast<size_t>(n));
        buffer_.move_to(buffer_.here() + n);
        return true;
    }
    // Read into a local first, so out keeps its old value when the stream ends early.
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
    if (memory_) {
        const char* at = buffer_.here();
        // The position moves only after the whole record has been read; a failure leaves it at the
        // record's start.
        if (!read_shape_record(at, at + buffer_.left(), out)) return fail();
        buffer_.move_to(at);
        return true;
    }
    return read_shape_record(in_, end_, out) || fail();
}

record_writer::record_writer(std::ostream& out) : out_(out) {}

record_writer::record_writer(std::string& out) : string_(&out), buffer_(&out), out_(own_) {}

namespace {

// The first room kept at a string's end [bytes]; it doubles as it fills.
constexpr size_t first_room_bytes = 4096;

}  // namespace

record_writer::string_buffer::string_buffer(std::string* out) : out_(out) {}

void record_writer::string_buffer::advance(size_t n) {
    while (n > 0) {
        // pbump takes an int, so a larger advance is made in several steps.
        const int step = static_cast<int>(std::min<size_t>(n, std::numeric_limits<int>::max()));
        pbump(step);
        n -= static_cast<size_t>(step);
    }
}

void record_writer::string_buffer::grow(size_t n) {
    // Without room (none made yet, or cut by finish) writing goes on at the
    // string's end.
    const size_t used = pptr() ? static_cast<size_t>(pptr() - out_->data()) : out_->size();
    // Doubling keeps repeated small writes cheap, and taking the full capacity uses memory the
    // string already owns. With 4090 bytes used of 4096, asking for 8 gives at least 8192.
    out_->resize(std::max({used + n, 2 * out_->size(), out_->capacity(), first_room_bytes}));
    char* data = out_->data();
    setp(data, data + out_->size());
    // setp puts the write position back at the string's start, so it is moved past the bytes
    // already written.
    advance(used);
}

void record_writer::string_buffer::finish() {
    // Without a put area there is no spare room to cut, so a second call, as from the destructor,
    // changes nothing.
    if (!out_ || !pptr()) return;
    out_->resize(static_cast<size_t>(pptr() - out_->data()));
    setp(nullptr, nullptr);
}

std::streambuf::int_type record_writer::string_buffer::overflow(int_type c) {
    // End-of-file here means there is no character to store; not_eof reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *room(1) = traits_type::to_char_type(c);
    advance(1);
    return c;
}

std::streamsize record_writer::string_buffer::xsputn(const char* data, std::streamsize n) {
    if (n <= 0) return 0;
    const auto count = static_cast<size_t>(n);
    std::memcpy(room(count), data, count);
    advance(count);
    return n;
}

bool record_writer::fail() {
    ok_ = false;
    return false;
}

void record_writer::bytes(const char* data, size_t n) {
    if (!ok_ || n == 0) return;
    if (string_) {
        buffer_.sputn(data, static_cast<std::streamsize>(n));
        return;
    }
    if (!out_.write(data, static_cast<std::streamsize>(n))) ok_ = false;
}

// append calls this only while ok_ is true, so the assignment cannot hide an earlier failure.
template <class T> void record_writer::append_to_stream(const T& v) { ok_ = boardcore::put(out_, v); }

template void record_writer::append_to_stream(const int32_t&);
template void record_writer::append_to_stream(const uint8_t&);
template void record_writer::append_to_stream(const double&);
template void record_writer::append_to_stream(const uint64_t&);

void record_writer::tag(const char* tag) { bytes(tag, 4); }

void record_writer::text(std::string_view s) {
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        ok_ = false;
        return;
    }
    put(static_cast<int32_t>(s.size()));
    bytes(s.data(), s.size());
}

void record_writer::shape(const shape_value& s) {
    if (!ok_) return;
    if (string_) {
        // The size is taken first so the record can be written in place; write_shape_record has to
        // fill exactly n bytes, since advance counts them all as written.
        const size_t n = shape_record_size(s);
        write_shape_record(s, buffer_.room(n));
        buffer_.advance(n);
        return;
    }
    ok_ = s.write(out_);
}

}  // namespace dova::boardcore
