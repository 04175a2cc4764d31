#pragma once

#include <filesystem>
#include <span>
#include <vector>

// The order in which the pad editor offers its standard shapes. The user
// moves shape numbers from the list of shapes not yet placed to the end of
// the chosen order and back; the order file then holds the chosen order
// followed by the shapes left unplaced.
class shape_order_edit {
public:
    // Shapes 1 to shape_count, all unplaced.
    explicit shape_order_edit(int shape_count);

    const std::vector<int>& unplaced() const { return unplaced_; }
    const std::vector<int>& chosen() const { return chosen_; }

    // Moves the shape at the index of one list to the end of the other;
    // false (nothing moved) for an index outside the list.
    bool choose(int unplaced_index);
    bool unchoose(int chosen_index);

    // The chosen shapes, then the unplaced ones.
    std::vector<int> order() const;

private:
    std::vector<int> unplaced_;
    std::vector<int> chosen_;
};

// "userfiles/init_shape_order.dll" in the user-files folder.
std::filesystem::path ShapeOrderFilePath();

// Writes the numbers as little-endian int32 without header or count,
// replacing the file only when every byte was written (its folder is made
// when missing); false otherwise, the old file kept.
bool WriteShapeOrderFile(const std::filesystem::path& file, std::span<const int> numbers);
