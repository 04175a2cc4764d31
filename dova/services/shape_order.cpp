/*
 * Keeps two lists that together hold each shape number once, and writes a sequence of numbers as
 * raw bytes. Both directions of a move go through one helper, so order() returns every shape
 * whatever was moved. With four shapes, choose(2) and then choose(0) give the order 3, 1, 2, 4.
 */
#include "services/shape_order.h"

#include <cstdint>
#include <string>
#include <system_error>

#include "fs/fs.h"

namespace {

// The two vectors must be different ones: push_back on the vector that "at" points into could
// invalidate it before the erase.
bool move_entry(std::vector<int>& from, std::vector<int>& to, int index) {
    if (index < 0 || index >= static_cast<int>(from.size())) return false;
    const auto at = from.begin() + index;
    to.push_back(*at);
    from.erase(at);
    return true;
}

}  // namespace

shape_order_edit::shape_order_edit(int shape_count) {
    for (int number = 1; number <= shape_count; ++number) unplaced_.push_back(number);
}

bool shape_order_edit::choose(int unplaced_index) { return move_entry(unplaced_, chosen_, unplaced_index); }
bool shape_order_edit::unchoose(int chosen_index) { return move_entry(chosen_, unplaced_, chosen_index); }

std::vector<int> shape_order_edit::order() const {
    std::vector<int> all = chosen_;
    all.insert(all.end(), unplaced_.begin(), unplaced_.end());
    return all;
}

std::filesystem::path ShapeOrderFilePath() {
    return dova::platform::user_files_folder() / "userfiles" / "init_shape_order.dll";
}

bool WriteShapeOrderFile(const std::filesystem::path& file, std::span<const int> numbers) {
    std::string bytes;
    bytes.reserve(numbers.size() * 4);
    for (const int number : numbers) {
        const auto bits = static_cast<std::uint32_t>(number);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(bits >> (8 * i) & 0xFF));
    }
    // Taken so that create_directories does not throw; the result reported is that of the save
    // alone.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return dova::platform::save_file_atomically(file, bytes);
}
