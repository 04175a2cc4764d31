#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One component placement row of the placement list.
struct PlacementRow {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    // Code page 936 texts.
    std::string reference;
    std::string text2;
    std::string text3;
    // int 1 to int 5; int 4 is -1 until it is read.
    std::array<int32_t, 5> ints{0, 0, 0, -1, 0};

    bool operator==(const PlacementRow&) const = default;
};

// One part group of the BOM match data.
struct BomPartGroup {
    std::vector<std::u16string> texts;
    // The third is -2 until it is read.
    std::array<int32_t, 4> ints{0, 0, -2, 0};
    int32_t fifth = 0;
    std::array<int32_t, 10> block{};

    bool operator==(const BomPartGroup&) const = default;
};

// The program-wide BOM match data, replaced when a project with a "BOMu"
// section is opened. The BOM match database owns it; what it keeps beyond
// the section is added there.
struct bom_match_data {
    uint8_t flags = 0;
    std::vector<int32_t> ints;
    std::vector<BomPartGroup> groups;
    // The placement rows, in file order.
    std::vector<PlacementRow> rows;
    // Two values of two doubles each.
    std::array<std::array<double, 2>, 2> values{};
};

bom_match_data& BomMatchData();

// Empties the program-wide placement row list.
void ClearPlacementRows();

// Reads the body of a "BOMu" section (after its tag) through
// SectionReadCallback into data: the flag byte, the int list, the part
// groups, the placement rows and the two values. The three lists are
// replaced by the items read whole. Reading stops at the first short read;
// the flag byte and the two values keep their old contents unless read
// whole. Lists grow as their items arrive, never by a count from the file,
// so a damaged count costs at most what the section holds. Returns the
// element count of the read of the two values: 4 when the section was
// complete, less when it was cut short.
std::size_t ReadBomUserSection(bom_match_data& data, void* stream);

// The same into the program-wide data.
std::size_t ReadBomUserSection(void* stream);
