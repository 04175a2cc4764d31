/*
 * Turns a binary file into rows of short UTF-16 lists. LoadTextLineTable empties the target, reads
 * a bounded number of bytes and passes them to parse_text_line_table, where one table_cursor moves
 * through all rows and lists. The first value that read_list refuses ends the walk, since the
 * position of anything after it is unknown. The overload without arguments fills the one static
 * table that GetTextLineTable returns by reference.
 */
#include "services/text_line_table.h"

#include <cstdint>
#include <fstream>
#include <system_error>

#include "dynlib/dynlib.h"

namespace {

TextLineTable& program_table() {
    static TextLineTable table;
    return table;
}

// Reads little-endian int16 values and UTF-16 texts, refusing any that run
// past the end.
class table_cursor {
public:
    explicit table_cursor(std::string_view bytes) : bytes_(bytes) {}

    bool int16(int& value) {
        // at_ never passes the size, so this unsigned subtraction cannot wrap.
        if (bytes_.size() - at_ < 2) return false;
        const auto low = static_cast<unsigned char>(bytes_[at_]);
        const auto high = static_cast<unsigned char>(bytes_[at_ + 1]);
        // The cast through int16_t restores the sign: bytes FF FF become -1, which the callers
        // refuse as a count or length.
        value = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
        at_ += 2;
        return true;
    }

    bool text(int length, std::u16string& out) {
        // Checked before the resize, so a refused length leaves out untouched. With 5 bytes left,
        // two units fit and three do not.
        if (length < 0 || (bytes_.size() - at_) / 2 < static_cast<std::size_t>(length)) return false;
        out.resize(static_cast<std::size_t>(length));
        for (auto& unit : out) {
            unit = static_cast<char16_t>(static_cast<unsigned char>(bytes_[at_]) |
                                         static_cast<unsigned char>(bytes_[at_ + 1]) << 8);
            at_ += 2;
        }
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

bool read_list(table_cursor& in, TextLineList& list) {
    int count = 0;
    if (!in.int16(count) || count < 0 || count > TextLineList::max_entries) return false;
    for (int i = 0; i < count; ++i) {
        int length = 0;
        if (!in.int16(length) || !in.text(length, list.texts[static_cast<std::size_t>(i)])) {
            list.texts[static_cast<std::size_t>(i)].clear();
            return false;
        }
        // Raised after each whole entry: if the second of three texts is cut off, count stays 1.
        list.count = i + 1;
    }
    return true;
}

}  // namespace

TextLineTable parse_text_line_table(std::string_view bytes) {
    TextLineTable table;
    table_cursor in(bytes.substr(0, TextLineTable::max_file_bytes));
    for (auto& row : table.rows)
        for (auto& list : row.lists)
            if (!read_list(in, list)) return table;
    return table;
}

bool LoadTextLineTable(const std::filesystem::path& file, TextLineTable& table) {
    table = TextLineTable{};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string bytes(TextLineTable::max_file_bytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets the fail and end flags but not bad, so it is accepted
    // and gcount() gives its real length. An empty file thus loads as an empty table.
    if (in.bad()) return false;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    table = parse_text_line_table(bytes);
    return true;
}

const TextLineTable& GetTextLineTable() { return program_table(); }

bool LoadTextLineTable() {
    return LoadTextLineTable(dova::platform::program_folder() / text_line_file_name, program_table());
}
