/*
 * Decodes one section body from a stream into a bom_match_data. A section_reader joins the stream
 * to the read callback and turns raw little-endian bytes into numbers and texts; read_group and
 * read_row use it to decode one item, and read_list repeats them under a count taken from the
 * stream. Nothing in the data marks where a field starts, so fields must be read in exactly this
 * order, and a short read ends the whole run because whatever follows can no longer be located.
 */
#include "services/bom_user_section.h"

#include <bit>
#include <cstring>

#include "services/section_strings.h"

namespace {

// Starts at the last byte so that byte 0 ends up lowest on any host: the bytes 01 02 00 00 give
// 0x0201, which is 513.
uint64_t little_endian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// Reads through SectionReadCallback; every call is all or nothing for the
// caller, which stops at the first short read.
class section_reader {
public:
    explicit section_reader(void* stream) : stream_(stream) {}

    std::size_t read(void* buffer, std::size_t size, std::size_t count) {
        // With no callback installed this reports zero elements, so callers see the same thing as
        // a stream that has ended.
        return SectionReadCallback ? SectionReadCallback(buffer, size, count, stream_) : 0;
    }

    // Compares elements, not bytes: an int is asked for as one element of 4 bytes, so part of it
    // counts as nothing.
    bool whole(void* buffer, std::size_t size, std::size_t count) { return read(buffer, size, count) == count; }

    bool int32(int32_t& value) {
        unsigned char bytes[4];
        if (!whole(bytes, 4, 1)) return false;
        // Narrowed to 32 unsigned bits before the sign is applied, so FF FF FF FF becomes -1 and
        // not 4294967295.
        value = static_cast<int32_t>(static_cast<uint32_t>(little_endian(bytes, 4)));
        return true;
    }

    bool float64(double& value) {
        unsigned char bytes[8];
        if (!whole(bytes, 8, 1)) return false;
        value = std::bit_cast<double>(little_endian(bytes, 8));
        return true;
    }

    // Code page 936 bytes, kept as they are; an empty record leaves them.
    bool text(std::string& out) { return ReadGbkBytes(out, stream_); }

    bool wide_text(std::u16string& out) { return ReadGbkString(out, stream_); }

private:
    void* stream_;
};

bool read_group(section_reader& in, BomPartGroup& group) {
    int32_t text_count = 0;
    if (!in.int32(text_count)) return false;
    // A zero or negative count runs no turn, and the group goes on with its ints.
    for (int32_t i = 0; i < text_count; ++i) {
        std::u16string text;
        if (!in.wide_text(text)) return false;
        group.texts.push_back(std::move(text));
    }
    for (auto& value : group.ints)
        if (!in.int32(value)) return false;
    if (!in.int32(group.fifth)) return false;
    for (auto& value : group.block)
        if (!in.int32(value)) return false;
    return true;
}

bool read_row(section_reader& in, PlacementRow& row) {
    if (!in.text(row.reference) || !in.text(row.text2) || !in.text(row.text3)) return false;
    if (!in.float64(row.x) || !in.float64(row.y) || !in.float64(row.angle)) return false;
    for (auto& value : row.ints)
        if (!in.int32(value)) return false;
    return true;
}

// Reads a count, then items until the count is reached or one is cut
// short; false when the list did not arrive whole.
template <class Item, class ReadItem>
bool read_list(section_reader& in, std::vector<Item>& list, ReadItem read_item) {
    int32_t count = 0;
    if (!in.int32(count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        Item item{};
        // The item joins the list only once it is complete. If the third of five is cut short, the
        // list keeps two and the caller stops.
        if (!read_item(in, item)) return false;
        list.push_back(std::move(item));
    }
    return true;
}

}  // namespace

bom_match_data& BomMatchData() {
    static bom_match_data data;
    return data;
}

void ClearPlacementRows() { BomMatchData().rows.clear(); }

std::size_t ReadBomUserSection(bom_match_data& data, void* stream) {
    // Cleared before the first read, so even a stream without a flag byte leaves no items of an
    // earlier section behind.
    data.ints.clear();
    data.groups.clear();
    data.rows.clear();
    section_reader in(stream);
    uint8_t flags = 0;
    if (!in.whole(&flags, 1, 1)) return 0;
    data.flags = flags;
    const auto read_int = [](section_reader& r, int32_t& value) { return r.int32(value); };
    if (!read_list(in, data.ints, read_int) || !read_list(in, data.groups, read_group) ||
        !read_list(in, data.rows, read_row))
        return 0;
    unsigned char values[32];
    // All four doubles are asked for in one call, so its element count can serve as the result.
    // They are decoded only when all arrived; the double at index 2 goes to values[1][0].
    const std::size_t read = in.read(values, 8, 4);
    if (read == 4) {
        for (int i = 0; i < 4; ++i)
            data.values[i / 2][i % 2] = std::bit_cast<double>(little_endian(values + 8 * i, 8));
    }
    return read;
}

std::size_t ReadBomUserSection(void* stream) { return ReadBomUserSection(BomMatchData(), stream); }
