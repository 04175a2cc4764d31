// Marker symbols of test points: which table entry each marker type reads,
// and the empty default for every type the table cannot serve.
#include <gtest/gtest.h>

#include <vector>

#include "model/marker_symbols.h"

using namespace dova::boardcore;

namespace {

// Puts symbols into the process-wide table for one test; entry i holds
// i + 1 circles so that an outline tells which entry it came from. A null
// entry stays empty.
class scoped_symbols {
public:
    explicit scoped_symbols(const std::vector<bool>& filled) {
        for (size_t i = 0; i < filled.size(); ++i) {
            if (!filled[i]) {
                marker_symbol_table.push_back(nullptr);
                continue;
            }
            auto s = std::make_unique<marker_symbol>();
            for (size_t k = 0; k <= i; ++k) s->outline.add_circle({0, 0}, 1.0);
            marker_symbol_table.push_back(std::move(s));
        }
    }
    ~scoped_symbols() { marker_symbol_table.clear(); }
};

}  // namespace

TEST(MarkerSymbols, TypesReadTheirEntryOrTheEmptyDefault) {
    struct row {
        const char* name;
        std::vector<bool> table;
        int32_t type;
        int32_t shapes;  // 0: the default outline
    };
    const std::vector<row> rows{
        {"empty table, type 1", {}, 1, 0},
        {"empty table, type 31", {}, 31, 0},
        {"type 1", {true, true, true, true}, 1, 1},
        {"type 2", {true, true, true, true}, 2, 1},
        {"type 11", {true, true, true, true}, 11, 2},
        {"type 21", {true, true, true, true}, 21, 3},
        {"type 31", {true, true, true, true}, 31, 4},
        {"type 5", {true, true, true, true}, 5, 0},
        {"type 0", {true, true, true, true}, 0, 0},
        {"type -1", {true, true, true, true}, -1, 0},
        {"type 3", {true, true, true, true}, 3, 0},
        {"table too short for 21", {true, true}, 21, 0},
        {"table too short for 31", {true, true, true}, 31, 0},
        {"null entry", {true, false, true}, 11, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scoped_symbols symbols(r.table);
        const Tbase_shapeEx& outline = marker_symbol_outline(r.type);
        EXPECT_EQ(outline.size(), r.shapes);
        if (r.shapes == 0) {
            EXPECT_EQ(&outline, &marker_default_symbol().outline);
        }
    }
    EXPECT_EQ(marker_default_symbol().kind, 1);
    EXPECT_EQ(marker_default_symbol().scale, 1.0);
}
