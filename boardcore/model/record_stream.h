#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <streambuf>
#include <ostream>
#include <string>
#include <string_view>

namespace dova::boardcore {

class shape_value;

// Project and board-block records are little-endian, unpadded: int32,
// one-byte values, IEEE doubles, texts as an int32 byte count and the bytes
// (code page 936, no terminator), tags of four ASCII bytes.

// Most elements a count may announce, and the longest text [bytes]; larger
// values mark a damaged record before anything is allocated.
inline constexpr int32_t record_count_cap = 1 << 24;

// The one reader of every record. The files are mailed around, so each is
// hostile input: every count and text length is checked against the bytes
// that remain and against record_count_cap before anything is allocated,
// negative ones fail, and the first failure sticks (every later read fails
// too), so a caller may read several fields and test ok() once.
//
// A reader over bytes in memory takes each field straight from them (the
// project file is read whole first, and its fields are millions of small
// reads); one over a stream reads field by field through it.
class record_reader {
public:
    // Reads bytes, which must outlive the reader; offset() counts from
    // their start.
    explicit record_reader(std::string_view bytes);
    // Reads from the stream's current position; its end is found once here.
    explicit record_reader(std::istream& in);
    record_reader(const record_reader&) = delete;
    record_reader& operator=(const record_reader&) = delete;

    bool ok() const { return ok_; }
    // Marks the read failed; returns false.
    bool fail();
    // Absolute offset of the read position in the stream, -1 when unknown.
    int64_t offset() const;
    // Bytes that remain, -1 when the stream cannot tell.
    int64_t bytes_left() const;
    // The stream read from; for bytes in memory, a stream over them at the
    // read position that moves it as it is read.
    std::istream& stream() { return in_; }

    bool get(int32_t& v) { return take(v); }
    bool get(uint8_t& v) { return take(v); }
    // Lengths and angles: a value that is not finite marks the record
    // damaged, as no writer makes one.
    bool get(double& v) { return take(v) && (std::isfinite(v) || fail()); }
    bool get(uint64_t& v) { return take(v); }
    bool bytes(char* out, size_t n);
    // A count of elements of at least min_element_bytes each: 0 or more,
    // at most record_count_cap, and fitting in what remains.
    bool count(int32_t& n, int64_t min_element_bytes);
    bool text(std::string& out);
    // Four bytes compared with expected (four characters). A short read
    // fails quietly; other bytes print " error:  read  :: <expected>  <read>"
    // with CR LF on standard output and fail.
    bool tag(const char* expected);
    // One shape record (unknown types fail: their length is unknown).
    bool shape(shape_value& out);

private:
    // The get area over the bytes in memory: the read position is gptr(),
    // shared with the stream handed out by stream().
    class memory_buffer : public std::streambuf {
    public:
        explicit memory_buffer(std::string_view bytes);
        const char* begin() const { return eback(); }
        const char* here() const { return gptr(); }
        size_t left() const { return static_cast<size_t>(egptr() - gptr()); }
        void move_to(const char* p) { setg(eback(), const_cast<char*>(p), egptr()); }

    protected:
        pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
        pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
    };

    template <class T> bool take(T& v) {
        if (!ok_) return false;
        if (!memory_) return take_from_stream(v);
        if (buffer_.left() < sizeof(T)) return fail();
        std::memcpy(&v, buffer_.here(), sizeof(T));
        buffer_.move_to(buffer_.here() + sizeof(T));
        return true;
    }
    template <class T> bool take_from_stream(T& v);

    memory_buffer buffer_{std::string_view()};
    std::istream own_{&buffer_};
    std::istream& in_;
    const bool memory_;
    int64_t end_ = -1;
    bool ok_ = true;
};

// The one writer of every record. The first failed write sticks; ok() tells
// whether every byte went out. A writer into a byte string puts each field
// straight into room kept at the string's end; one into a stream writes
// through it.
class record_writer {
public:
    explicit record_writer(std::ostream& out);
    // Appends to out, which must outlive the writer. out holds exactly the
    // bytes written once finish() is called or the writer is destroyed
    // (before that it may end in spare room).
    explicit record_writer(std::string& out);
    ~record_writer() { finish(); }
    record_writer(const record_writer&) = delete;
    record_writer& operator=(const record_writer&) = delete;

    bool ok() const { return ok_ && static_cast<bool>(out_); }
    bool fail();
    // Cuts the byte string to what was written; nothing for a stream.
    void finish() { buffer_.finish(); }
    // The stream written to; for a byte string, a stream writing into the
    // same room, so fields and stream writes stay in order.
    std::ostream& stream() { return out_; }

    void put(int32_t v) { append(v); }
    void put(uint8_t v) { append(v); }
    void put(double v) { append(v); }
    void put(uint64_t v) { append(v); }
    void bytes(const char* data, size_t n);
    // Four characters.
    void tag(const char* tag);
    // Fails (writes nothing) for a text longer than an int32 count holds.
    void text(std::string_view s);
    void shape(const shape_value& s);

private:
    // The put area is the spare room at the end of the string, pptr() the
    // end of what was written; finish() cuts the room off and leaves no put
    // area, so the string may then be moved away.
    class string_buffer : public std::streambuf {
    public:
        explicit string_buffer(std::string* out);
        // At least n bytes of room at pptr().
        char* room(size_t n) {
            if (static_cast<size_t>(epptr() - pptr()) < n) grow(n);
            return pptr();
        }
        void advance(size_t n);
        void finish();

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* data, std::streamsize n) override;

    private:
        void grow(size_t n);
        std::string* out_;
    };

    template <class T> void append(const T& v) {
        if (!ok_) return;
        if (!string_) return append_to_stream(v);
        std::memcpy(buffer_.room(sizeof(T)), &v, sizeof(T));
        buffer_.advance(sizeof(T));
    }
    template <class T> void append_to_stream(const T& v);

    std::string* const string_ = nullptr;
    string_buffer buffer_{string_};
    std::ostream own_{&buffer_};
    std::ostream& out_;
    bool ok_ = true;
};

}  // namespace dova::boardcore
