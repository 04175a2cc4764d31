// The cell game without a window: clicks to cells, generations by B3/S23,
// and the cells file in the user-files folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dialogs/games/cell_game.h"
#include "test_support.h"

namespace {

using namespace dova::games;
using cells = std::vector<life_cell>;

// Checks the cell game's editing and generations in memory, then its file format and location, and
// last the opening of the five-in-a-row position. Cells are kept as a list whose order is part of
// the behaviour: cases about order compare the list as it stands, while the others sort both sides
// by x, then y, with this helper. Positions are mostly put in place with set_cells, while clicks
// act only once StartEditing has been called. The file cases write raw bytes or saved cells into a
// folder of their own and read them back.
cells sorted(cells c) {
    std::sort(c.begin(), c.end(), [](life_cell a, life_cell b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return c;
}

TEST(CellGame, ClicksSetCellsOnlyAfterStartAndTakeTheNearestGridPoint) {
    cell_game game;
    // This point would be cell (3, 3), but it is ignored while editing is off.
    game.ToggleAt({0.3, 0.3}, 0.1);
    EXPECT_TRUE(game.cells().empty());
    // Once is enough: the set_cells calls below replace the cells and leave editing on.
    game.StartEditing();
    // Each coordinate is multiplied by 1 / 0.1 and rounded: 0.05 gives 0.5 and so 1, 0.049 gives
    // 0.49 and so 0, -0.151 gives -1.51 and so -2, 2.04 gives 20.4 and so 20.
    struct row {
        double x, y;
        life_cell cell;
    };
    // Halves go away from zero; the step's inverse is what scales.
    for (const row r : {row{0.05, 0.0, {1, 0}}, row{-0.05, 0.0, {-1, 0}}, row{0.049, -0.151, {0, -2}},
                        row{0.0, 0.0, {0, 0}}, row{1.0, 2.04, {10, 20}}}) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        game.set_cells({});
        game.ToggleAt({r.x, r.y}, 0.1);
        EXPECT_EQ(game.cells(), cells{r.cell});
    }
    // A click on a live cell removes it; the others keep their order.
    game.set_cells({{1, 1}, {2, 2}, {3, 3}});
    // The point is cell (2, 2), which is live, so it goes. The same click again brings it back at
    // the end of the list, not in its old place.
    game.ToggleAt({0.2, 0.2}, 0.1);
    EXPECT_EQ(game.cells(), (cells{{1, 1}, {3, 3}}));
    game.ToggleAt({0.2, 0.2}, 0.1);
    EXPECT_EQ(game.cells(), (cells{{1, 1}, {3, 3}, {2, 2}}));
    // A point far off the board stays at the edge of the indices.
    game.set_cells({});
    // Converting a double beyond the range of int is undefined in C++, so the index is limited
    // first. The low edge is -2147483647, one above the smallest int, which mirrors the high edge.
    game.ToggleAt({1e300, -1e300}, 0.1);
    EXPECT_EQ(game.cells(), (cells{{2147483647, -2147483647}}));
}

TEST(CellGame, GenerationsFollowBornOnThreeSurviveOnTwoOrThree) {
    cell_game game;
    struct row {
        const char* name;
        cells start;
        int generations;
        cells expected;
    };
    // After four generations a glider has its first shape again, shifted by one cell in x and in
    // y.
    const cells glider{{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    cells glider_moved;
    for (life_cell c : glider) glider_moved.push_back({c.x + 1, c.y + 1});
    for (const row& r : {
             row{"blinker across turns upright", {{0, 0}, {1, 0}, {2, 0}}, 1, {{1, -1}, {1, 0}, {1, 1}}},
             row{"blinker comes back", {{0, 0}, {1, 0}, {2, 0}}, 2, {{0, 0}, {1, 0}, {2, 0}}},
             row{"block stays", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
             row{"single cell dies", {{5, 5}}, 1, {}},
             row{"empty stays empty", {}, 3, {}},
             row{"glider moves diagonally in four", glider, 4, glider_moved},
         }) {
        SCOPED_TRACE(r.name);
        game.set_cells(r.start);
        for (int i = 0; i < r.generations; ++i) game.Generation();
        // Sorted on both sides, because only the set of cells matters here.
        EXPECT_EQ(sorted(game.cells()), sorted(r.expected));
        // The list never holds a cell twice.
        cells s = sorted(game.cells());
        // Sorting brings equal cells together, so finding no equal neighbours means there is no
        // repeat anywhere.
        EXPECT_EQ(std::adjacent_find(s.begin(), s.end()), s.end());
    }
    // Survivors and newborns come in candidate order: the first live cell's
    // neighbourhood column by column.
    game.set_cells({{0, 0}, {1, 0}, {2, 0}});
    // Around (0, 0) the column x = 1 holds all three results: (1, -1) and (1, 1) have three live
    // neighbours and are born, (1, 0) has two and stays. The later live cells meet the same
    // candidates again without adding them twice.
    game.Generation();
    EXPECT_EQ(game.cells(), (cells{{1, -1}, {1, 0}, {1, 1}}));
}

TEST(CellGame, RunTogglesBetweenRunningAndStopped) {
    cell_game game;
    // The return value is the state after the toggle.
    EXPECT_TRUE(game.ToggleRun());
    EXPECT_FALSE(game.ToggleRun());
    EXPECT_FALSE(game.running());
}

class CellFile : public ::testing::Test {
protected:
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    std::filesystem::path file() const { return folder.path() / "cs.bn"; }
    // The stream is a temporary, so the file is flushed and closed before the caller reads it.
    // Earlier contents are replaced.
    void write_bytes(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }
};

TEST_F(CellFile, RecordsRoundTripAsLittleEndianPairs) {
    // The smallest int is written as a subtraction because the literal 2147483648 does not fit an
    // int. Unlike a click, the file can hold this index.
    const cells c{{1, -2}, {0x12345678, 0}, {-2147483647 - 1, 7}};
    ASSERT_TRUE(write_life_cells(file(), c));
    std::ifstream in(file(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Three cells of two four-byte numbers each.
    ASSERT_EQ(bytes.size(), 24u);
    // The length is given because the bytes include zeros, at which a plain literal would end. -2
    // in two's complement is fe ff ff ff, lowest byte first.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x01\0\0\0\xfe\xff\xff\xff", 8));
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x78\x56\x34\x12", 4));
    EXPECT_EQ(read_life_cells(file()), c);
}

TEST_F(CellFile, ReadingTakesWholeRecordsAndDropsRepeats) {
    struct row {
        const char* name;
        std::string bytes;
        cells expected;
    };
    const std::string a("\x01\0\0\0\x02\0\0\0", 8), b("\x03\0\0\0\x04\0\0\0", 8);
    // Bytes after the last whole record are dropped without failing the read. Of a repeated cell
    // the first stays in its place, so a, b, a reads as a, b.
    for (const row& r : {row{"empty file", "", {}}, row{"20 bytes", a + b + "\x05\0\0\0", {{1, 2}, {3, 4}}},
                         row{"partial record only", "\x01\0\0", {}},
                         row{"repeated cell", a + b + a, {{1, 2}, {3, 4}}}}) {
        SCOPED_TRACE(r.name);
        write_bytes(r.bytes);
        EXPECT_EQ(read_life_cells(file()), r.expected);
    }
    // Removing the file checks the missing case and also frees the name for the folder made below.
    std::filesystem::remove(file());
    EXPECT_TRUE(read_life_cells(file()).empty());
    // A folder in the file's place reads as nothing.
    std::filesystem::create_directory(file());
    EXPECT_TRUE(read_life_cells(file()).empty());
}

TEST_F(CellFile, NoCellsLeaveAnEmptyFileAndNoFolderFailsTheSave) {
    // A cell is saved first, so that the empty save has to cut an existing file down to nothing.
    ASSERT_TRUE(write_life_cells(file(), {{1, 1}}));
    ASSERT_TRUE(write_life_cells(file(), {}));
    EXPECT_EQ(std::filesystem::file_size(file()), 0u);
    EXPECT_TRUE(read_life_cells(file()).empty());
    // Into a folder that is not there: false, nothing made.
    EXPECT_FALSE(write_life_cells(folder.path() / "none" / "cs.bn", {{1, 1}}));
}

TEST_F(CellFile, TheFileLivesInTheUserFilesFolder) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    // These checks don't end the case when they fail, so the variable is put back either way.
    EXPECT_EQ(life_cells_file(), dova::platform::user_files_folder() / "cs.bn");
    EXPECT_EQ(life_cells_file().parent_path(), folder.path() / "dova");
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

TEST(FiveInARow, StartResetsAndTheProgramOpensWhenItPlaysRed) {
    five_in_a_row position;
    // Playing red, the program moves first: the reply holds the move number and the point, and the
    // stone is already on the board.
    EXPECT_EQ(position.Reset(true), "AI: 1  8  8\r\n");
    EXPECT_EQ(position.at(8, 8), five_in_a_row::red);
    EXPECT_EQ(position.moves(), 1);
    // Reset on the used position must take away the stone at (8, 8) and the move count, and the
    // program changes to blue.
    EXPECT_EQ(position.Reset(false), "");
    EXPECT_EQ(position.program_side(), five_in_a_row::blue);
    EXPECT_EQ(position.at(8, 8), five_in_a_row::empty);
    EXPECT_EQ(position.moves(), 0);
}

}  // namespace
